#include "panels/collectionsession.h"

#include "panels/previewxml.h"
#include "readerdb/media.h"
#include "readerdb/databasesave.h"
#include "readerdb/xmlsave.h"
#include "ui/logwidget.h"

#include <QCloseEvent>
#include <QPushButton>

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
    if (m_gone || !m_media || !m_pending || !saveDatabase(*m_media, *m_prompt))
        return false;
    end();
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
