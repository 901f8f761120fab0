/*
 * Copies, moves or converts a batch of entries into one directory. run counts the work, then
 * runEntries feeds each entry to copyDirectoryEntry, which recurses, or to copyFileEntry, which
 * passes matching names on to convertEntry when converting. Copied bytes go to a temporary name in
 * the target directory and are renamed into place, so an existing file stays whole until its
 * replacement is complete. m_progress holds the totals and the finished part for all steps. A
 * failed entry is reported and lowers the result without stopping its siblings; a cancel is
 * noticed between entries and after the chunks of a big file.
 */
#include "fileops/transfer.h"

#include "core/booktype.h"
#include "core/direntry.h"
#include "core/moverecorder.h"
#include "core/settings.h"
#include "fileops/deleter.h"
#include "fileops/entryrun.h"
#include "fileops/filecopier.h"
#include "fileops/fsutil.h"
#include "fileops/reportlines.h"
#include "fileops/storagenames.h"
#include "fileops/treelisting.h"
#include "platform/drives.h"
#include "platform/leftovers.h"

#include <QFileInfo>
#include <QLocale>

Transfer::Transfer(UserPrompt &prompt, LogSink &log, RememberedAnswers &answers, Options options)
    : m_prompt(prompt)
    , m_log(log)
    , m_answers(answers)
    , m_options(std::move(options))
{
}

bool Transfer::run(const QString &sourceDir, const QStringList &names, const QString &destination,
    const std::function<void(const QString &)> &done)
{
    ReportLines(m_log).transferHeader(m_options.move, m_options.convert, destination);
    m_log.pump();
    removeLeftovers(destination);
    countTotals(sourceDir, names);

    // The handlers capture locals by reference, which holds because runEntries calls them before
    // it returns.
    EntryHandlers handlers;
    handlers.directory = [&](const QString &path) {
        if (!copyDirectoryEntry(path, destination))
            return false;
        // Whatever is left in an emptied source stays visible in its panel.
        if (m_options.move)
            FsUtil::removeEntry(path, nullptr);
        return true;
    };
    handlers.file = [&](const QString &path, int width) { return copyFileEntry(path, destination, width); };
    return runEntries(m_log, sourceDir, names, handlers, done);
}

// Starts the counters afresh, so one object can run several batches. The totals are a forecast: a
// source that changes after this walk makes the finished part differ from them.
void Transfer::countTotals(const QString &sourceDir, const QStringList &names)
{
    m_progress = LogProgress();
    for (const QString &name : names) {
        if (isDotEntry(name))
            continue;
        const QString path = childPath(sourceDir, name);
        if (FsUtil::isRealDir(path)) {
            countTree(path);
        } else {
            // A link counts as one file of 0 bytes, whatever it points to.
            ++m_progress.filesTotal;
            m_progress.bytesTotal += FsUtil::fileSize(path);
        }
    }
    // Decided once from the total; fileProgress and fileFinished go by the same flag. The counters
    // advance even when nothing is shown.
    m_showProgress = m_progress.bytesTotal > progressThreshold;
    if (m_showProgress)
        m_log.progress(m_progress);
}

void Transfer::countTree(const QString &dir)
{
    const TreeListing listing = TreeListing::read(dir);
    for (const QString &name : listing.files) {
        ++m_progress.filesTotal;
        m_progress.bytesTotal += FsUtil::status(childPath(dir, name)).size;
    }
    for (const QString &name : listing.dirs)
        countTree(childPath(dir, name));
}

// Runs as the hook of copyToTemp after every chunk; false makes that function discard its
// temporary file.
bool Transfer::fileProgress(qint64 written, qint64 size)
{
    // Small files report only when done; a big one keeps the window painted
    // and the Cancel button alive after every chunk.
    if (size <= FileCopier::chunkSize)
        return true;
    if (m_showProgress) {
        // `written` counts from the start of this file, so it is added to a copy; added to the
        // member, earlier chunks would count again. With 10 MiB finished before, the first two
        // chunks show 11 and 12 MiB.
        LogProgress p = m_progress;
        p.bytesDone += written;
        m_log.progress(p);
    }
    // Pumped before the question, so a cancel that arrives meanwhile is seen now and not one chunk
    // later.
    m_log.pump();
    return !m_log.isCancelled();
}

// Only a file that arrived counts: after a failure or a cancel the bar shows
// what was really done.
void Transfer::fileFinished(qint64 size)
{
    ++m_progress.filesDone;
    m_progress.bytesDone += size;
    if (m_showProgress)
        m_log.progress(m_progress);
}

