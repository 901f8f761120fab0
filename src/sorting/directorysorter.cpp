/*
 * Puts the entries of a directory in order and writes the result as its order file, for one
 * directory or a whole tree. The metadata sort and the database sort differ only in where the
 * names come from: both hand names and read error to one helper, which decides between failing,
 * writing nothing and writing. The tree run resets its state, resolves the storage root and the
 * start to canonical paths, then recurses depth first, sorting a directory before its
 * subdirectories. Its counters and kept list hold the last run's results until the next one
 * starts.
 */
#include "sorting/directorysorter.h"

#include "books/pdfprobeclient.h"
#include "core/logsink.h"
#include "core/orderfile.h"
#include "core/replacefile.h"
#include "core/storagepath.h"
#include "core/userprompt.h"
#include "platform/dirlist.h"
#include "sorting/sortorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Paths go into rich text: markup in a name must show as typed.
QString richPath(const QString &path)
{
    // Escaping has to come first: the other way round, the ampersand of each "&nbsp;" would be
    // escaped too and show as text. "a b&c" becomes "a&nbsp;b&amp;c".
    return path.toHtmlEscaped().replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
}

QString orderPath(const QString &dir)
{
    return QDir(dir).filePath(OrderFile::orderFileName());
}

} // namespace

DirectorySorter::DirectorySorter(const SortCriteria &criteria, BookInfoCache &cache, UserPrompt &prompt)
    : m_criteria(criteria)
    , m_cache(cache)
    , m_prompt(prompt)
{
}

bool DirectorySorter::mayReplaceOrder(const QString &dir, UserPrompt &prompt)
{
    if (!existsNoFollow(orderPath(dir)))
        return true;
    return prompt.question(QCoreApplication::translate("FPanel", "Confirmation"),
               QCoreApplication::translate("FPanel", "Order already set. Overwrite?"),
               UserPrompt::Yes | UserPrompt::No, UserPrompt::No)
        == UserPrompt::Yes;
}

bool DirectorySorter::writeOrder(const QString &dir, const QStringList &names, UserPrompt &prompt)
{
    QString error;
    if (OrderFile::writeOrder(dir, names, &error))
        return true;
    // Path and error go in through a single arg() call, so a "%2" inside the path is not taken for
    // the place of the error.
    prompt.warning(QCoreApplication::translate("FPanel", "File open error"),
        QCoreApplication::translate(
            "FPanel", "Can't open file: <b>%1</b><br><center><b><font color=#ff0000>%2</font></b></center>")
            .arg(richPath(orderPath(dir)), error.toHtmlEscaped()));
    return false;
}

// An unreadable directory would otherwise give an empty order file in place
// of the user's order.
static bool readFailed(const QString &dir, const QString &error, UserPrompt &prompt)
{
    if (error.isEmpty())
        return false;
    prompt.warning(QCoreApplication::translate("FPanel", "Directory read error"),
        QCoreApplication::translate("FPanel",
            "Can't read directory: <b>%1</b><br><center><b><font color=#ff0000>%2</font></b></center>")
            .arg(richPath(dir), error.toHtmlEscaped()));
    return true;
}

static DirectorySorter::Outcome writeSorted(
    const QString &dir, const QStringList &names, const QString &readError, UserPrompt &prompt)
{
    // The read error is tested before the empty list, since a failed read that gave no names would
    // otherwise pass for NothingToOrder.
    if (readFailed(dir, readError, prompt))
        return DirectorySorter::Failed;
    if (names.isEmpty())
        return DirectorySorter::NothingToOrder;
    return DirectorySorter::writeOrder(dir, names, prompt) ? DirectorySorter::Written : DirectorySorter::Failed;
}

DirectorySorter::Outcome DirectorySorter::sortDirectory(const QString &dir)
{
    QString error;
    const QStringList names = Sorting::orderByMetadata(dir, m_criteria, m_cache, &error);
    return writeSorted(dir, names, error, m_prompt);
}

DirectorySorter::Outcome DirectorySorter::sortByDatabase(
    const QString &dir, const QList<BookInfo> &records, const QString &deviceRoot, UserPrompt &prompt)
{
    QString error;
    const QStringList names = Sorting::orderByDatabase(dir, records, deviceRoot, &error);
    return writeSorted(dir, names, error, prompt);
}

