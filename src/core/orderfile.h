#pragma once
// The two small files a directory keeps for the reader's collections:
// "index.order" (one entry name per line) and "index.name" (collection name).

#include "core/direntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace OrderFile {

inline QString orderFileName()
{
    return QStringLiteral("index.order");
}
inline QString nameFileName()
{
    return QStringLiteral("index.name");
}

// True for the names of the two files themselves, which listings never show.
bool isIndexFile(const QString &name);

// The names listed in dir/index.order, trimmed, in file order. A missing or
// unreadable file gives an empty list. CR LF ends and a byte-order mark are
// accepted; empty lines, lines naming the index files and lines too long to
// be a file name are ignored. Only a regular file is read (a FIFO of that
// name would block the open for ever), never through a symbolic link:
// anything else gives an empty list and `ignored` (when given) a sentence
// saying why, for the caller's log.
QStringList readOrder(const QString &dir, QString *ignored = nullptr);

// Collection name of dir: the trimmed first line of its index.name when that
// is a regular file (not a link), opens and is not empty, else the
// directory's own name. `ignored` as for readOrder.
QString collectionName(const QString &dir, QString *ignored = nullptr);

// Names as people read them: case ignored, runs of digits by their value
// ("file2" before "file10"). Negative, zero or positive as for compare().
int naturalCompare(const QString &a, const QString &b);

// A directory's entries as the panels show them and the scan walks them:
// unplaced directories, then the entries named in `order` in its order
// (the first entry of each name; "." and ".." are never placed), then the
// unplaced files. Unplaced entries come directories first, each group by
// name in character codes (or, `natural`, as people read names: case
// ignored, digits as numbers, "2" before "10"), and only those
// `showUnplaced` accepts (all when it is empty); placed entries are never
// filtered.
QList<DirEntry> arrange(QList<DirEntry> listing, const QStringList &order,
    const std::function<bool(const DirEntry &)> &showUnplaced = {}, bool natural = false);

// Atomic writes (temporary file, then rename), UTF-8 without byte-order mark.
// On failure `error` gets the system's reason and the old file is untouched.
bool writeOrder(const QString &dir, const QStringList &names, QString *error = nullptr);
bool writeName(const QString &dir, const QString &name, QString *error = nullptr);

// The entry `from` of `dir` now is `to`: where index.order names `from`, it
// names `to` in the same place; an older line naming `to` (an entry gone
// since) is dropped, as it would take that place otherwise. True when nothing
// needed writing; on failure as writeOrder.
bool renameEntry(const QString &dir, const QString &from, const QString &to, QString *error = nullptr);

} // namespace OrderFile
