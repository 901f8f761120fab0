#pragma once
// Every FB2 book of one file, for listing them one by one: a plain FB2 is one
// book, a ZIP archive (whatever its name) gives each member named *.fb2.

#include "books/bookinfo.h"

#include <QList>
#include <QString>

struct Fb2FileBook
{
    QString member; // the archive member; empty for a plain FB2
    BookInfo info; // what the book says of itself; file size and date are the caller's
    QString error; // why this book gave nothing, for the user; empty when read
};

// Reads the books of the FB2 file or archive at `path`. False, with `reason`
// for the user, when the file gives no book at all (cannot be read, larger
// than maxFb2Bytes, an archive with no book this reader can unpack).
bool readFb2Books(const QString &path, QList<Fb2FileBook> &books, QString &reason);

// Whether the file at `path` is a ZIP archive holding FB2 books, whatever its
// name (the book pattern decides nothing here).
bool holdsFb2Books(const QString &path);
