// The scan of the collection update on damaged and hostile storages: it
// stops before changing anything when a directory cannot be read, and never
// hangs, loops or records what the reader cannot have.

#include "collectionfixture.h"
#include "fifotrap.h"
#include "processes.h"
#include "recordinglogsink.h"

#include "core/workfiles.h"
#include "platform/dirlist.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/xmltext.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <cstdio>

namespace {

int countBooks(const Media &media, const ReaderTree &tree)
{
    return elementsNamed(media.doc(), tree.bookElement()).size();
}

// A storage of ten known books in two shelves plus one new book, the
// database also holding a collection, a picture and a book's page count.
void makeShelves(Storage &s)
{
    const QString b = s.tree.booksRootRelative();
    QList<ReaderTree::Record> records;
    for (int i = 0; i < 5; ++i) {
        s.tree.addBook(QStringLiteral("%1/A/a%2.fb2").arg(b).arg(i));
        s.tree.addBook(QStringLiteral("%1/B/b%2.fb2").arg(b).arg(i));
        records.append({QStringLiteral("%1/A/a%2.fb2").arg(b).arg(i), 10 + i});
        records.append({QStringLiteral("%1/B/b%2.fb2").arg(b).arg(i), 20 + i});
    }
    records.first().extra.insert("page", "321");
    s.tree.addBook(b + "/B/new.fb2");
    s.tree.writeFile("pic.jpg", "x");
    const QString extra = QStringLiteral("<%1 title=\"A\" sourceid=\"0\" id=\"40\"><%2 id=\"10\"/></%1>\n"
                                         "<%3 path=\"pic.jpg\" id=\"41\"/>\n")
                              .arg(s.tree.collectionElement(), s.tree.entryElement(),
                                  s.tree.sdCard() ? "image" : "cache:image");
    s.tree.writeDatabase(records, 100, extra);
}

} // namespace

class TestCollectionScan : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }

    void unreadableDirectoryChangesNothing_data();
    void unreadableDirectoryChangesNothing();
    void hostileEntries_data();
    void hostileEntries();
    void nonRegularIndexFiles();
    void deepChainIsCapped();
    void booksRootSettingChangedSinceLoad_data();
    void booksRootSettingChangedSinceLoad();
    void workFilesAreNoBooks();
};

void TestCollectionScan::unreadableDirectoryChangesNothing_data()
{
    QTest::addColumn<QString>("failing"); // relative to the books root; "/" = the storage root
    QTest::addColumn<QString>("damage"); // done to the real tree: "", "remove" or "file"
    QTest::addColumn<QString>("reason");

    QTest::newRow("shelf without permission") << "A"
                                              << ""
                                              << "Permission denied";
    QTest::newRow("i/o error on the storage root") << "/"
                                                   << ""
                                                   << "Input/output error";
    QTest::newRow("i/o error on the books root") << "."
                                                 << ""
                                                 << "Input/output error";
    QTest::newRow("books root missing") << "."
                                        << "remove"
                                        << "was not found";
    QTest::newRow("books root is a plain file") << "."
                                                << "file"
                                                << "was not found";
}

void TestCollectionScan::unreadableDirectoryChangesNothing()
{
    QFETCH(QString, failing);
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    Storage s(false);
    makeShelves(s);
    const QString books = s.tree.booksRoot();
    QVERIFY(s.load());
    const QString before = XmlText::toText(s.media->doc());
    if (damage == "remove") {
        QVERIFY(QDir(books).removeRecursively());
    } else if (damage == "file") {
        QVERIFY(QDir(books).removeRecursively());
        s.tree.writeFile(s.tree.booksRootRelative(), "not a directory");
    }

    const QString failingPath
        = failing == "/" ? s.tree.root() : (failing == "." ? books : books + "/" + failing);
    // Root cannot make chmod 000 refuse a listing: the failure comes through
    // the listing's interface, with the system's words for it.
    CollectionUpdate::Lister lister = [&](const QString &dir) {
        if (damage.isEmpty() && QDir::cleanPath(dir) == failingPath) {
            DirListing l;
            l.status = DirListing::Failed;
            l.error = reason;
            return l;
        }
        return Platform::readDirectory(dir);
    };
    RecordingLogSink log;
    QString error;
    QVERIFY(!updateCollections(*s.media, log, &error, lister));
    QVERIFY2(error.contains(failingPath) && error.contains(reason), qPrintable(error));
    QVERIFY2(log.all().contains(failingPath) && log.all().contains(reason), qPrintable(log.all()));
    // Nothing removed, nothing added: the document is the file's again.
    QVERIFY(log.text.filter("/A/a").isEmpty());
    QCOMPARE(XmlText::toText(s.media->doc()), before);
    QCOMPARE(countBooks(*s.media, s.tree), 10);
}

