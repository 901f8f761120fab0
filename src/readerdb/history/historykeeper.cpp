/*
 * Puts the database file of a loaded Media into the history before a save overwrites it, and
 * finishes work that has to follow the write. keepBeforeWrite gathers the source files, passes
 * them to the store and reports the outcome; it returns nothing, so the save goes on whatever
 * happened. runAfterWrite runs the caller's work, tells its result in a box and reloads the
 * database.
 */
#include "readerdb/history/historykeeper.h"

#include "core/logging.h"
#include "core/logsink.h"
#include "core/userprompt.h"
#include "readerdb/history/historystore.h"
#include "readerdb/history/storagekey.h"
#include "readerdb/media.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

} // namespace

namespace HistoryKeeper {

QString kindOf(const Media &media)
{
    // The view is tested first because the card flag only tells the two XML kinds apart.
    if (media.booksDbView())
        return QStringLiteral("books.db");
    return media.isSdCard() ? QStringLiteral("cache.xml") : QStringLiteral("media.xml");
}

QString storageRootOf(const Media &media)
{
    return media.deviceRoot();
}

void keepBeforeWrite(const Media &media, UserPrompt &prompt, const QString &reason)
{
    const QString root = storageRootOf(media);
    const QString file = media.fileName();
    if (!QFileInfo(file).isFile())
        return; // nothing yet to keep
    // Another program in the middle of a write: the file alone is not a
    // library, and the write is refused anyway.
    if (media.booksDbView()
        && (QFileInfo::exists(file + QStringLiteral("-journal")) || QFileInfo::exists(file + QStringLiteral("-wal"))))
        return;
    // Each source pairs the full path with the path relative to the storage root, which a restore
    // later joins to the root again. The database has to come first, since
    // HistoryCopy::databaseFile takes the first file.
    QList<HistoryStore::Source> sources = {{file, QDir(root).relativeFilePath(file)}};
    // The x50 readers keep notes and markups beside the database.
    const QString ext = QFileInfo(file).absolutePath() + QStringLiteral("/cacheExt.xml");
    if (!media.booksDbView() && QFileInfo(ext).isFile())
        sources.append({ext, QDir(root).relativeFilePath(ext)});
    HistoryStore store;
    const HistoryStore::KeepResult r = store.keep(StorageKey::forRoot(root), root, kindOf(media), sources, reason,
        HistoryLimits::fromSettings());
    LogSink *log = media.log();
    // A failure has to reach the user: in red in the log when there is one, otherwise in a warning
    // box. Both take rich text, hence the escaping.
    if (r.outcome == HistoryStore::KeepResult::Failed) {
        const QString text = QCoreApplication::translate("History", "No copy of %1 was kept in the history: %2").arg(file, r.error);
        qCWarning(lcReaderDb) << text;
        if (log)
            log->appendHtml(QStringLiteral("<br><font color=#ff0000>%1</font><br>").arg(text.toHtmlEscaped()));
        else
            prompt.warning(QCoreApplication::translate("History", "History"), text.toHtmlEscaped());
        return;
    }
    const QString text = r.outcome == HistoryStore::KeepResult::Kept
        ? QCoreApplication::translate("History", "A copy of %1 was kept in the history: %2").arg(file, r.copy.dir)
        : QCoreApplication::translate("History", "The history already holds this %1 (%2).").arg(r.copy.kind, r.copy.id);
    // Said in the update's log; without one (the command line) the listing
    // of `shelfwise history` tells, and no box stands before the save's own.
    qCInfo(lcReaderDb) << text;
    if (log)
        log->appendHtml(QStringLiteral("<br>%1<br>").arg(text.toHtmlEscaped()));
}

bool runAfterWrite(Media &media, UserPrompt &prompt, const std::function<bool(QString &error)> &work)
{
    QString error;
    const bool done = work(error);
    if (done)
        prompt.information(QCoreApplication::translate("History", "History"),
            QCoreApplication::translate("History", "The reader's state from the history was written into <b>%1</b>.")
                .arg(media.fileName().toHtmlEscaped()));
    else
        prompt.critical(QCoreApplication::translate("History", "Can't save file"),
            QCoreApplication::translate("History", "The reader's state was not brought back into <b>%1</b>: %2").arg(media.fileName().toHtmlEscaped(),
                error.toHtmlEscaped()));
    // The file is read again after a failure too, since the work may have touched it. The returned
    // value tells of the work alone.
    QString reloadError;
    media.reload(reloadError);
    return done;
}

} // namespace HistoryKeeper
