#pragma once
// What the program knows of one book file, and the per-panel cache of it.

#include "core/booktype.h"

#include <QHash>
#include <QString>

struct BookInfo
{
    QString path;   // as the reader database records it; only for database records
    QString author;
    QString title;
    QString date;   // modification time, "ddd, dd MMM yyyy hh:mm:ss GMT"
    // What an FB2 book says of itself; empty for other types and for the
    // reader database's records.
    QString series;
    QString seriesNumber;
    QString language;
    QString bookDate; // the title-info date as the book writes it
    quint32 type = NotBook;
    qint32 pageCount = 0; // only the reader database knows it
    qint64 size = 0;      // file size in bytes
    bool fromFile = false;
    bool inDatabase = false;
    // series and seriesNumber are what the file says: a record the reader
    // database gave knows none (see fillBookSeries).
    bool seriesKnown = false;
};

// Why a book file gave no metadata.
enum class BookReadError {
    None,
    Unreadable, // the file reads, but its content is no book of its type (not XML at all, say)
    CannotRead, // the file cannot be opened or read (gone, no access, an I/O error)
};

// Full file path (exact, case-sensitive) -> record. Each panel owns one.
using BookInfoCache = QHash<QString, BookInfo>;
