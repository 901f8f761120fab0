#include "fileops/deleter.h"

#include "core/direntry.h"
#include "core/logsink.h"
#include "core/settings.h"
#include "fileops/fsutil.h"
#include "fileops/reportlines.h"
#include "fileops/treelisting.h"

Deleter::Deleter(UserPrompt &prompt, LogSink &log, RememberedAnswers &answers)
    : m_prompt(prompt)
    , m_log(log)
    , m_answers(answers)
{
}

bool Deleter::run(
    const QString &dir, const QStringList &names, const std::function<void(const QString &)> &done)
{
    ReportLines lines(m_log);
    lines.deleteHeader(dir);
    m_log.pump();

    bool overall = true;
    QStringList files;
    for (const QString &name : names) {
        if (isDotEntry(name))
            continue;
        const QString path = childPath(dir, name);
        if (FsUtil::isRealDir(path)) {
            const bool r = deleteDirectory(path, true);
            overall = overall && r;
            if (r && done)
                done(name);
        } else {
            files.append(name);
        }
        if (m_log.isCancelled()) {
            ReportLines(m_log).cancelled();
            return false;
        }
    }
    const int width = longestName(files);
    for (const QString &name : std::as_const(files)) {
        const bool r = deleteFileEntry(childPath(dir, name), width);
        overall = overall && r;
        if (r && done)
            done(name);
        if (m_log.isCancelled()) {
            ReportLines(m_log).cancelled();
            return false;
        }
    }
    return overall;
}

bool Deleter::deleteFileEntry(const QString &path, int width)
{
    ReportLines lines(m_log);
    lines.deleteFileOpening(path);
    lines.padding(width - int(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).size()));
    m_log.pump();
    QString error;
    const bool removed = FsUtil::removeEntry(path, &error);
    if (removed)
        lines.deleteOk();
    else
        lines.fail(error);
    m_log.pump();
    return removed;
}

bool Deleter::deleteDirectory(const QString &path, bool askIfNotEmpty)
{
    if (!deleteDirectoryTree(path, askIfNotEmpty))
        return false;
    QString error;
    if (FsUtil::removeEntry(path, &error))
        return true;
    ReportLines(m_log).detail(error);
    m_log.pump();
    return false;
}

bool Deleter::deleteDirectoryTree(const QString &path, bool askIfNotEmpty)
{
    ReportLines lines(m_log);
    const TreeListing listing = TreeListing::read(path);
    lines.deleteDirOpening(path);
    m_log.pump();

    if (!listing.ok) {
        lines.detail(tr("The directory cannot be read"));
        lines.deleteDirClosing(path, ReportLines::Fail);
        m_log.pump();
        return false;
    }
    if (askIfNotEmpty && !listing.isEmpty() && !confirmDeleteNonEmpty(path)) {
        lines.deleteDirClosing(path, ReportLines::Skip);
        m_log.pump();
        return false;
    }

    bool result = true;
    const int width = longestName(listing.files);
    for (const QString &name : listing.files) {
        result = deleteFileEntry(childPath(path, name), width) && result;
        if (m_log.isCancelled())
            return false;
    }
    for (const QString &name : listing.dirs) {
        const QString sub = childPath(path, name);
        const bool r = deleteDirectoryTree(sub, false);
        result = result && r;
        if (result) {
            QString error;
            result = FsUtil::removeEntry(sub, &error);
            if (!result) {
                lines.detail(error);
                m_log.pump();
            }
        }
        if (m_log.isCancelled())
            return false;
    }
    lines.deleteDirClosing(path, result ? ReportLines::Ok : ReportLines::Fail);
    m_log.pump();
    return result;
}

bool Deleter::confirmDeleteNonEmpty(const QString &path)
{
    if (!settings().conf_non_empty_dirs)
        return true;
    return askRemembered(
        m_prompt, m_answers.nonEmptyDir, tr("Directory %1 is not empty. Delete anyway ?").arg(path));
}
