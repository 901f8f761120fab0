#pragma once
// The reader database of one storage (media.xml of the internal memory or
// cache.xml of the SD card): the parsed document, its roots and id allocation.

#include "books/bookinfo.h"

#include "readerdb/pathkeyedfiles.h"
#include "readerdb/movejournal.h"
#include "readerdb/xmltree.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <memory>
#include <optional>

class BooksDbView;
class LogSink;
struct UpdatePlan;
class UserPrompt;

class Media : public QObject
{
    Q_OBJECT
public:
    // Kinds of element; the two database files name them differently.
    enum ElementKind {
        RootElement, // "xdbLite" / "cache"
        BookElement, // "cache:text" / "text"
        CollectionElement, // "cache:playlist" / "playlist"
        EntryElement, // "cache:item" / "item" (one book of a collection)
        PictureElement, // "cache:image" / "image"
        SoundElement, // "cache:audio" / "audio"
        ContainerElement, // "records" / "cache": holds the records when there is no book
    };

    static constexpr qint32 DefaultCacheNextId = 500;
    static constexpr int StageCount = 7;
    // newId's answer when every id is taken.
    static constexpr qint32 NoId = -1;
    // A real reader database is a few megabytes; refuse to pull anything
    // absurd into memory (the parsed tree takes several times the file size).
    static constexpr qint64 MaxFileSize = 512LL * 1024 * 1024;

    // Where and why the last load failed, for messages that point into a
    // text (line and column 0 when the failure has no place).
    struct LoadError
    {
        int line = 0;
        int column = 0;
        QString reason;
    };

    // The cache and the record list belong to the panel showing the storage and
    // must outlive this object; a load refills them.
    Media(BookInfoCache &cache, QList<BookInfo> &recordList, QObject *parent = nullptr);
    ~Media() override;

    // Read the file; on failure return false with the message in `error`
    // (rich text, the file's full path in it). Never writes the file.
    // `startDir` is the books root, absolute or relative to `deviceRoot`.
    bool loadMediaXml(
        const QString &deviceRoot, const QString &startDir, const QString &fileName, QString &error);
    bool loadCacheXml(
        const QString &deviceRoot, const QString &startDir, const QString &fileName, QString &error);
    // A PRS-T library (books.db): its rows become the document the update
    // works on; `card` tells the SD card's database from the internal one.
    bool loadBooksDb(const QString &deviceRoot, const QString &startDir, const QString &fileName, bool card,
        QString &error);
    // The same load again with the remembered arguments (discarding edits).
    bool reload(QString &error);
    // The load of a database given as text instead of a file: the checks of
    // a load, for text about to be written. `fileName` only names it in
    // messages.
    bool loadText(bool sdCard, const QString &deviceRoot, const QString &startDir, const QString &fileName,
        const QString &text, QString &error);
    // The load of a file's bytes held in memory: exactly what a load of a
    // file with these bytes gives. `fileName` only names it in messages.
    bool loadBytes(bool sdCard, const QString &deviceRoot, const QString &startDir, const QString &fileName,
        const QByteArray &data, QString &error);
    const LoadError &loadError() const { return m_loadError; }
    // Whether the file's bytes are still those of the last load.
    bool fileUnchanged() const;

    // --- ids -----------------------------------------------------------------
    // Next record id: freed ids first (media.xml), then from "nextID" upwards,
    // then, past the top of the range, the free ids below; never one that a
    // record of the document still carries. NoId when none is left.
    qint32 newId();
    // Call after removing a collection element from the document: its "id"
    // (0 when missing) leaves usedIds (cache.xml) or joins freeIds (media.xml).
    void releaseCollection(const XmlElement &removed);
    // Call after removing a book, picture or sound element: its "id" joins freeIds.
    void releaseRecord(const XmlElement &removed);
    // Appends the "id" of `node` and of every element below it to usedIds.
    void collectIds(const XmlNode &node);