void Transfer::removeLeftovers(const QString &dir)
{
    ReportLines lines(m_log);
    const QStringList removed = Platform::removeLeftovers(dir);
    for (const QString &path : removed)
        lines.leftoverRemoved(path);
    if (!removed.isEmpty())
        m_log.pump();
}

// Asks for the storage type once per directory and keeps the answer as long as this object lives,
// since every file of a directory needs it.
bool Transfer::restrictedNames(const QString &dir)
{
    const auto it = m_restricted.constFind(dir);
    if (it != m_restricted.cend())
        return *it;
    const bool r = StorageNames::restricted(dir);
    m_restricted.insert(dir, r);
    return r;
}

bool Transfer::confirmOverwriteFile(const QString &target)
{
    if (!settings().conf_overwrite)
        return true;
    // This remembered answer also serves copyDirectoryEntry, when a file stands where a directory
    // has to go.
    return askRemembered(m_prompt, m_answers.overwrite, tr("File %1 exists. Overwrite?").arg(target));
}

// Has a remembered answer of its own, so one given for files does not cover the loss of a whole
// directory.
bool Transfer::confirmReplaceDirectory(const QString &target)
{
    if (!settings().conf_overwrite)
        return true;
    return askRemembered(
        m_prompt, m_answers.replaceDir, tr("Directory %1 exists. Overwrite it with a file?").arg(target));
}

// Puts the complete content under a temporary name in `destination`. On success `*temp` is the
// caller's to rename or remove; on failure `*error` holds the text for the report.
bool Transfer::makeTemp(const QString &source, const FsUtil::Status &sourceStatus, const QString &destination,
    QString *temp, QString *error)
{
    switch (sourceStatus.kind) {
    case FsUtil::Kind::Link:
        // A link is copied as the link itself: never followed out of its tree.
        *temp = FileCopier::freeTempName(destination);
        return FsUtil::copySymLink(source, *temp, error);
    case FsUtil::Kind::File: {
        const qint64 size = sourceStatus.size;
        const FileCopier::Result r = FileCopier::copyToTemp(
            source, destination, [this, size](qint64 written) { return fileProgress(written, size); });
        if (r.status == FileCopier::Cancelled)
            *error = tr("Cancelled");
        else
            *error = r.error;
        *temp = r.tempPath;
        return r.status == FileCopier::Done;
    }
    case FsUtil::Kind::Missing:
        *error = FsUtil::missingText();
        return false;
    default:
        *error = tr("Not a regular file");
        return false;
    }
}

