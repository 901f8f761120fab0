#pragma once
// The collection update: rebuilds the reader's collections in the in-memory
// database from the storage's directory tree, records new books, drops
// records of vanished files. Writes nothing to the storage.

#include "books/bookinfo.h"
#include "platform/dirlist.h"
#include "readerdb/pathkeyedfiles.h"
#include "readerdb/updateplan.h"

#include "readerdb/xmltree.h"
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class LogSink;
class Media;
struct BookInfo;

class CollectionUpdate
{
public:
    // Reads one directory; the platform's listing unless a test puts in its own.
    using Lister = std::function<DirListing(const QString &dir)>;

    CollectionUpdate(Media &media, LogSink &log, Lister lister = {});

    // Runs every stage; true when it reached the end, false when it stopped
    // (not loaded, cancelled, no books). The document is changed either way;
    // re-read the file to discard.
    bool run();

    // The stamp comment's date: "Sat Dec 4 14:03:22 2010", English names.
    static QString stampDate();

    // Why the update stopped, when it stopped on an error (empty otherwise).
    QString errorString() const { return m_error; }
    // What the update did to the document; complete when run() returned true.
    const UpdatePlan &plan() const { return m_plan; }

    static QString programName() { return QStringLiteral("shelfwise"); }
    static QString programVersion() { return QStringLiteral("1.12"); }

private:
    // Removes the collections the update makes again from the folders; one
    // made on the reader stays where it is when the settings say so.
    void removeCollections();
    // The entries of a kept collection whose records the update removed.
    void pruneKeptCollections();
    void planKeptCollections();
    void removeNonDatabaseRecords();
    // The scan of every directory of the storage; false when one could not
    // be read, and then the update must change nothing.
    bool scanStorage();
    bool findBooksRoot();
    struct ScanDir;
    bool scanDirectory(
        const QString &prefix, const QString &parentName, int index, int numberWidth, const ScanDir &dir);
    bool enterDirectory(ScanDir &dir, QList<DirEntry> &listing);
    // A book file without a record: decided after the scan, when every
    // vanished record is known, whether it is one of them moved.
    void noteNewBook(const QString &path, const BookInfo &info, bool unreadable);
    void readPlaceholderAgain(const QString &path, BookType type, const BookInfo &record);
    // Pairs moved books with their records, records the rest, and puts
    // their ids in place of the stand-ins in the collections.
    bool settleNewBooks();
    QList<XmlElement> vanishedBooks() const;
    // Pairs the books the program itself renamed or moved (its journal), whatever their type.
    void pairJournalled(const QList<XmlElement> &vanished, QList<int> &recordOf) const;
    // The file time a vanished record holds, in seconds; -1 when it has none.
    qint64 recordTime(const XmlElement &record) const;
    struct NewBook;
    void moveRecord(XmlElement record, const NewBook &book);
    qint32 recordNewBook(const QString &path, const BookInfo &info);
    void applyRereads();
    std::optional<QString> nameCollection(
        const QString &dirPath, const QString &prefix, const QString &parentName, int index, int numberWidth);
    void keepRecordsUnder(const QString &dirPath);
    void logLine(const QString &text);
    // Stores the collection of a directory. A name that an earlier directory
    // formed too gets the books of both, in scan order.
    void formCollection(const QString &name, const QString &dirPath);
    // A record id for a new record; NoId, logged once, when every id is taken.
    qint32 takeId();
    void noteExternalEntities();
    bool removeMissingMedia();
    bool removeMissingBooks();
    // Whether the scan met the file of a record with this "path".
    bool scanMet(const QString &path) const;
    bool removeRecords(const QList<XmlElement> &records,
        const std::function<bool(const QString &path)> &missing, QList<UpdatePlan::Book> *removed);
    void transliterate();
    void collectOthers();
    void createCollections();
    void planCollection(const QString &title, const QList<qint32> &ids);
    void planRemovedCollections();
    void logMadeAndRemovedCollections();
    void logSummary();
    void stamp();
    void dump(int stage);
    // Says in the log that Cancel stopped the update; false, for run().
    bool cancelled();

    Media &m_media;
    LogSink &m_log;
    Lister m_lister;
    QString m_error;
    bool m_dumps = false;
    // "path" -> id of the first book element with it: the scan asks once per
    // book, a walk through the document each time would make it quadratic.
    QHash<QString, qint32> m_idByPath;
    QSet<QString> m_newPaths; // paths of the books this scan recorded
    bool m_toldNoPdfProbe = false; // said once per update, not for every PDF
    struct NewBook
    {
        QString path; // full
        QString relative;
        BookInfo info;
        bool unreadable = false;
    };
    // Book files without a record, in scan order. Until settleNewBooks, the
    // collections hold stand-in ids for them: -2 for the first, -3, ...
    QList<NewBook> m_newBooks;
    // Records that stood in for unreadable books and now read: full path -> what the file says.
    QHash<QString, BookInfo> m_rereads;
    struct OldCollection
    {
        QString title;
        QList<qint32> ids;
        bool madeOnReader = false;
        bool matched = false;
        XmlElement kept; // still in the document: made on the reader, and kept
    };
    QList<OldCollection> m_oldCollections; // as the document had them, in document order
    // Record ids before the update: an entry of a kept collection that named
    // no record must not come to name a new book that gets its id.
    QSet<qint32> m_recordIdsBefore;
    UpdatePlan m_plan;
    // What follows moved books on a PRS-x50 storage; none for a books.db.
    std::optional<PathKeyedPlanner> m_pathKeyed;
    QHash<QString, QString> m_collectionDirs; // collection name -> the directory that formed it first
    bool m_outOfIds = false;
    // Canonical paths of the directories scanned, so a link back up the tree
    // is not followed round and round. Built up name by name from the root;
    // only a link costs a path resolution.
    QSet<QString> m_visited;
    QString m_storage; // canonical path of the storage root
    // The books root relative to the storage root, as the setting reads now
    // (it may have changed since the database was loaded).
    QString m_booksRoot;
};

// The update as one call, for the panel and the command line. When it stops
// before the end the file is read again, so the document in memory is the
// file's and a later update starts clean; a failing re-read is logged and
// leaves the Media not loaded. `error` gets the reason when the update
// stopped on an error (not when cancelled or for want of books).
// `plan` gets what the update did when it reached the end.
bool updateCollections(Media &media, LogSink &log, QString *error = nullptr,
    const CollectionUpdate::Lister &lister = {}, UpdatePlan *plan = nullptr);
