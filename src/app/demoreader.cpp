/*
 * Makes a set of three sample reader storages in the user's data folder and returns their root
 * paths, reusing a finished set on later calls. prepare() is the entry point: it looks for marker
 * files, and without the main one it wipes the folder and builds everything anew. makeStorage()
 * fills the two storages with XML databases, copying the books before writing the records because
 * these take size and date from the copies; decorate() then adds order and name files, and
 * makePrstStorage() builds the third. The markers come last, so that their presence stands for a
 * completed build.
 */
#include "app/demoreader.h"
#include "app/demoprst.h"

#include "books/getbookinfo.h"
#include "core/orderfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

// The demo's books are compiled into the static app library.
static void initDemoResources()
{
    // Resources in a static library may be dropped by the linker unless they are initialised
    // explicitly, and then the :/demo paths would not open. The macro cannot be used inside a
    // namespace, which is why this function stands outside them.
    Q_INIT_RESOURCE(demo);
}

namespace {

const char *const internalDir = "internal";
const char *const sdDir = "sdcard";
const char *const prstDir = "prs-t";
const char *const doneMarker = ".complete";
// The PRS-T storage came later: a demo made before it gets it on its own.
const char *const prstDoneMarker = ".complete-prs-t";

// The author pointer decides whether a book is recorded: a null keeps it out, whereas an empty
// string would still produce a record. For a book without an author the title, mime and pages are
// not read.
struct DemoBook
{
    const char *resource; // under :/demo/books/
    const char *dir;      // relative to the storage root
    const char *author;   // empty: not in the database (the scan finds it)
    const char *title;
    const char *mime;
    int pages;
};

// A collection as the reader last saw it; `books` index the storage's table.
struct DemoCollection
{
    const char *title;
    // Positions in the book array passed along with the collections, counted from 0 and including
    // unrecorded books. Each must be in range and name a book with an author, or its item would be
    // written with id -1.
    QList<int> books;
};

const DemoBook internalBooks[] = {
    {"lighthouse.fb2", "database/media/books/Fiction", "Mara Ellison", "The Lighthouse Keeper's Letters", "", 12},
    {"clockmaker.fb2.zip", "database/media/books/Fiction", "Tomas Reyes", "The Clockmaker of Vel", "", 9},
    {"river-songs.epub", "database/media/books/Poetry", "Ilse Varga", "River Songs", "application/epub+zip", 4},
    {"northern-roads.lrf", "database/media/books/Travel", "Jon Hale", "Northern Roads", "application/x-sony-bbeb", 3},
    {"notes.txt", "database/media/books/Travel", nullptr, nullptr, nullptr, 0},
    {"handbook.pdf", "database/media/books", "Shelfwise", "Demo Reader Handbook", "application/pdf", 1},
};
// "Old favourites" has no folder any more: the next scan drops it.
const QList<DemoCollection> internalCollections = {
    {"Fiction", {0, 1}}, {"Old favourites", {0, 2}}, {"Poetry", {2}}, {"Travel", {3}}};

const DemoBook sdBooks[] = {
    {"winter.fb2", "Sony Reader/database/media/books/Stories", "Ada Brook", "A Winter Tale in Three Rooms", "", 2},
    {"quiet-garden.epub", "Sony Reader/database/media/books/Stories", "Ada Brook", "The Quiet Garden",
     "application/epub+zip", 2},
    {"wind.fb2", "Sony Reader/database/media/books/Stories", nullptr, nullptr, nullptr, 0},
    {"recipes.rtf", "Sony Reader/database/media/books/Kitchen", "Jon Hale", "Camp Recipes", "application/rtf", 1},
    {"reading-list.txt", "Sony Reader/database/media/books", "Unknown", "reading-list", "text/plain", 1},
};
const QList<DemoCollection> sdCollections = {{"Kitchen", {3}}, {"Stories", {0, 1}}};

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Copies one sample from the resources to its folder under root, making the folder if needed.
// Opening for writing truncates, so a file already there is replaced.
bool copyBook(const QString &root, const DemoBook &b, QString *error)
{
    const QString dir = root + QLatin1Char('/') + QLatin1String(b.dir);
    if (!QDir().mkpath(dir))
        return fail(error, QStringLiteral("cannot create %1").arg(dir));
    const QString target = dir + QLatin1Char('/') + QLatin1String(b.resource);
    QFile source(QStringLiteral(":/demo/books/") + QLatin1String(b.resource));
    QFile out(target);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("missing sample %1").arg(source.fileName()));
    // The byte count catches a short write, and flush() forces buffered data out so that a full
    // disk is noticed here rather than when the file closes.
    if (!out.open(QIODevice::WriteOnly) || out.write(source.readAll()) != source.size() || !out.flush())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    return true;
}

