#pragma once
// Writing sorted "index.order" files: one directory, or every directory of a
// tree ("Sort all collections") with a line per directory in a LogSink.
// Failures are shown through the UserPrompt; the old order file stays then.

#include "books/bookinfo.h"
#include "sorting/sortcriteria.h"

#include <QSet>
#include <QString>
#include <QStringList>

class LogSink;
class UserPrompt;

class DirectorySorter
{
public:
    DirectorySorter(const SortCriteria &criteria, BookInfoCache &cache, UserPrompt &prompt);

    // True when `dir` has no order file yet, or the user agrees to replace it
    // ("Order already set. Overwrite?").
    static bool mayReplaceOrder(const QString &dir, UserPrompt &prompt);

    // Writes `names` as dir/index.order through a temporary file; a failure
    // shows "File open error" and keeps the old file.
    static bool writeOrder(const QString &dir, const QStringList &names, UserPrompt &prompt);

    enum Outcome {
        Failed,
        Written,
        NothingToOrder, // no entry but the order and name files: no order file written
    };

    // Sorts one directory by metadata and writes its order file. A
    // directory that cannot be read is reported and its order file kept.
    Outcome sortDirectory(const QString &dir);

    // Orders one directory as `records` (the database's books) list them and
    // writes its order file; failures as sortDirectory.
    static Outcome sortByDatabase(
        const QString &dir, const QList<BookInfo> &records, const QString &deviceRoot, UserPrompt &prompt);

    // Sorts `dir` and, recursively, its subdirectories in name order, with
    // one line per directory in `log`. Stops at the next directory once the
    // log is cancelled. A directory whose order cannot be written is
    // reported and the run goes on. Nothing outside `storage` (the reader's
    // storage root) is sorted: a linked directory is entered only when its
    // target lies on the storage, and the others are named in the log.
    void sortTree(const QString &dir, const QString &storage, LogSink &log);

    // With this set, sortTree leaves directories that already have an order
    // file alone (the command line without --force).
    void setKeepExisting(bool keep) { m_keepExisting = keep; }

    // Deeper than any reader's tree, as the collection scan's limit: past it
    // sortTree leaves directories out, with a line in the log.
    static constexpr int kMaxTreeDepth = 256;

    // What sortTree did, for a summary.
    int written() const { return m_written; }
    int failed() const { return m_failed; }
    QStringList kept() const { return m_kept; }

private:
    void sortTreeStep(const QString &dir, const QString &canonical, int depth, LogSink &log);

    SortCriteria m_criteria;
    BookInfoCache &m_cache; // the panel's, so each book is read once
    UserPrompt &m_prompt;
    bool m_keepExisting = false;
    QString m_storage; // canonical path of the storage root of the current sortTree
    QSet<QString> m_visited; // canonical paths: a link back up the tree is not followed round
    int m_written = 0;
    int m_failed = 0;
    QStringList m_kept;
};