// The books root setting changed after the database was loaded (typed in the
// dialog, imported): the update goes by the setting as it is now, for the
// check and for the collection names alike.
void TestCollectionScan::booksRootSettingChangedSinceLoad_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("shelves"); // collections expected; empty: the update stops
    QTest::newRow("a folder that is not there") << "database/media/bookz" << QStringList();
    QTest::newRow("another folder, with a trailing slash") << "/Other/" << QStringList {"Shelf"};
}

void TestCollectionScan::booksRootSettingChangedSinceLoad()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, shelves);
    Storage s(false);
    s.tree.addBook("Other/Shelf/o.fb2");
    // A sibling whose name begins with the root's is not under it.
    s.tree.addBook("Other2/Elsewhere/e.fb2");
    makeShelves(s);
    QVERIFY(s.load());
    const QString before = XmlText::toText(s.media->doc());
    settings().root_prs = setting;

    RecordingLogSink log;
    QString error;
    const bool updated = updateCollections(*s.media, log, &error);
    if (shelves.isEmpty()) {
        QVERIFY(!updated);
        const QString missing = s.tree.root() + "/database/media/bookz";
        QCOMPARE(error,
            QStringLiteral("The books root directory %1 was not found. It comes from the setting \"eBook reader "
                           "root directory\" (database/media/bookz). Create the directory or choose another in "
                           "Configuration > Configure... > Collections.")
                .arg(missing));
        QVERIFY2(log.all().contains(missing), qPrintable(log.all()));
        QCOMPARE(XmlText::toText(s.media->doc()), before);
        return;
    }
    QVERIFY2(updated, qPrintable(error));
    QStringList titles;
    for (const XmlElement &c : elementsNamed(s.media->doc(), s.tree.collectionElement()))
        titles << c.attribute("title").trimmed();
    titles.sort();
    // The old books root's shelves are no collections now; no "others" either
    // when every book outside a shelf is outside the books root.
    QCOMPARE(titles.filter("Shelf"), shelves);
    QVERIFY2(titles.filter(QRegularExpression("^(A|B|Elsewhere)$")).isEmpty(), qPrintable(titles.join(", ")));
}

// A conversion or copy into the reader works in a hidden file that keeps the
// book's suffix. Such files are never recorded, not even a live run's; a
// killed run's is removed as the scan meets it.
void TestCollectionScan::workFilesAreNoBooks()
{
    Storage s(false);
    const QString shelf = s.tree.booksRootRelative() + "/A/";
    const QString host = WorkFiles::hostTag();
    const QString dead = QString::number(endedProcessId());
    const QString killed = shelf + QStringLiteral(".shelfwise-%1-%2-0.fb2").arg(host, dead);
    const QString live
        = shelf + QStringLiteral(".shelfwise-%1-%2-1.fb2").arg(host).arg(QCoreApplication::applicationPid());
    const QString foreign = shelf + QStringLiteral(".shelfwise-elsewhere-%1-0.fb2").arg(dead);
    for (const QString &path : {killed, live, foreign})
        s.tree.addBook(path);
    makeShelves(s);
    QVERIFY(s.load());
    RecordingLogSink log;
    QString error;
    QVERIFY2(updateCollections(*s.media, log, &error), qPrintable(error));
    QStringList recorded;
    for (const XmlElement &e : elementsNamed(s.media->doc(), s.tree.bookElement()))
        recorded << e.attribute("path");
    QCOMPARE(recorded.filter("shelfwise-"), QStringList());
    QCOMPARE(countBooks(*s.media, s.tree), 11);
    const QDir root(s.tree.root());
    QVERIFY(!root.exists(killed));
    QVERIFY(root.exists(live));
    QVERIFY(root.exists(foreign));
    QVERIFY2(log.all().contains(root.filePath(killed)), qPrintable(log.all()));
}