// Checks the name, then the collision with the user's question, and only then tries a rename, the
// free space and the copy, so the costly steps come last. Each branch writes the opening line
// itself, because its place among the other lines depends on the branch.
bool Transfer::copyFileEntry(const QString &source, const QString &destination, int width)
{
    ReportLines lines(m_log);
    const QString fileName = lastComponent(source);
    const bool converting = m_options.convert && matchesFb2Pattern(fileName);
    const QString targetName = converting ? conversionTargetName(fileName, m_options.lrf) : fileName;
    const QString target = childPath(destination, targetName);
    // The source name is the one printed, so it sets the padding even when converting: with a
    // width of 12, a name of 8 characters gets 4 blanks.
    const int pad = width - int(fileName.size());
    const auto opening = [&] {
        lines.fileOpening(source);
        lines.padding(pad);
        m_log.pump();
    };
    // Expects the opening to be written already, as it ends that line.
    const auto failed = [&](const QString &error) {
        lines.fail(error);
        m_log.pump();
        return false;
    };

    if (restrictedNames(destination)) {
        // Refused before the target is looked at, so the user is not asked about a name that
        // cannot be written.
        const QString problem = StorageNames::problem(targetName);
        if (!problem.isEmpty()) {
            opening();
            return failed(StorageNames::message(problem));
        }
    }

    // Links are not followed: a link to a directory is replaced like a file, and the tree behind
    // it is not touched.
    const FsUtil::Kind existing = FsUtil::kind(target);
    const bool replacingDir = existing == FsUtil::Kind::Dir;
    if (existing != FsUtil::Kind::Missing) {
        // Also catches a target that is a link to the source, or another spelling of its name.
        if (FsUtil::sameFile(source, target)) {
            opening();
            return failed(tr("Source and target are the same file"));
        }
        const bool ok = replacingDir ? confirmReplaceDirectory(target) : confirmOverwriteFile(target);
        if (!ok) {
            lines.fileOpeningBeforeSkip(source);
            lines.padding(pad);
            lines.skip();
            m_log.pump();
            // A skipped file counts as not done, so a move does not take the directory holding it
            // for emptied.
            return false;
        }
    }

    // Has to come before the opening below, as convertEntry writes its own.
    if (converting)
        return convertEntry(source, target, replacingDir, pad);

    // One look at the source serves the copy, the progress and its attributes.
    const FsUtil::Status sourceStatus = FsUtil::status(source);
    const qint64 size = sourceStatus.size;
    // When a directory is replaced, its deletion writes lines of its own first. The opening waits
    // for them, and a failure before that point writes it on the spot.
    if (!replacingDir)
        opening();

    // A move within one file system is a rename: no byte copied, no room needed.
    if (m_options.move && !replacingDir) {
        // A file cannot be renamed over a directory, so that case takes the copy below even within
        // one file system.
        QString error;
        bool crossDevice = false;
        if (FsUtil::renameReplacing(source, target, &error, &crossDevice)) {
            if (m_options.recorder)
                m_options.recorder->moved(source, target);
            // Counted in full although no byte was copied; otherwise the bar would stop short of
            // its total.
            fileFinished(size);
            lines.ok();
            lines.endLine();
            m_log.pump();
            return true;
        }
        // Only a different file system leads on to the copy; any other error is final.
        if (!crossDevice) {
            return failed(error);
        }
    }

    // Said before a byte is written, rather than the file system's late
    // "no space left" after a long copy.
    if (sourceStatus.kind == FsUtil::Kind::File) {
        const VolumeSpace room = Platform::volumeSpace(destination);
        // When room.ok is false the copy is simply tried. A file exactly as big as the free space
        // passes.
        if (room.ok && size > room.freeBytes) {
            if (replacingDir)
                opening();
            const QLocale locale;
            return failed(tr("needs %1, only %2 free")
                              .arg(locale.formattedDataSize(size), locale.formattedDataSize(room.freeBytes)));
        }
    }

    QString temp, error;
    // Copied before the old directory is touched, so a failure here leaves that directory as it
    // was.
    if (!makeTemp(source, sourceStatus, destination, &temp, &error)) {
        if (replacingDir)
            opening();
        return failed(error);
    }
    fileFinished(size);

    if (replacingDir) {
        lines.endLine();
        // Empty answers for this one deletion: nothing remembered flows in or out. The false below
        // leaves out a second question, as confirmReplaceDirectory has settled it.
        RememberedAnswers none;
        const bool gone = Deleter(m_prompt, m_log, none).deleteDirectory(target, false);
        lines.endLine();
        opening();
        if (!gone) {
            // From makeTemp until the rename, each failing exit has to remove the temporary file
            // itself.
            FsUtil::removeEntry(temp, nullptr);
            return failed(tr("The directory could not be replaced"));
        }
    }
    if (!FsUtil::renameReplacing(temp, target, &error)) {
        FsUtil::removeEntry(temp, nullptr);
        return failed(error);
    }
    // After the rename: some storage stamps a renamed file with the time of day.
    if (sourceStatus.kind == FsUtil::Kind::File)
        FsUtil::copyAttributes(source, sourceStatus, target);
    lines.ok();
    bool result = true;
    // The source goes only once the target has its final name, so a complete copy exists at every
    // moment. If the removal fails both remain, and the result is false.
    if (m_options.move && !FsUtil::removeEntry(source, &error)) {
        lines.notRemoved(error);
        result = false;
    } else {
        // Told only after the source is gone; a plain copy is not recorded.
        if (m_options.move && m_options.recorder)
            m_options.recorder->moved(source, target);
        lines.endLine();
    }
    m_log.pump();
    return result;
}

