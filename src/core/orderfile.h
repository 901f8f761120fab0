#pragma once
// The two small files a directory keeps for the reader's collections:
// "index.order" (one entry name per line) and "index.name" (collection name).

#include <QString>
#include <QStringList>

namespace OrderFile {

inline QString orderFileName() { return QStringLiteral("index.order"); }
inline QString nameFileName() { return QStringLiteral("index.name"); }

// True for the names of the two files themselves, which listings never show.
bool isIndexFile(const QString &name);

// The names listed in dir/index.order, trimmed, in file order. A missing or
// unreadable file gives an empty list. CR LF ends and a byte-order mark are
// accepted; empty lines, lines naming the index files and lines too long to
// be a file name are ignored.
QStringList readOrder(const QString &dir);

// Collection name of dir: the trimmed first line of its index.name when that
// file opens and is not empty, else the directory's own name.
QString collectionName(const QString &dir);

// Atomic writes (temporary file, then rename), UTF-8 without byte-order mark.
// On failure `error` gets the system's reason and the old file is untouched.
bool writeOrder(const QString &dir, const QStringList &names, QString *error = nullptr);
bool writeName(const QString &dir, const QString &name, QString *error = nullptr);

} // namespace OrderFile
