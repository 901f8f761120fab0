/*
 * Deletes the named entries of a directory and logs each step. run() hands runEntries() one
 * handler for directories and one for files. deleteDirectory() first has deleteDirectoryTree()
 * empty the directory, depth first, and then removes the directory itself. A false result from the
 * tree, be it a failure, a refusal or a cancel, keeps the directory in place.
 */
#include "fileops/deleter.h"

#include "core/logsink.h"
#include "core/settings.h"
#include "fileops/entryrun.h"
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

    EntryHandlers handlers;
    // Directories named in the run may raise the question about not being empty; those found
    // inside them do not.
    handlers.directory = [&](const QString &path) { return deleteDirectory(path, true); };
    handlers.file = [&](const QString &path, int width) { return deleteFileEntry(path, width); };
    return runEntries(m_log, dir, names, handlers, done);
}

bool Deleter::deleteFileEntry(const QString &path, int width)
{
    ReportLines lines(m_log);
    lines.deleteFileOpening(path);
    // Pads by what the name lacks to the common width: width 12 and a 9-character name give 3.
    lines.padding(width - int(lastComponent(path).size()));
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

    // Tested before isEmpty(), so an unreadable directory is reported as a failure and not taken
    // for an empty one.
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
        // The deletion stands left of &&, so an earlier failure does not keep the remaining files
        // from being tried.
        result = deleteFileEntry(childPath(path, name), width) && result;
        if (m_log.isCancelled())
            return false;
    }
    for (const QString &name : listing.dirs) {
        const QString sub = childPath(path, name);
        // Passes false because the answer given for the top directory covers everything below it.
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
        // The recursive call also returns false on a cancel, so this check is what stops the loop
        // at every level.
        if (m_log.isCancelled())
            return false;
    }
    lines.deleteDirClosing(path, result ? ReportLines::Ok : ReportLines::Fail);
    m_log.pump();
    return result;
}

bool Deleter::confirmDeleteNonEmpty(const QString &path)
{
    // With the setting off, non-empty directories are deleted without a question.
    if (!settings().conf_non_empty_dirs)
        return true;
    return askRemembered(
        m_prompt, m_answers.nonEmptyDir, tr("Directory %1 is not empty. Delete anyway ?").arg(path));
}
