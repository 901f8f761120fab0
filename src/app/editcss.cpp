/*
 * Edits a copy of the style sheet held in the settings. The text is loaded when the window is
 * built, and only saveReq() writes it back; closing in another way drops the edits without asking.
 * m_modified tracks whether there is something to save, and setModified() keeps the Save and
 * "Revert current editing" buttons in step with it, so change the flag through that method.
 */
#include "app/editcss.h"

#include "core/settings.h"
#include "ui/windowplace.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Used both to restore and to store the window's place, so the two must share it.
const QString kGroup = QStringLiteral("EditCSS");
}

EditCSS::EditCSS(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("EditCSS"));
    // close() thereby leads to the destructor, which stores the window's place.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Shelfwise: EPUB styles"));
    resize(600, 500);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    m_editor = new QPlainTextEdit(central);
    m_editor->setObjectName(QStringLiteral("css"));
    m_editor->setUndoRedoEnabled(true);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Filled before textChanged is connected below, so loading the text does not count as an edit.
    m_editor->setPlainText(settings().EPUB_styles);
    layout->addWidget(m_editor);

    auto *row = new QHBoxLayout;
    m_save = new QPushButton(tr("Save"), central);
    m_save->setObjectName(QStringLiteral("save"));
    auto *cancel = new QPushButton(tr("Cancel"), central);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_revertCurrent = new QPushButton(tr("Revert current editing"), central);
    m_revertCurrent->setObjectName(QStringLiteral("revert_current"));
    auto *revertDefault = new QPushButton(tr("Revert to default"), central);
    revertDefault->setObjectName(QStringLiteral("revert_default"));
    for (QPushButton *b : {m_save, cancel, m_revertCurrent, revertDefault})
        row->addWidget(b);
    layout->addLayout(row);
    setCentralWidget(central);
    // Needs both buttons to exist already, as it greys them out.
    setModified(false);
    restoreWindowPlace(this, kGroup);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &EditCSS::textChanged);
    connect(m_save, &QPushButton::clicked, this, &EditCSS::saveReq);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_revertCurrent, &QPushButton::clicked, this, &EditCSS::revertCReq);
    connect(revertDefault, &QPushButton::clicked, this, &EditCSS::revertDReq);
    // Enter belongs to the text; Escape leaves without saving, Ctrl+S saves.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &EditCSS::saveReq);
}

EditCSS::~EditCSS()
{
    storeWindowPlace(this, kGroup);
}

void EditCSS::setModified(bool modified)
{
    m_modified = modified;
    m_save->setEnabled(modified);
    m_revertCurrent->setEnabled(modified);
}

void EditCSS::textChanged()
{
    setModified(true);
}

void EditCSS::saveReq()
{
    // Ctrl+S gets here even while the Save button is grey; with nothing edited it only closes the
    // window.
    if (m_modified)
        settings().EPUB_styles = m_editor->toPlainText();
    close();
}

void EditCSS::revertCReq()
{
    {
        // The program's own replacement of the text must not reach textChanged() and mark it as
        // modified. setPlainText() also clears the undo history, so the dropped edits cannot be
        // undone back.
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(settings().EPUB_styles);
    }
    setModified(false);
}

void EditCSS::revertDReq()
{
    // The default is treated as an unsaved edit: the settings keep their text until Save, and
    // "Revert current editing" still brings that back. The flag is set even if the default equals
    // the text already there.
    m_editor->setPlainText(Settings::defaultStyleSheet());
    setModified(true);
}
