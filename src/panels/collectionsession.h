#pragma once
// One collection update in its log window, from the lock to the end: the
// database stays locked while the window offers OK, Cancel and the preview,
// and whichever way the window goes, the Media ends up agreeing with the
// file (written and read back, or read again unchanged).

#include "readerdb/databaselock.h"

#include <QObject>
#include <QPointer>

class LogWidget;
class Media;
class UserPrompt;

class CollectionSession : public QObject
{
    Q_OBJECT

public:
    // A child of `log`: it lives as long as the window.
    CollectionSession(Media &media, UserPrompt &prompt, LogWidget *log);

    // Takes the lock and, when the file changed since it was loaded (another
    // program wrote it), loads it again. On failure the reason is in the log.
    bool begin();
    // The update reached its end: the document differs from the file until
    // save() or discard(), or until the window is closed (which discards).
    // False when the storage went away meanwhile: nothing is pending then.
    bool updated();
    // The storage holding the database went away (unplugged, unmounted):
    // the update is dropped for good. Its OK writes nothing, even when a
    // storage turns up again at the same place, which may be another reader.
    void storageGone();
    bool isDropped() const { return m_gone; }
    // OK and Cancel of the finished window. True when done: after Cancel the
    // window closes, after OK it stays with the report and the outcome.
    bool save();
    bool discard();

    bool isPending() const { return m_pending; }

Q_SIGNALS:
    // The file was written (or found to need nothing): the line that says so.
    void saved(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopPreviews();
    void end();
    void fail(const QString &message);

    QPointer<Media> m_media;
    UserPrompt *m_prompt; // the panel's
    QPointer<LogWidget> m_log;
    DatabaseLock m_lock;
    bool m_pending = false;
    bool m_gone = false;
};