static void logLeftOut(const QString &dir, LogSink &log)
{
    log.appendText(QCoreApplication::translate("FPanel", "    link out of the storage, left out - %1\n").arg(dir));
    log.pump();
}

void DirectorySorter::sortTree(const QString &dir, const QString &storage, LogSink &log)
{
    // Paths left from an earlier run would make this one skip those directories as already
    // visited.
    m_visited.clear();
    m_written = 0;
    m_failed = 0;
    m_kept.clear();
    m_storage = QFileInfo(storage).canonicalFilePath();
    const QString start = QFileInfo(dir).canonicalFilePath();
    // canonicalFilePath() gives an empty string for a path that does not exist; the run then ends
    // with nothing logged and both counters at zero.
    if (start.isEmpty())
        return;
    // The books root itself may be a link.
    if (!isOnStorage(start, m_storage)) {
        logLeftOut(dir, log);
        return;
    }
    // Declared before the recursion so that it lives until the whole tree is done.
    const PdfProbeWaitPump pump([&log] { log.pump(); });
    sortTreeStep(dir, start, 0, log);
}

// `canonical` is built name by name from the start's, and resolved only for
// a link: resolving every directory would walk the whole path again at each
// level, which on a deep chain costs minutes.
void DirectorySorter::sortTreeStep(const QString &dir, const QString &canonical, int depth, LogSink &log)
{
    // An empty `canonical` is a link whose target does not exist. A directory reachable by two
    // paths is sorted once, through the path met first.
    if (log.isCancelled() || canonical.isEmpty() || m_visited.contains(canonical) || !QFileInfo(dir).isDir())
        return;
    // The start has depth 0, so depth 256 is still sorted and 257 is left out. The test stands
    // before the insert into m_visited: a directory refused here can still be sorted when a link
    // reaches it by a shorter path.
    if (depth > kMaxTreeDepth) {
        log.appendText(
            QCoreApplication::translate("FPanel", "    nested deeper than %1 directories, left out - %2\n")
                .arg(kMaxTreeDepth)
                .arg(dir));
        log.pump();
        return;
    }
    m_visited.insert(canonical);

    log.appendText(QStringLiteral("    %1\n").arg(dir));
    log.pump();

    // Only the sorting is skipped for a kept directory; its subdirectories are still walked below.
    if (m_keepExisting && existsNoFollow(orderPath(dir))) {
        m_kept.append(dir);
    } else {
        const Outcome outcome = sortDirectory(dir);
        // Each comparison adds 0 or 1, so NothingToOrder changes neither counter.
        m_written += outcome == Written;
        m_failed += outcome == Failed;
    }

    if (log.isCancelled())
        return;
    QList<DirEntry> subdirectories;
    for (const DirEntry &e : Platform::readDirectory(dir).entries) {
        if (e.isDir && e.validName && !isDotEntry(e.name))
            subdirectories.append(e);
    }
    // Compares by character code, not by locale: "B" comes before "a".
    std::sort(subdirectories.begin(), subdirectories.end(),
        [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    const QDir d(dir);
    for (const DirEntry &e : std::as_const(subdirectories)) {
        if (log.isCancelled())
            return;
        const QString path = d.filePath(e.name);
        // Holds without asking the file system because the parent is already canonical. With a
        // start "/home/lib" that links to "/mnt/books", entry "a" has the path "/home/lib/a" and
        // the canonical path "/mnt/books/a".
        QString childCanonical = QDir(canonical).filePath(e.name);
        if (e.isLink) {
            // A broken link gives an empty path here; it passes the storage test unlogged and the
            // next step returns at once.
            childCanonical = QFileInfo(path).canonicalFilePath();
            // Followed out of the storage, the sort would write its order
            // files into the computer's own folders.
            if (!childCanonical.isEmpty() && !isOnStorage(childCanonical, m_storage)) {
                logLeftOut(path, log);
                continue;
            }
        }
        sortTreeStep(path, childCanonical, depth + 1, log);
    }
}