void TestCollectionScan::hostileEntries_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("books"); // after the update, relative to the books root
    QTest::addColumn<QStringList>("pictures"); // picture records after the update
    QTest::addColumn<QString>("logged"); // a line the user sees ("%1" the books root), "" for none

    const QStringList kept {"Keep/kept.fb2"};
    QTest::newRow("desktop trash") << "trash" << QStringList {".Trashy/not-trash.fb2", "Keep/kept.fb2"}
                                   << QStringList {"pic.jpg"} << QString();
    QTest::newRow("file link out of the storage")
        << "link" << QStringList {"Keep/inside.fb2", "Keep/kept.fb2"} << QStringList {"pic.jpg"}
        << "    link out of the storage, left out - %1/Keep/passwd.fb2";
    QTest::newRow("file name not valid utf-8")
        << "utf8" << kept << QStringList {"pic.jpg"}
        << "    name is not valid UTF-8, left out - %1/Keep/bad\\xFF.fb2";
    QTest::newRow("directory name not valid utf-8")
        << "utf8dir" << kept << QStringList {"pic.jpg"}
        << "    name is not valid UTF-8, left out - %1/Keep/\\xC3(";
    QTest::newRow("file name with a control character")
        << "control" << kept << QStringList {"pic.jpg"}
        << "    name holds a character XML does not allow, left out - %1/Keep/bell\\x01.fb2";
    QTest::newRow("directory name with a control character")
        << "controldir" << kept << QStringList {"pic.jpg"}
        << "    name holds a character XML does not allow, left out - %1/Keep/In\\x1F";
    QTest::newRow("picture path out of the storage")
        << "picture" << kept << QStringList {"pic.jpg"} << "    removed file   - ../../../../etc/passwd";
}

void TestCollectionScan::hostileEntries()
{
    QFETCH(QString, shape);
    QFETCH(QStringList, books);
    QFETCH(QStringList, pictures);
    QFETCH(QString, logged);
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    const QString booksRoot = s.tree.booksRoot();
    s.tree.addBook(b + "/Keep/kept.fb2");
    s.tree.writeFile("pic.jpg", "x");
    QString extra = "<cache:image path=\"pic.jpg\" id=\"41\"/>\n";
    QTemporaryDir outside;
    const QByteArray keep = QFile::encodeName(booksRoot + "/Keep/");
    // QTemporaryDir cannot name these entries to remove them: they get a
    // valid name back at the end.
    QByteArray badName, goodName;
    const auto restore = qScopeGuard([&] {
        if (!badName.isEmpty())
            ::rename(badName.constData(), goodName.constData());
    });
    if (shape == "trash") {
        // Deleted from the reader in a desktop file manager, and still in
        // the database from before.
        s.tree.addBook(".Trash-1000/files/deleted.fb2");
        s.tree.addBook(".Trash/1000/files/old.fb2");
        s.tree.addBook(b + "/.Trash-0/files/deep.fb2");
        s.tree.addBook(b + "/.Trashy/not-trash.fb2");
    } else if (shape == "link") {
        ReaderTree(outside.path(), false).addBook("secret.fb2");
        QVERIFY(QFile::link(outside.path() + "/secret.fb2", booksRoot + "/Keep/passwd.fb2"));
        QVERIFY(QFile::link(booksRoot + "/Keep/kept.fb2", booksRoot + "/Keep/inside.fb2"));
    } else if (shape == "utf8") {
        QVERIFY(QFile::copy(booksRoot + "/Keep/kept.fb2", booksRoot + "/Keep/tmp.fb2"));
        goodName = keep + "tmp.fb2";
        badName = keep + "bad\xFF.fb2";
        QCOMPARE(::rename(goodName.constData(), badName.constData()), 0);
    } else if (shape == "utf8dir") {
        s.tree.addBook(b + "/Keep/tmp/inner.fb2");
        goodName = keep + "tmp";
        badName = keep + "\xC3(";
        QCOMPARE(::rename(goodName.constData(), badName.constData()), 0);
    } else if (shape == "control") {
        s.tree.addBook(b + QStringLiteral("/Keep/bell\x01.fb2"));
    } else if (shape == "controldir") {
        s.tree.addBook(b + QStringLiteral("/Keep/In\x1f/inner.fb2"));
    } else if (shape == "picture") {
        extra += "<cache:image path=\"../../../../etc/passwd\" id=\"42\"/>\n";
    }
    s.tree.writeDatabase({{b + "/Keep/kept.fb2", 1}, {".Trash-1000/files/deleted.fb2", 2}}, 100, extra);
    QVERIFY(s.load());

    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    QStringList found;
    for (const QString &path : booksByPath(s.media->doc(), s.tree).keys())
        found.append(path.startsWith(b + "/") ? path.mid(b.size() + 1) : path);
    QCOMPARE(found, books);
    QStringList pictureRecords;
    for (const auto &e : elementsNamed(s.media->doc(), "cache:image"))
        pictureRecords.append(e.attribute("path"));
    QCOMPARE(pictureRecords, pictures);
    if (logged.contains("%1"))
        logged = logged.arg(booksRoot);
    if (logged.contains("%2"))
        logged = logged.arg(s.tree.root());
    if (!logged.isEmpty())
        QVERIFY2(log.text.contains(logged + "\n"), qPrintable(log.text.join("")));
}

