#pragma once
// What one collection update does to the database, as a value: computed by
// the update itself, shown at the end of its log, printed by
// `collections --plan` and written by --write.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct UpdatePlan
{
    struct Book
    {
        qint64 id = 0;
        QString path; // as the database records it
    };
    // Something the reader keeps under a book's path (PRS-x50) that moves
    // with the book.
    struct Follower
    {
        enum Kind { CacheExtEntry, Thumbnails, Annotations };
        Kind kind = CacheExtEntry;
        // Relative to the storage root: the folder or file; for an entry,
        // the cacheExt.xml that holds it (both).
        QString from;
        QString to;
        bool blocked = false; // something stands at the new place already: left where it is
    };
    struct Move
    {
        qint64 id = 0;
        QString from;
        QString to;
        bool caseOnly = false; // only the letter case of the path changed
        bool renamed = false; // another name in the same folder
        QList<Follower> follow;
    };
    struct Collection
    {
        QString title; // as written
        int books = 0; // entries after the update (before it, for a removed one)
        QList<qint64> in; // book ids that join it (every id for a new one)
        QList<qint64> out; // book ids that leave it
        bool reordered = false; // same books, another order
        bool madeOnReader = false; // its "sourceid" was not "0"
    };

    QList<Book> added;
    QList<Move> moved;
    QList<Book> removed;
    QList<Book> reread; // placeholder records of books that read now: title, author, size and date from the file
    QStringList unreadable; // full paths: recorded with placeholder author and title
    QStringList cannotRead; // full paths: could not be opened or read, no record
    int mediaRemoved = 0; // picture and sound records of vanished files
    QList<Collection> collectionsMade;
    QList<Collection> collectionsChanged;
    QList<Collection> collectionsRemoved;
    // Made on the reader and left in place: only the books the update
    // removed leave them (`out`).
    QList<Collection> collectionsKept;
    QList<qint64> idsTaken; // in the order they were handed out
    int booksLeft = 0; // book records after the update
    // Files kept beside the database that the update leaves as they are
    // although moved books have entries in them, with the reason.
    QStringList leftAlone;

    int movedCount() const;
    int renamedCount() const;

    // What follows a moved book, in a line for the log ("moved with it:
    // cover, notes"); empty when nothing does.
    static QStringList followLines(const Move &move);

    // The few lines the update ends its log with: counts, removed
    // collections by name.
    // One line per collection made on the reader that stays.
    QStringList keptLines() const;
    QStringList summaryLines() const;
    // Every change, one per line, for `collections --plan`.
    QString toText() const;
    // The same as JSON, for scripts.
    QJsonObject toJson() const;
};
