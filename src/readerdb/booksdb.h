#pragma once
// The library of a PRS-T reader's storage, "Sony_Reader/database/books.db"
// (SQLite): its book rows and collections read into memory, and a set of
// changes written back in one checked transaction.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct BooksDbContent
{
    struct Book
    {
        qint64 id = 0;
        QString path; // relative to the storage root, "/" separators
        qint64 size = -1; // -1 when the row has none
        QString title;
        QString author;
        qint64 modified = 0; // ms since the epoch
    };
    struct Collection
    {
        qint64 id = 0;
        QString title;
        QList<qint64> members; // book ids by added_order
        // What the reader gives every collection it makes (the program never
        // writes one): empty for one a program wrote.
        QString uuid;
    };
    QList<Book> books;
    QList<Collection> collections;
    // Highest id each table has handed out (its rows and sqlite_sequence).
    qint64 lastBookId = 0;
    qint64 lastCollectionId = 0;
    // source_id the rows carry most (0 internal memory, 1 SD card); none without rows.
    std::optional<qint64> sourceId;
    // What the reader adds to a file's modification time when it records
    // it (the most common difference over the rows whose file exists).
    qint64 dateOffset = 0;
};

// One write: what changes, with the ids it is written under.
struct BooksDbChanges
{
    struct NewBook
    {
        qint64 id = 0;
        QString path; // relative to the storage root
        QString title;
        QString author;
        qint64 size = 0;
        qint64 modified = 0; // ms, the offset included
        QString mime;
    };
    struct Move
    {
        qint64 id = 0;
        QString path;
    };
    struct Retitle
    {
        qint64 id = 0;
        QString title;
        QString author;
        qint64 size = -1; // -1: left as it is
        qint64 modified = -1;
    };
    struct Collection
    {
        qint64 id = 0;
        QString title; // for a new one
        QList<qint64> members; // in order
    };
    QList<NewBook> added;
    QList<Move> moved;
    QList<Retitle> retitled;
    QList<qint64> removedBooks;
    QList<Collection> newCollections;
    QList<Collection> changedCollections; // members replaced
    QList<qint64> removedCollections;
    qint64 sourceId = 0;
    // Rows of a new book stand on their own: this is its "added_date".
    qint64 now = 0;

    bool isEmpty() const;
};

namespace BooksDb {

// "Sony_Reader/database/books.db": where a storage keeps it.
QString fileName();
// The tables keyed by content_id = books._id: the reader's positions,
// bookmarks, notes and highlights of a book.
QStringList contentTables();
// The first id handed out on an SD card: the card's database reuses
// small ids, so new rows there start past every id it makes itself.
constexpr qint64 CardIdBase = 4294967296LL;

// Whether the rows say SD card (source_id 1) or internal memory (0); none
// for a file without rows, or one that cannot be read, which `problem`
// (when given) then names (empty for a readable file without rows).
std::optional<bool> isCard(const QString &file, QString *problem = nullptr);
// Reads the rows; the file is opened read-only. `storageRoot` is where
// the rows' paths start, for the date offset. False with the reason.
bool read(const QString &file, const QString &storageRoot, BooksDbContent &out, QString &error);
// Why the file must not be written now (a library in WAL mode, a
// write-ahead log beside it, a failed integrity check), or an empty string.
QString refusal(const QString &file);
// The part of it that needs no look inside: the library's journal mode.
QString modeRefusal(const QString &file);
struct WriteOptions
{
    // Each statement's time bound in ms; 0: the bound for the file's size.
    qint64 statementLimitMs = 0;
    // Roll back a journal another program left (the user said yes to it).
    bool recoverForeignJournal = false;
    // What was done besides the changes (a cut-off write rolled back).
    QStringList *notes = nullptr;
    // The time the check of untouched rows took, in ns (for the bench).
    qint64 *checkNs = nullptr;
};

// The bound on one statement of a write to a file of this size.
qint64 statementLimitMs(qint64 fileSize);

// Copies the file to "books.db.bak", then writes the changes in one
// transaction, checked before it is committed: rows the changes leave alone
// must be as they were, whatever the file's triggers did. A journal of a
// write of ours that was cut off is rolled back first. False with the
// reason, and then the file is as it was.
bool write(const QString &file, const BooksDbChanges &changes, QString &error, const WriteOptions &options = {});

// Whether a journal another program left beside the file waits to be
// rolled back; `when` says when that write was cut off.
bool hasForeignJournal(const QString &file, QString *when = nullptr);

// The MIME type a book file of this name is recorded with; never empty.
QString mimeType(const QString &fileName);

} // namespace BooksDb
