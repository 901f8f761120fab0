/*
 * Builds the confirmation dialog as a one-column grid and opens its item list at the top. The
 * constructor leaves the three labels and the read-only list empty, for a caller to fill through
 * the accessors. Either way out goes through QDialog first and then stores the window's place
 * under one shared key.
 */
#include "ui/confirm.h"

#include "ui/windowplace.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QTextEdit>

Confirm::Confirm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    resize(464, 352);
    // Callers name the operation in the title; this one says whose it is.
    setWindowTitle(QCoreApplication::translate("confirmDialog", "Shelfwise: confirmation"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_t1 = new QLabel(this);
    m_t1->setObjectName(QStringLiteral("t1"));
    grid->addWidget(m_t1, 0, 0);
    m_t2 = new QLabel(this);
    m_t2->setObjectName(QStringLiteral("t2"));
    grid->addWidget(m_t2, 1, 0);
    // This gap can grow, so the first two captions stay at the top while the third stays next to
    // the list.
    grid->addItem(new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    m_t3 = new QLabel(this);
    m_t3->setObjectName(QStringLiteral("t3"));
    grid->addWidget(m_t3, 3, 0);

    m_flist = new QTextEdit(this);
    m_flist->setObjectName(QStringLiteral("flist"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    m_flist->setSizePolicy(policy);
    m_flist->setReadOnly(true);
    // Lines appended by the program would otherwise pile up as undo steps in a text the user
    // cannot edit.
    m_flist->setUndoRedoEnabled(false);
    m_flist->setLineWrapMode(QTextEdit::NoWrap);
    grid->addWidget(m_flist, 4, 0);

    auto *buttons
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttons, 5, 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &Confirm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &Confirm::reject);
}

void Confirm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_flist->moveCursor(QTextCursor::Start);
    // The list is laid out after it is shown, and keeps its place at the
    // end of the last line appended until then.
    QTimer::singleShot(0, m_flist, [list = m_flist] {
        list->moveCursor(QTextCursor::Start);
        list->verticalScrollBar()->setValue(0);
    });
}

void Confirm::accept()
{
    QDialog::accept();
    storeWindowPlace(this, QStringLiteral("Confirm"));
}

// Escape and the window's close button end here too, since QDialog sends both to reject(), so the
// place is stored for them as well.
void Confirm::reject()
{
    QDialog::reject();
    storeWindowPlace(this, QStringLiteral("Confirm"));
}
