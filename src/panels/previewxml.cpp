/*
 * Shows the database text in a window that stays responsive by running the event loop during the
 * filling, so a button press, or even the window's deletion, can happen in the middle of fill. The
 * Media holds the text that Revert returns to and the edited flag; fill sets both, typing raises
 * the flag, and Save replaces the text only when the flag is up. Two buttons change roles by being
 * reconnected: Stop becomes Save after the filling, and Edit becomes Revert once pressed.
 */
#include "panels/previewxml.h"

#include "readerdb/media.h"
#include "readerdb/xmltext.h"
#include "ui/windowplace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>

namespace {

QPushButton *boldButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

} // namespace

PreviewXml::PreviewXml(QWidget *owner, Media *media)
    : QMainWindow(owner, Qt::Window)
    , m_media(media)
{
    setObjectName(QStringLiteral("PreviewXml"));
    setWindowTitle(tr("media.xml file preview"));
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    m_text = new QPlainTextEdit(central);
    m_text->setReadOnly(true);
    // The filling is thus not recorded for undo; editReq turns recording on, so the user's undo
    // cannot go back past the full text.
    m_text->setUndoRedoEnabled(false);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_stop = boldButton(tr("Stop"), central);
    m_edit = new QPushButton(tr("Edit"), central);
    m_edit->setEnabled(false);
    m_cancel = boldButton(tr("Cancel"), central);
    m_cancel->setEnabled(false);
    grid->addWidget(m_text, 0, 0, 1, 3);
    grid->addWidget(m_cancel, 1, 0, Qt::AlignHCenter);
    grid->addWidget(m_edit, 1, 1, Qt::AlignHCenter);
    grid->addWidget(m_stop, 1, 2, Qt::AlignHCenter);
    setCentralWidget(central);

    connect(m_text, &QPlainTextEdit::textChanged, this, &PreviewXml::textChanged);
    connect(m_stop, &QPushButton::clicked, this, &PreviewXml::stopReq);
    connect(m_edit, &QPushButton::clicked, this, &PreviewXml::editReq);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        close();
        // Deleted later, not at once, because the clicked signal of a child button is still being
        // delivered.
        deleteLater();
    });
    // Escape stops a filling, then cancels, as the two buttons in turn would.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        // Cancel is enabled only when the filling is over, so its state tells which of the two
        // meanings Escape has.
        if (m_cancel->isEnabled())
            m_cancel->click();
        else if (m_filling)
            stopReq();
    });
}

PreviewXml::~PreviewXml()
{
    storeWindowPlace(this, QStringLiteral("PreviewXml"));
}

void PreviewXml::fill(const QString &text)
{
    // processEvents below may delete this window; after that no member may be touched, and only
    // this local pointer can tell.
    QPointer<PreviewXml> alive(this);
    m_filling = true;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    QTextCursor cursor(m_text->document());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Text ending in a newline splits into an extra empty piece: "a\nb\n" gives three, of which
    // two are lines. Without the correction a blank line would be added at the end.
    const int count = text.endsWith(QLatin1Char('\n')) ? lines.size() - 1 : lines.size();
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(lines.at(i) + QLatin1Char('\n'));
        shown = i + 1;
        // Events every few milliseconds rather than after every line: a
        // database of 50,000 books has some 60,000 lines.
        if (i == 0 || sinceEvents.elapsed() >= 20) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
            if (!alive)
                return;
        }
        // Tested after the insertion, so a line is shown even if Stop came early. A Stop during
        // the last line still counts as complete, since shown has reached count.
        if (m_stopped)
            break;
    }
    m_filling = false;
    // Null after abandon or once the Media is gone; the window then only shows its text.
    if (m_media) {
        m_media->setTextEdited(false);
        m_media->editedText() = m_text->toPlainText();
    }
    m_stop->setText(tr("Save"));
    // Without this, pressing Save would still call stopReq as well.
    disconnect(m_stop, &QPushButton::clicked, this, nullptr);
    connect(m_stop, &QPushButton::clicked, this, &PreviewXml::saveReq);
    m_cancel->setEnabled(true);
    // A part of the file is no database of its own: edited and saved, it
    // could only be refused at OK.
    if (shown < count)
        m_edit->setToolTip(tr("The preview was stopped before the end: open it again to edit the file"));
    m_edit->setEnabled(shown == count);
}

void PreviewXml::stopReq()
{
    m_stopped = true;
}

void PreviewXml::abandon()
{
    m_stopped = true;
    m_media = nullptr;
}

// Counts a change as an edit only when the program is not filling and the area has been opened for
// editing.
void PreviewXml::textChanged()
{
    if (m_media && !m_filling && !m_text->isReadOnly())
        m_media->setTextEdited(true);
}

void PreviewXml::saveReq()
{
    // Nothing is written to disk here; the text is only left in the Media.
    if (m_media && m_media->textEdited())
        m_media->editedText() = m_text->toPlainText();
    close();
    deleteLater();
}

void PreviewXml::editReq()
{
    m_text->setReadOnly(false);
    m_text->setUndoRedoEnabled(true);
    m_edit->setText(tr("Revert"));
    disconnect(m_edit, &QPushButton::clicked, this, nullptr);
    connect(m_edit, &QPushButton::clicked, this, &PreviewXml::revertReq);
}

void PreviewXml::revertReq()
{
    if (!m_media)
        return;
    // setPlainText fires textChanged, and the flag keeps that from being taken for typing. The
    // area stays editable, so the user can go on from the restored text.
    m_filling = true;
    m_text->setPlainText(m_media->editedText());
    m_filling = false;
    m_media->setTextEdited(false);
}

// The text is made before the window opens, so events handled during the filling cannot change
// what is shown. The result is null if the window was deleted meanwhile.
PreviewXml *previewXml(Media &media, QWidget *owner)
{
    const QString text = XmlText::toText(media.doc());
    auto *preview = new PreviewXml(owner, &media);
    showSavedOrLarge(preview, QStringLiteral("PreviewXml"));
    QPointer<PreviewXml> alive(preview);
    preview->fill(text);
    return alive.data();
}