// The converter is given m_log, so the line counts as ended once it returns: failures before the
// call use fail, later ones only detail.
bool Transfer::convertEntry(const QString &source, const QString &target, bool replacingDir, int pad)
{
    ReportLines lines(m_log);
    lines.fileOpening(source);
    lines.padding(pad);
    m_log.pump();
    if (!m_options.converter) {
        lines.fail(tr("No converter is available"));
        m_log.pump();
        return false;
    }
    // A converter would block on a FIFO or read a device for ever.
    const QFileInfo book(source);
    // isFile follows links, so a link to a regular file is converted, whereas a copy would keep it
    // as a link.
    if (!book.isFile()) {
        lines.fail(book.exists() ? tr("Not a regular file") : FsUtil::missingText());
        m_log.pump();
        return false;
    }
    // An existing target is replaced only by a finished conversion.
    const bool viaTemp = FsUtil::kind(target) != FsUtil::Kind::Missing;
    // The temporary name ends like the target, ".epub" for "book.epub", so a converter that goes
    // by the extension sees the same one.
    const QString suffix = QLatin1Char('.') + QFileInfo(target).suffix();
    // Beside the target, so the final rename stays within one file system.
    const QString destination = QFileInfo(target).path();
    const QString output = viaTemp ? FileCopier::freeTempName(destination, suffix) : target;
    const bool converted = m_options.converter(book.absoluteFilePath(), output, m_log);
    if (converted)
        fileFinished(book.size());
    m_log.pump();
    // Without a temporary name the converter wrote the target directly, so its answer is final and
    // nothing is left to rename.
    if (!converted || !viaTemp) {
        if (!converted && viaTemp)
            FsUtil::removeEntry(output, nullptr);
        return converted;
    }
    if (replacingDir) {
        RememberedAnswers none;
        // Reached only after a successful conversion; a failed one does not cost the directory.
        if (!Deleter(m_prompt, m_log, none).deleteDirectory(target, false)) {
            FsUtil::removeEntry(output, nullptr);
            lines.detail(tr("The directory could not be replaced"));
            m_log.pump();
            return false;
        }
    }
    QString error;
    if (!FsUtil::renameReplacing(output, target, &error)) {
        FsUtil::removeEntry(output, nullptr);
        lines.detail(error);
        m_log.pump();
        return false;
    }
    return true;
}

// Works from the top down: the target directory, its files, then its subdirectories. In a move the
// emptied source directory is left to the level above: the loop below removes subdirectories, the
// handler in run the topmost one.
bool Transfer::copyDirectoryEntry(const QString &source, const QString &destinationParent, bool nested)
{
    ReportLines lines(m_log);
    const QString name = lastComponent(source);
    const TreeListing listing = TreeListing::read(source);
    lines.dirOpening(source);
    m_log.pump();
    const auto failed = [&](const QString &error) {
        lines.detail(error);
        lines.dirClosing(source, false);
        m_log.pump();
        return false;
    };

    // Checked once at the top: a target outside the source keeps its whole
    // tree outside, and the walk up from every level would cost a deep tree
    // dearly.
    if (!nested && FsUtil::isInsideOrSame(destinationParent, source))
        return failed(tr("A directory cannot go into itself"));
    // Has to fail, or an empty target would pass for a complete copy.
    if (!listing.ok)
        return failed(tr("The directory cannot be read"));
    if (restrictedNames(destinationParent)) {
        const QString problem = StorageNames::problem(name);
        if (!problem.isEmpty())
            return failed(StorageNames::message(problem));
    }

    const QString target = childPath(destinationParent, name);
    // Copying "/a/b" into "/a" passes the test above, as "/a" is not inside "/a/b", but gives the
    // target "/a/b", the source itself.
    if (FsUtil::sameFile(source, target))
        return failed(tr("Source and target are the same directory"));
    const FsUtil::Kind existing = FsUtil::kind(target);
    bool created = false;
    if (existing == FsUtil::Kind::Dir) {
        // An existing directory is merged into without a question and keeps its own attributes;
        // files that collide inside it are handled one by one.
        removeLeftovers(target);
    } else {
        if (existing != FsUtil::Kind::Missing) {
            if (!confirmOverwriteFile(target)) {
                lines.dirClosing(source, false);
                m_log.pump();
                return false;
            }
            QString error;
            // A file or link in the way must go first, since makeDir fails on any existing entry.
            if (!FsUtil::removeEntry(target, &error))
                return failed(error);
        }
        QString error;
        if (!FsUtil::makeDir(target, &error))
            return failed(error);
        created = true;
    }

    bool result = true;
    const int width = longestName(listing.files);
    for (const QString &file : listing.files) {
        const bool r = copyFileEntry(childPath(source, file), target, width);
        // Combined after the call: with the call on the right of the &&, the first failure would
        // skip all remaining files.
        result = result && r;
        // Returns without a closing line. The levels above do the same, until runEntries writes
        // the cancelled line.
        if (m_log.isCancelled())
            return false;
    }
    for (const QString &dir : listing.dirs) {
        const QString sub = childPath(source, dir);
        const bool r = copyDirectoryEntry(sub, target, true);
        result = result && r;
        // `result` covers everything handled so far at this level, so after a failure later source
        // subdirectories are kept as well.
        if (m_options.move && result) {
            QString error;
            result = FsUtil::removeEntry(sub, &error);
            if (!result)
                lines.detail(error);
        }
        if (m_log.isCancelled())
            return false;
    }
    // Last, as every file written inside changed it.
    if (created)
        FsUtil::copyAttributes(source, target);
    lines.dirClosing(source, result);
    m_log.pump();
    return result;
}