    // --- paths and books ----------------------------------------------------------
    // `path` without the leading deviceRoot and the '/' after it; unchanged
    // when it does not start with deviceRoot (case-sensitive).
    QString relativePath(const QString &path) const;
    // Id of the first book element whose "path" equals `path` exactly. Linear;
    // for many lookups build bookIdIndex() once and keep it up to date.
    qint32 findBookId(const QString &path, bool *found = nullptr) const;
    // "path" -> id of every book element of the document now, the first
    // element winning for a repeated path (same answer as findBookId).
    QHash<QString, qint32> bookIdIndex() const;
    // Every element of a kind, in document order, any depth, full names.
    QList<XmlElement> elements(ElementKind kind) const;

    // --- element names --------------------------------------------------------------
    // The name in this file: the records take the prefix the file binds to
    // the reader's namespace ("cache" in the PRS-650's own media.xml, "xs1"
    // where older programs wrote it).
    QString elementName(ElementKind kind) const { return m_names[kind]; }
    // The names of the PRS-650's own files.
    static QString elementName(ElementKind kind, bool sdCard);
    // A new record element of that kind, declaring the file's prefix when
    // nothing above it does.
    XmlElement createRecord(ElementKind kind);
    // The namespace of the records of media.xml and cache.xml.
    static QString recordNamespace() { return QStringLiteral("http://www.kinoma.com/FskCache/1"); }
    // "media.xml" or "cache.xml", for texts naming the kind of file.
    QString fileKindName() const;

    // --- state ---------------------------------------------------------------------
    XmlTree &doc() { return m_doc; }
    const XmlTree &doc() const { return m_doc; }
    XmlElement root() const;
    XmlElement container() const { return m_container; }
    void setContainer(const XmlElement &e) { m_container = e; }
    XmlElement firstBook() const { return m_firstBook; }
    void setFirstBook(const XmlElement &e) { m_firstBook = e; }
    BookInfoCache &cache() { return m_cache; }
    QList<BookInfo> &recordList() { return m_recordList; }

    QString fileName() const { return m_fileName; }
    QString deviceRoot() const { return m_deviceRoot; }
    QString booksRoot() const { return m_booksRoot; }
    // Encoding named by the file's XML declaration ("UTF-8" when none); the
    // file is written back in it.
    QString encoding() const { return m_encoding; }
    bool isLoaded() const { return m_loaded; }
    // The document's form: cache.xml's (true) or media.xml's.
    bool isSdCard() const { return m_sdCard; }
    // An SD card, whatever its database.
    bool isCardStorage() const;
    // The database is a PRS-T books.db: null for media.xml and cache.xml.
    const BooksDbView *booksDbView() const { return m_booksDb.get(); }
    // The setting naming the storage's books root, as it reads now.
    QString booksRootSetting() const;
    // Whether the reader of this storage opens books of this type.
    bool readsBookType(quint32 type) const;
    // The update's plan with the ids the database file gives its records.
    UpdatePlan storePlan(const UpdatePlan &plan) const;

    qint32 nextId() const { return m_nextId; }
    void setNextId(qint32 id) { m_nextId = id; }
    // Change these through newId/release*/collectIds only.
    const QList<qint32> &freeIds() const { return m_freeIds; }
    const QList<qint32> &usedIds() const;

