// The demo reader: made once in the user's data location, laid out so that
// the device search finds both storages and their databases load and agree
// with the files on them.

#include "app/demoreader.h"
#include "app/demorebuild.h"
#include "readerdb/history/readerstate.h"

#include "readerdb/devicefinder.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/media.h"
#include "recordinglogsink.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

// Has DemoReader make its three storages in a test location, then loads their databases and
// compares them with the files on disk. The tests share that directory and run in the order
// declared: initTestCase empties it, the first test creates the demo, and the later ones change it
// and call prepare again. So unfinishedDemoIsMadeAgain finds the mine.txt that madeOnlyOnce left
// behind, and the rebuild, which replaces the databases, comes last.
class TestDemoReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bothStoragesLoadAndMatchTheirFiles();
    void madeOnlyOnce();
    void unfinishedDemoIsMadeAgain();
    void rebuiltAsTheReaderWould();
};

void TestDemoReader::initTestCase()
{
    // Test mode and the application name both shape AppDataLocation, so they are set before
    // location() is asked for the directory. In the other order the recursive removal could reach
    // the user's own demo.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("shelfwise-demotest"));
    QDir(DemoReader::location()).removeRecursively();
}

void TestDemoReader::bothStoragesLoadAndMatchTheirFiles()
{
    QString error;
    const QStringList roots = DemoReader::prepare(&error);
    // The order of the roots is fixed, and the tests here use them by index: 0 is the internal
    // memory, 1 the SD card, 2 the PRS-T storage.
    QVERIFY2(roots.size() == 3, qPrintable(error));
    QVERIFY(roots.at(0).startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));

    const QList<DeviceCandidate> found = DeviceFinder::candidates(roots);
    QCOMPARE(found.size(), 3);
    QVERIFY(!found.at(0).isSd);
    QVERIFY(found.at(1).isSd);
    QVERIFY(found.at(2).isPrst && !found.at(2).isSd);

    // Sums the books of the internal memory and the SD card only, as the loop skips the PRS-T
    // storage. The total is checked after the loop.
    int booksInDatabases = 0;
    for (const DeviceCandidate &c : found) {
        if (c.isPrst)
            continue; // below
        const QString bookRoot = DeviceFinder::rootPath(
            c.drive, c.isSd ? QStringLiteral("Sony Reader/database/media/books") : QStringLiteral("database/media/books"));
        QVERIFY2(QFileInfo(bookRoot).isDir(), qPrintable(bookRoot));
        // Declared before media, which is built on both, so that they are destroyed after it.
        BookInfoCache cache;
        QList<BookInfo> records;
        Media media(cache, records);
        QVERIFY2(DeviceFinder::loadDatabase(media, c, bookRoot, error), qPrintable(error));
        QVERIFY(!cache.isEmpty());

        // Every record names an existing file of the recorded size.
        QSet<QString> bookIds;
        for (const auto &book : media.elements(Media::BookElement)) {
            // The path attribute counts from the drive, not from the book root, so the drive alone
            // is put in front of it.
            const QFileInfo file(c.drive + QLatin1Char('/') + book.attribute(QStringLiteral("path")));
            QVERIFY2(file.isFile(), qPrintable(file.filePath()));
            QCOMPARE(book.attribute(QStringLiteral("size")), QString::number(file.size()));
            bookIds.insert(book.attribute(QStringLiteral("id")));
            ++booksInDatabases;
        }
        // Every collection entry names a book of the same file.
        const auto entries = media.elements(Media::EntryElement);
        // Without this the loop below would pass on a database that has no collection entries at
        // all.
        QVERIFY(!entries.isEmpty());
        for (const auto &entry : entries)
            QVERIFY2(bookIds.contains(entry.attribute(QStringLiteral("id"))), qPrintable(entry.attribute(QStringLiteral("id"))));
        // A new id never collides with what is there.
        QVERIFY(!bookIds.contains(QString::number(media.newId())));
        // The two databases differ in layout. In the internal memory the books sit in a records
        // element below the root, and the tags carry the cache: prefix declared on the root. On
        // the SD card the root itself is the container, and the same namespace is its default one,
        // without a prefix.
        if (!c.isSd) {
            const auto records = media.container();
            QCOMPARE(records.tagName(), QStringLiteral("records"));
            QCOMPARE(records.firstChildElement().tagName(), QStringLiteral("cache:library"));
            QCOMPARE(records.firstChildElement().attribute(QStringLiteral("id")), QStringLiteral("0"));
            QCOMPARE(records.firstChildElement().nextSiblingElement().tagName(), QStringLiteral("cache:watchSpecial"));
            QCOMPARE(media.root().attribute(QStringLiteral("xmlns:cache")), QStringLiteral("http://www.kinoma.com/FskCache/1"));
            QVERIFY(!media.root().firstChildElement(QStringLiteral("indexes")).isNull());
        } else {
            QCOMPARE(media.container(), media.root());
            QCOMPARE(media.root().attribute(QStringLiteral("xmlns")), QStringLiteral("http://www.kinoma.com/FskCache/1"));
        }
    }
    QCOMPARE(booksInDatabases, 9);

    // The PRS-T storage: one book moved since the reader saw it, two new
    // ones, one it cannot open, and a collection without its folder.
    const DeviceCandidate &prst = found.at(2);
    const QString prstRoot = DeviceFinder::rootPath(prst.drive, QStringLiteral("Sony_Reader/media/books"));
    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QVERIFY2(DeviceFinder::loadDatabase(media, prst, prstRoot, error), qPrintable(error));
    // Only two books are in the database at this point; the two that the plan adds exist just as
    // files.
    QCOMPARE(records.size(), 2);
    RecordingLogSink log;
    UpdatePlan plan;
    // The plan receives what the update decides, and the checks below read it. The book that
    // cannot be opened does not make the update fail: it returns true, and the reason goes to the
    // log.
    QVERIFY2(updateCollections(media, log, &error, {}, &plan), qPrintable(error));
    QCOMPARE(plan.moved.size(), 1);
    QCOMPARE(plan.moved.at(0).to, QStringLiteral("Sony_Reader/media/books/Poetry/river-songs.epub"));
    QCOMPARE(plan.added.size(), 2);
    QCOMPARE(plan.collectionsRemoved.size(), 1);
    QCOMPARE(plan.collectionsRemoved.at(0).title, QStringLiteral("Verse"));
    QVERIFY(log.screen.contains(QStringLiteral("not a book for this reader")));

    // Every book type the program knows is on the demo reader.
    QSet<QString> suffixes;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        // Keeps at most the last two parts of the suffix, so that zipped books count as their own
        // type. For "vol.1.fb2.zip" the complete suffix is "1.fb2.zip", which is cut to "fb2.zip".
        // A name like "a.b.epub" gives "b.epub", so each single suffix needs a file with no other
        // dot in its name.
        while (it.hasNext())
            suffixes.insert(QFileInfo(it.next()).completeSuffix().section(QLatin1Char('.'), -2));
    }
    for (const char *s : {"fb2", "fb2.zip", "epub", "lrf", "pdf", "txt", "rtf"})
        QVERIFY2(suffixes.contains(QLatin1String(s)), s);
}

