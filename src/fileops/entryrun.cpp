/*
 * Runs a batch in two passes: real directories as they are met, everything else held back until
 * the longest name among it is known. A failed entry lowers the result but does not stop the
 * batch.
 */
#include "fileops/entryrun.h"

#include "core/direntry.h"
#include "core/logsink.h"
#include "fileops/fsutil.h"
#include "fileops/reportlines.h"
#include "fileops/treelisting.h"

bool runEntries(LogSink &log, const QString &dir, const QStringList &names, const EntryHandlers &handlers,
    const std::function<void(const QString &)> &done)
{
    const auto cancelled = [&] {
        if (!log.isCancelled())
            return false;
        ReportLines(log).cancelled();
        return true;
    };
    bool overall = true;
    QStringList files;
    for (const QString &name : names) {
        if (isDotEntry(name))
            continue;
        const QString path = childPath(dir, name);
        // A link to a directory fails this test and goes to the file handler.
        if (FsUtil::isRealDir(path)) {
            const bool r = handlers.directory(path);
            overall = overall && r;
            if (r && done)
                done(name);
        } else {
            files.append(name);
        }
        // Asked after the handler, so a cancel during the last entry also returns false and writes
        // the cancelled line.
        if (cancelled())
            return false;
    }
    const int width = longestName(files);
    for (const QString &name : std::as_const(files)) {
        const bool r = handlers.file(childPath(dir, name), width);
        overall = overall && r;
        if (r && done)
            done(name);
        if (cancelled())
            return false;
    }
    return overall;
}