    // Working data of the collection update, the preview and the debug archive.
    LogSink *log() const { return m_log; }
    void setLog(LogSink *log) { m_log = log; }
    UserPrompt *prompt() const { return m_prompt; }
    void setPrompt(UserPrompt *prompt) { m_prompt = prompt; }
    QString &editedText() { return m_editedText; }
    const QString &editedText() const { return m_editedText; }
    bool textEdited() const { return m_textEdited; }
    void setTextEdited(bool edited) { m_textEdited = edited; }
    QStringList &listing() { return m_listing; }
    QMap<QString, QList<qint32>> &collections() { return m_collections; }
    QMap<qint32, QString> &bookPaths() { return m_bookPaths; }
    QStringList &stageDumps() { return m_stageDumps; } // StageCount entries
    // What the last update moves beside the database with its moved books;
    // the save carries it out. Emptied by every load.
    const PathKeyedChanges &pathKeyedChanges() const { return m_pathKeyed; }
    void setPathKeyedChanges(const PathKeyedChanges &changes) { m_pathKeyed = changes; }
    // The renames and moves of the program the last update went by.
    MoveJournal::Reading &movesRead() { return m_movesRead; }
    // Work for the save once the database is written (the reader's state
    // brought back into a PRS-T library's tables); taken, so it runs once.
    using AfterWrite = std::function<bool(QString &error)>;
    void setAfterWrite(AfterWrite work) { m_afterWrite = std::move(work); }
    AfterWrite takeAfterWrite() { return std::exchange(m_afterWrite, AfterWrite()); }

private:
    void reset(bool sdCard, const QString &fileName);
    bool load(bool sdCard, const QString &deviceRoot, const QString &startDir, const QString &fileName,
        QString &error);
    bool loadDecodedBytes(const QString &deviceRoot, const QString &startDir, QByteArray data, QString &error);
    bool loadDecoded(const QString &deviceRoot, const QString &startDir, const QString &text, QString &error);
    bool fail(int line, int column, const QString &reason, const QString &message, QString &error);
    bool failAt(const XmlNode &where, const QString &reason, const QString &message, QString &error);
    qint32 firstIdAboveUsed() const;
    void setRecordPrefix(const QString &prefix);
    // Finds the prefix the file's records use; false (with the load's error)
    // when they are in a namespace that is not the reader's.
    bool chooseRecordPrefix(QString &error);
    XmlElement firstRecordNamed(const QString &prefix, const QStringList &localNames) const;
    bool isFree(qint32 id) const { return !isLive(id) && !(m_sdCard && m_usedIdSet.contains(id)); }
    struct Scan
    {
        struct Duplicate
        {
            qint32 id;
            XmlElement element;
            int firstLine;
        };
        int rootCount = 0;
        XmlElement root;
        XmlElement secondRoot;
        int recordsCount = 0;
        XmlElement records;
        XmlElement secondRecords;
        QList<XmlElement> books;
        std::optional<Duplicate> duplicateId;
        XmlElement badId; // first record whose "id" is not a number, or negative
    };
    Scan scanDocument();
    bool isLive(qint32 id) const { return m_liveIds.value(id) > 0; }
    qint32 release(const XmlElement &removed);
    void addUsedId(qint32 id);
    void pruneUsedIds() const;

    XmlTree m_doc;
    XmlElement m_container;
    XmlElement m_firstBook; // null when the file has no book
    BookInfoCache &m_cache; // the panel's
    QList<BookInfo> &m_recordList; // the panel's
    QString m_fileName;
    QString m_deviceRoot; // no trailing '/'
    QString m_booksRoot; // relative to m_deviceRoot, no leading '/'
    QString m_encoding = QStringLiteral("UTF-8");
    QByteArray m_fileDigest; // of the bytes last loaded
    LoadError m_loadError;
    bool m_loaded = false;
    LogSink *m_log = nullptr; // not owned
    UserPrompt *m_prompt = nullptr; // not owned
    qint32 m_nextId = 0;
    bool m_pastTopId = false; // every id from "nextID" up has been tried
    qint32 m_lowId = 1; // where the search for free ids below goes on
    QList<qint32> m_freeIds; // handed out first (media.xml)
    mutable QList<qint32> m_usedIds; // every id in the file (cache.xml)
    QSet<qint32> m_usedIdSet; // the same ids, for newId's lookups
    mutable QSet<qint32> m_releasedUsedIds; // released, still to be pruned from m_usedIds
    // Record ids the document carries now (entries of collections excluded), with
    // their count: "nextID" may lie, so newId checks here before handing out.
    QHash<qint32, int> m_liveIds;
    bool m_sdCard = false;
    std::shared_ptr<const BooksDbView> m_booksDb; // set by loadBooksDb only
    QString m_editedText;
    bool m_textEdited = false;
    QStringList m_listing;
    QMap<QString, QList<qint32>> m_collections;
    QMap<qint32, QString> m_bookPaths;
    QStringList m_stageDumps;
    PathKeyedChanges m_pathKeyed;
    QString m_names[ContainerElement + 1]; // elementName's answers for this file
    QString m_recordPrefix;
    bool m_declarePrefix = false; // no element above the records binds m_recordPrefix
    MoveJournal::Reading m_movesRead;
    AfterWrite m_afterWrite;
};
