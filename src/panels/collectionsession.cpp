#include "panels/collectionsession.h"

#include "panels/previewxml.h"
#include "core/userprompt.h"
#include "readerdb/media.h"
#include "readerdb/databasesave.h"
#include "readerdb/xmlsave.h"
#include "ui/logwidget.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTextDocumentFragment>

#include <functional>

namespace {

// The prompt of a save: what went well ("saved successfully", "nothing to
// write") is a line of the report the user is reading, not a box to click
// away; every failure still has its box.
class SaveReportPrompt : public UserPrompt
{
public:
    SaveReportPrompt(UserPrompt &boxes, std::function<void(const QString &)> report)
        : m_boxes(boxes)
        , m_report(std::move(report))
    {
    }

    Button question(const QString &title, const QString &text, Buttons buttons, Button defaultButton) override
    {
        return m_boxes.question(title, text, buttons, defaultButton);
    }
    Button questionWithList(const QString &title, const QString &text, const QStringList &list, Buttons buttons,
        Button defaultButton) override
    {
        return m_boxes.questionWithList(title, text, list, buttons, defaultButton);
    }
    void information(const QString &, const QString &text) override { m_report(text); }
    void warning(const QString &title, const QString &text) override { m_boxes.warning(title, text); }
    void critical(const QString &title, const QString &text) override { m_boxes.critical(title, text); }
    std::optional<QString> textInput(const QString &title, const QString &label, const QString &initial) override
    {
        return m_boxes.textInput(title, label, initial);
    }
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override
    {
        return m_boxes.openFileName(title, dir, filter);
    }
    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override
    {
        return m_boxes.saveFileName(title, dir, filter);
    }
    QString existingDirectory(const QString &title, const QString &dir) override
    {
        return m_boxes.existingDirectory(title, dir);
    }

private:
    UserPrompt &m_boxes;
    std::function<void(const QString &)> m_report;
};

} // namespace

CollectionSession::CollectionSession(Media &media, UserPrompt &prompt, LogWidget *log)
    : QObject(log)
    , m_media(&media)
    , m_prompt(&prompt)
    , m_log(log)
    , m_lock(media.fileName())
{
    log->installEventFilter(this);
}

void CollectionSession::fail(const QString &message)
{
    if (!m_log)
        return;
    m_log->appendHtml(QStringLiteral("<br><font color=#ff0000><b>%1</b></font><br>").arg(message));
    m_log->finish(false);
}

bool CollectionSession::begin()
{
    QString error;
    if (!m_lock.tryLock(error)) {
        fail(error);
        return false;
    }
    if (!m_media->fileUnchanged() && !m_media->reload(error)) {
        fail(error);
        end();
        return false;
    }
    return true;
}

bool CollectionSession::updated()
{
    if (m_gone)
        return false;
    m_pending = true;
    return true;
}

void CollectionSession::storageGone()
{
    if (m_gone)
        return;
    stopPreviews();
    m_gone = true;
    end();
    if (!m_log)
        return;
    // An update still scanning stops at its next look at the flag.
    m_log->cancelReq();
    m_log->okButton()->setEnabled(false);
    m_log->cancelButton()->setEnabled(true);
    m_log->appendHtml(QStringLiteral("<br><font color=#ff0000><b>%1</b></font><br>")
                          .arg(tr("The storage was removed: the update is dropped and nothing is written.")));
}

void CollectionSession::stopPreviews()
{
    // A preview still filling runs inside this very call chain; stopped here,
    // it neither counts its text as an edit nor touches the Media afterwards.
    if (!m_log)
        return;
    for (PreviewXml *preview : m_log->findChildren<PreviewXml *>())
        preview->abandon();
}

void CollectionSession::end()
{
    m_pending = false;
    m_lock.unlock();
}

bool CollectionSession::save()
{
    stopPreviews();
    if (m_gone || !m_media || !m_pending)
        return false;
    QString done;
    SaveReportPrompt prompt(*m_prompt, [&](const QString &html) {
        // One line, however the box text was broken.
        done = QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
        if (m_log)
            m_log->appendHtml(QStringLiteral("<br><b><font color=#008000>%1</font></b>").arg(done.toHtmlEscaped()));
    });
    if (!saveDatabase(*m_media, prompt))
        return false;
    end();
    if (m_log)
        m_log->pump();
    if (!done.isEmpty())
        Q_EMIT saved(done);
    return true;
}

bool CollectionSession::discard()
{
    stopPreviews();
    if (m_gone)
        return true; // nothing to read again: the window just closes
    if (!m_media || !m_pending)
        return false;
    const bool reread = cancelXml(*m_media, *m_prompt);
    // A failed re-read leaves the Media not loaded: nothing is left to guard.
    if (reread || !m_media->isLoaded())
        end();
    return reread;
}

bool CollectionSession::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: while the log window is being destroyed it is no longer a
    // LogWidget, and reading the guarded pointer would treat it as one.
    if (event->type() == QEvent::Close && watched == m_log) {
        stopPreviews();
        if (m_pending && m_media) {
            // Closed without OK or Cancel: the changes are dropped, as with Cancel.
            cancelXml(*m_media, *m_prompt);
        }
        end();
    }
    return QObject::eventFilter(watched, event);
}