// The database as the reader writes it: media.xml with "indexes" and "records"
// (the library and watchSpecial records first), or cache.xml with its records
// right under the root.
bool writeDatabase(const QString &root, bool sd, const DemoBook *books, int count,
                   const QList<DemoCollection> &collections, QString *error)
{
    // In cache.xml the default namespace is already the cache one, so its elements need no prefix.
    // In media.xml the default belongs to the xdbLite root, and the same elements must be written
    // as cache:text, cache:playlist and cache:item.
    const QString prefix = sd ? QString() : QStringLiteral("cache:");
    const QString file = root + QLatin1Char('/')
        + (sd ? QStringLiteral("Sony Reader/database/cache.xml") : QStringLiteral("database/cache/media.xml"));
    // QSaveFile does not create folders, and copying the books does not make database/cache.
    QDir().mkpath(QFileInfo(file).path());

    // Ids 0 and 1 in media.xml belong to the library and watchSpecial records, so its books start
    // at 2.
    const qint32 firstId = sd ? 500 : 2;
    QList<qint32> ids; // per book, -1 when not recorded
    qint32 next = firstId;
    // Ids are given out before anything is written, because the root's nextID and the playlist
    // items need them. For the internal storage this gives 2, 3, 4, 5, -1, 6, and the collections
    // go on from 7.
    for (int i = 0; i < count; ++i)
        ids.append(books[i].author ? next++ : -1);
    const qint32 firstCollectionId = next;

    // Data goes to a temporary file that takes the final name only on commit(), so giving up early
    // leaves no partial database under that name.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(file, out.errorString()));
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    if (sd) {
        xml.writeStartElement(QStringLiteral("cache"));
        xml.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.kinoma.com/FskCache/1"));
    } else {
        xml.writeStartElement(QStringLiteral("xdbLite"));
        xml.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://xscool.net/xdb/1"));
        xml.writeAttribute(QStringLiteral("xmlns:cache"), QStringLiteral("http://www.kinoma.com/FskCache/1"));
        // The first id left unused: with collections starting at 7 and four of them, 11.
        xml.writeAttribute(QStringLiteral("nextID"), QString::number(firstCollectionId + collections.size()));
        xml.writeEmptyElement(QStringLiteral("indexes"));
        xml.writeStartElement(QStringLiteral("records"));
        // An empty element stays open for attributes until the next element is written, so each
        // writeAttribute() applies to the element just before it.
        xml.writeEmptyElement(QStringLiteral("cache:library"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
        xml.writeEmptyElement(QStringLiteral("cache:watchSpecial"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
    }
    for (int i = 0; i < count; ++i) {
        const DemoBook &b = books[i];
        if (!b.author)
            continue;
        // Relative to the storage root, and used twice: as the recorded path and, with root in
        // front, to find the copied file whose date and size are recorded.
        const QString rel = QLatin1String(b.dir) + QLatin1Char('/') + QLatin1String(b.resource);
        const QFileInfo info(root + QLatin1Char('/') + rel);
        xml.writeEmptyElement(prefix + QStringLiteral("text"));
        xml.writeAttribute(QStringLiteral("author"), QString::fromUtf8(b.author));
        xml.writeAttribute(QStringLiteral("date"), formatBookDate(info.lastModified()));
        xml.writeAttribute(QStringLiteral("id"), QString::number(ids.at(i)));
        xml.writeAttribute(QStringLiteral("mime"), QLatin1String(b.mime));
        xml.writeAttribute(QStringLiteral("page"), QString::number(b.pages));
        xml.writeAttribute(QStringLiteral("path"), rel);
        xml.writeAttribute(QStringLiteral("size"), QString::number(info.size()));
        xml.writeAttribute(QStringLiteral("sourceid"), sd ? QStringLiteral("500") : QStringLiteral("1"));
        if (!sd)
            xml.writeAttribute(QStringLiteral("status"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("title"), QString::fromUtf8(b.title));
    }
    qint32 collectionId = firstCollectionId;
    for (const DemoCollection &c : collections) {
        xml.writeStartElement(prefix + QStringLiteral("playlist"));
        xml.writeAttribute(QStringLiteral("title"), QString::fromUtf8(c.title));
        xml.writeAttribute(QStringLiteral("sourceid"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(collectionId++));
        for (int book : c.books) {
            xml.writeEmptyElement(prefix + QStringLiteral("item"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(ids.at(book)));
        }
        xml.writeEndElement();
    }
    // Closes the elements still open as well: records and xdbLite for the internal storage, cache
    // for the card.
    xml.writeEndDocument();
    // The writer keeps going after a failed write and only remembers the error, so it is asked
    // once here, before commit() puts the file in place.
    if (xml.hasError() || !out.commit())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(file, out.errorString()));
    return true;
}

bool makeStorage(const QString &root, bool sd, const DemoBook *books, int count,
                 const QList<DemoCollection> &collections, QString *error)
{
    for (int i = 0; i < count; ++i) {
        if (!copyBook(root, books[i], error))
            return false;
    }
    return writeDatabase(root, sd, books, count, collections, error);
}

// Folders that show the order and name files and an empty collection.
bool decorate(const QString &internal, const QString &sd, QString *error)
{
    const QString fiction = internal + QStringLiteral("/database/media/books/Fiction");
    const QString travel = internal + QStringLiteral("/database/media/books/Travel");
    const QString shelf = internal + QStringLiteral("/database/media/books/Empty_Shelf");
    const QString stories = sd + QStringLiteral("/Sony Reader/database/media/books/Stories");
    QString why;
    // Only the empty shelf needs creating; the other three folders exist once their books are
    // copied, so this must run after makeStorage(). The chain stops at the first failure, which
    // keeps a later step from overwriting its reason in why.
    const bool ok = QDir().mkpath(shelf)
        && OrderFile::writeOrder(fiction, {QStringLiteral("clockmaker.fb2.zip"), QStringLiteral("lighthouse.fb2")}, &why)
        && OrderFile::writeName(travel, QStringLiteral("Travel notes"), &why)
        && OrderFile::writeOrder(stories, {QStringLiteral("wind.fb2"), QStringLiteral("winter.fb2")}, &why);
    return ok || fail(error, QStringLiteral("cannot write the order files: %1").arg(why));
}

} // namespace

namespace DemoReader {

// Works out the path without creating anything. It is empty when the platform offers no writable
// data location, which a caller has to test before using it. Qt derives the location from the
// application's name, so a name set later would give another folder.
QString location()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/demo-reader");
}

// Returns the roots in a fixed order, internal memory, card, PRS-T, or an empty list on failure.
QStringList prepare(QString *error)
{
    const QString base = location();
    if (base.isEmpty()) {
        fail(error, QStringLiteral("there is no data location for this user"));
        return {};
    }
    const QStringList roots = {base + QLatin1Char('/') + QLatin1String(internalDir),
                               base + QLatin1Char('/') + QLatin1String(sdDir),
                               base + QLatin1Char('/') + QLatin1String(prstDir)};
    const QString prstMarker = base + QLatin1Char('/') + QLatin1String(prstDoneMarker);
    initDemoResources();
    // With both markers present the storages are returned untouched, so changes made to them since
    // are kept. With only the main marker, just the PRS-T storage is built. Without the main
    // marker all is rebuilt, whether or not the other one exists.
    if (QFileInfo::exists(base + QLatin1Char('/') + QLatin1String(doneMarker))) {
        if (QFileInfo::exists(prstMarker))
            return roots;
        // Clears what an interrupted attempt may have left, so that the storage is built in an
        // empty folder.
        QDir(roots.at(2)).removeRecursively();
        QFile marker(prstMarker);
        // The marker is opened only after the storage is complete. Opening it for writing creates
        // the file, and its existence is all that is checked, so nothing is written into it.
        if (!makePrstStorage(roots.at(2), error) || !marker.open(QIODevice::WriteOnly))
            return {};
        return roots;
    }

    // A half-made demo (the program stopped while making it) is made anew.
    QDir(base).removeRecursively();
    const bool made = QDir().mkpath(base)
        && makeStorage(roots.at(0), false, internalBooks, int(std::size(internalBooks)), internalCollections, error)
        && makeStorage(roots.at(1), true, sdBooks, int(std::size(sdBooks)), sdCollections, error)
        && decorate(roots.at(0), roots.at(1), error) && makePrstStorage(roots.at(2), error);
    if (!made) {
        // Creating the base folder sets no message of its own, so one is supplied here; a reason
        // given by a later step is kept.
        if (error && error->isEmpty())
            *error = QStringLiteral("cannot create %1").arg(base);
        return {};
    }
    QFile marker(base + QLatin1Char('/') + QLatin1String(doneMarker));
    QFile prst(prstMarker);
    // The main marker is created first. If the run ends between the two, the next call finds the
    // main one alone and rebuilds just the PRS-T storage.
    if (!marker.open(QIODevice::WriteOnly) || !prst.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(marker.fileName(), marker.errorString());
        return {};
    }
    return roots;
}

} // namespace DemoReader