// A FIFO named like an order or name file blocked the scan in open() for
// ever; so did /dev/zero behind a link, reading without end. A name file
// linked to a file elsewhere gave that file's first line as the title.
void TestCollectionScan::nonRegularIndexFiles()
{
    Storage s(false);
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("root:x:0:0\n");
    secret.close();
    const QString b = s.tree.booksRootRelative();
    const QString shelf = s.tree.booksRoot() + "/Shelf";
    s.tree.addBook(b + "/Shelf/a.fb2");
    s.tree.addBook(b + "/Shelf/b.fb2");
    s.tree.addBook(b + "/Other/c.fb2");
    s.tree.writeDatabase({}, 1);
    FifoTrap order(shelf + "/index.order");
    FifoTrap name(shelf + "/index.name");
    QVERIFY(order.created() && name.created());
    QVERIFY(QFile::link("/dev/zero", s.tree.booksRoot() + "/Other/index.order"));
    QVERIFY(QFile::link(secret.fileName(), s.tree.booksRoot() + "/Other/index.name"));
    QVERIFY(s.load());

    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    QVERIFY(!order.sprung());
    QVERIFY(!name.sprung());
    QCOMPARE(log.text.filter("is not a regular file; ignored").size(), 2);
    QVERIFY(log.text.contains("    " + shelf + "/index.name is not a regular file; ignored\n"));
    QVERIFY(log.text.contains("    " + s.tree.booksRoot() + "/Other/index.order is a symbolic link; ignored\n"));
    QVERIFY(log.text.contains("    " + s.tree.booksRoot() + "/Other/index.name is a symbolic link; ignored\n"));
    // Ignored: plain name order, the directory's own name.
    const auto collections = collectionsOf(s.media->doc(), s.tree);
    QCOMPARE(collections.value("Shelf"), QStringList({b + "/Shelf/a.fb2", b + "/Shelf/b.fb2"}));
    QCOMPARE(collections.value("Other"), QStringList({b + "/Other/c.fb2"}));
    QVERIFY(!collections.contains("root:x:0:0"));
}

// A chain of directories deeper than any reader's: the scan stops at the
// cap, says where, and keeps the records it did not go and look at.
void TestCollectionScan::deepChainIsCapped()
{
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    QString chain = b;
    QString deepest, firstLeftOut;
    // The storage root is level 0, the books root level 3.
    for (int level = 4; level <= 300; ++level) {
        chain += "/d";
        if (level == 10)
            s.tree.addBook(chain + "/shallow.fb2");
        if (level == 257)
            firstLeftOut = chain;
        if (level == 280)
            deepest = chain;
    }
    QVERIFY(QDir().mkpath(s.tree.path(chain)));
    s.tree.addBook(deepest + "/known.fb2");
    s.tree.addBook(deepest + "/unseen.fb2");
    s.tree.writeDatabase({{deepest + "/known.fb2", 1}, {deepest + "/gone.fb2", 2}}, 10);
    QVERIFY(s.load());

    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    const QStringList capped = log.text.filter("nested deeper than 256 directories");
    QCOMPARE(capped.size(), 1);
    QVERIFY2(capped.first().endsWith(" - " + s.tree.path(firstLeftOut) + "\n"), qPrintable(capped.first()));
    QStringList paths = booksByPath(s.media->doc(), s.tree).keys();
    QCOMPARE(paths.size(), 3);
    QVERIFY(paths.contains(deepest + "/known.fb2"));
    QVERIFY(paths.contains(deepest + "/gone.fb2"));
    QVERIFY(paths.filter("shallow.fb2").size() == 1);
}

QTEST_GUILESS_MAIN(TestCollectionScan)
#include "tst_collectionscan.moc"