void TestDemoReader::madeOnlyOnce()
{
    QString error;
    const QStringList roots = DemoReader::prepare(&error);
    QCOMPARE(roots.size(), 3);
    // A change the user made survives the next start.
    const QString note = roots.at(0) + QStringLiteral("/database/media/books/mine.txt");
    // An empty file will do, since only its existence is checked. It stays on disk for the next
    // test.
    QFile f(note);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(DemoReader::prepare(&error), roots);
    QVERIFY(QFileInfo::exists(note));
}

void TestDemoReader::unfinishedDemoIsMadeAgain()
{
    QString error;
    QStringList roots = DemoReader::prepare(&error);
    // The .complete file marks a finished demo. With it gone, prepare makes the storages again
    // from nothing: the deleted cache.xml comes back, and mine.txt, left by madeOnlyOnce, is gone.
    QFile::remove(DemoReader::location() + QStringLiteral("/.complete"));
    QFile::remove(roots.at(1) + QStringLiteral("/Sony Reader/database/cache.xml"));
    roots = DemoReader::prepare(&error);
    QCOMPARE(roots.size(), 3);
    QVERIFY(QFileInfo::exists(roots.at(1) + QStringLiteral("/Sony Reader/database/cache.xml")));
    QVERIFY(!QFileInfo::exists(roots.at(0) + QStringLiteral("/database/media/books/mine.txt")));

    // A demo made before it had a PRS-T storage gets one, and keeps the rest.
    QFile::remove(DemoReader::location() + QStringLiteral("/.complete-prs-t"));
    // The PRS-T storage has a marker of its own. Here .complete stays in place, so prepare makes
    // only this storage and leaves the other two alone.
    QDir(roots.at(2)).removeRecursively();
    // Written again because the remake above removed it; if it is still there at the end, the
    // internal memory was not made anew.
    QFile mine(roots.at(0) + QStringLiteral("/database/media/books/mine.txt"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    QCOMPARE(DemoReader::prepare(&error), roots);
    QVERIFY(QFileInfo::exists(roots.at(2) + QStringLiteral("/Sony_Reader/database/books.db")));
    QVERIFY(QFileInfo::exists(mine.fileName()));
}

// The same books under new ids, with no reader state and no collections.
void TestDemoReader::rebuiltAsTheReaderWould()
{
    QString error;
    const QStringList roots = DemoReader::prepare(&error);
    QCOMPARE(roots.size(), 3);
    // Opens the storage found under one root. If the search gives several candidates the last one
    // is used, and the reason for a failure is dropped, so callers learn only whether the load
    // worked.
    const auto load = [&](const QString &root, Media &media) {
        DeviceCandidate c;
        for (const DeviceCandidate &found : DeviceFinder::candidates({root}, false))
            c = found;
        QString why;
        return DeviceFinder::loadDatabase(media, c, DeviceFinder::rootPath(c.drive, DeviceFinder::bookRootSetting(c)), why);
    };
    QMap<QString, QString> idsBefore; // path -> id, internal memory and PRS-T
    for (const QString &root : {roots.at(0), roots.at(2)}) {
        BookInfoCache cache;
        QList<BookInfo> records;
        Media media(cache, records);
        QVERIFY(load(root, media));
        for (const XmlElement &b : media.elements(Media::BookElement))
            idsBefore.insert(root + b.attribute(QStringLiteral("path")), b.attribute(QStringLiteral("id")));
    }
    ReaderState::PrstRows rows;
    // Read before the rebuild to show that there is reader state to lose; otherwise the empty
    // result at the end would prove nothing.
    QVERIFY(ReaderState::prstRows(roots.at(2) + QStringLiteral("/Sony_Reader/database/books.db"), rows, error));
    QVERIFY(!rows.isEmpty());

    QVERIFY2(DemoReader::rebuildDatabases(roots, &error), qPrintable(error));
    // Built after the rebuild, so that it reads the new database.
    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QVERIFY(load(roots.at(0), media));
    const QList<XmlElement> books = media.elements(Media::BookElement);
    QVERIFY(!books.isEmpty());
    for (const XmlElement &b : books) {
        // Root and path are joined without a slash, the same way as when the map was filled, so
        // the keys match.
        const QString key = roots.at(0) + b.attribute(QStringLiteral("path"));
        QVERIFY2(idsBefore.contains(key), qPrintable(key));
        // The path must be known from before, but under another id; an unchanged id would mean
        // that the old record was kept.
        QVERIFY(idsBefore.value(key) != b.attribute(QStringLiteral("id")));
        QVERIFY(!ReaderState::hasState(b));
    }
    QVERIFY(media.elements(Media::CollectionElement).isEmpty());
    // rows still holds the state read before the rebuild, so the last check also needs prstRows to
    // drop what it was given.
    QVERIFY(ReaderState::prstRows(roots.at(2) + QStringLiteral("/Sony_Reader/database/books.db"), rows, error));
    QVERIFY(rows.isEmpty());
}

QTEST_GUILESS_MAIN(TestDemoReader)
#include "tst_demoreader.moc"
