#pragma once
// The order a sort writes into a directory's "index.order": by book metadata,
// or by the order of the books in the reader's database. Reads the directory,
// writes nothing.

#include "books/bookinfo.h"
#include "sorting/sortcriteria.h"

#include <QList>
#include <QString>
#include <QStringList>

// One directory entry prepared for sorting.
struct SortEntry
{
    QString name;
    bool isDir = false;
    bool isBook = false; // a file whose metadata could be read
    QString author; // of a book; empty otherwise
    QString title;
    qint64 modified = 0; // modification time in ms since the epoch, only read when a level needs it
    // What the book file names (never the reader's database), only read when
    // a level needs it; empty without a series.
    QString series;
    QString seriesNumber;
};

namespace Sorting {

// Every entry of `dir` except "." and "..", hidden ones included, in name
// order. Book metadata comes from `cache` when it knows the file, otherwise
// from the file (and then joins the cache); the series always from the file
// (once per cache). Names that are not valid UTF-8 are left out: an order
// file cannot name them. A directory that cannot be read gives an empty
// list and the system's reason in `error`.
QList<SortEntry> readEntries(
    const QString &dir, BookInfoCache &cache, const SortCriteria &criteria, QString *error = nullptr);

// Entries that are not books first (directories, then files, by name in
// character codes), then the books by the criteria. Stable: entries the
// criteria cannot tell apart keep the order they came in. By series: the
// series name, then the number in it as a decimal (1, 1.5, 2, 10; a number
// that is none after those, as text, then books without a number); books
// without a series come after all others in either direction.
void orderEntries(QList<SortEntry> &entries, const SortCriteria &criteria);

// The names of `dir` in metadata order. A directory that cannot be read
// gives an empty list and the reason in `error`.
QStringList orderByMetadata(
    const QString &dir, const SortCriteria &criteria, BookInfoCache &cache, QString *error = nullptr);

// The names of `dir` in the order of `records` (the database's books in
// document order), matched on their "path" relative to `deviceRoot`; the
// entries no record names follow in name order, directories first.
QStringList orderByDatabase(
    const QString &dir, const QList<BookInfo> &records, const QString &deviceRoot, QString *error = nullptr);

// `path` without a leading `deviceRoot` (case-sensitive) and the '/' after
// it; unchanged when it does not begin with deviceRoot.
QString relativeToDeviceRoot(const QString &path, const QString &deviceRoot);

} // namespace Sorting
