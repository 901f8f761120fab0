// Two updates and saves in a row on a reader on a real FAT file system: an
// image made by mkfs.vfat and mounted through FUSE by fusefat.

#include "collectionfixture.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "readerdb/collectionupdate.h"
#include "readerdb/xmlsave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>

namespace {

// Runs the program directly, without a shell, and blocks until it ends. True means that it
// finished within 60 seconds, exited normally and returned 0; a program that could not be started
// counts as a failure like any other.
bool run(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    // Error text goes to the same channel as normal output, so the caller can put the tool's own
    // complaint into its skip or fail message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Filled on failure too, since that is when mount() quotes it.
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// Looks for the directory as a whole field of the kernel's mount table. The space on either side
// keeps "/tmp/x/mnt" from matching a line for "/tmp/x/mnt2". A table that cannot be opened counts
// as not mounted.
bool isMounted(const QString &dir)
{
    QFile mounts("/proc/self/mounts");
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(mounts.readAll()).contains(QLatin1Char(' ') + dir + QLatin1Char(' '));
}

// A file that cannot be opened gives an empty array, so a missing file fails the comparison with
// its expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Book paths of the file, each as often as it is recorded.
QStringList recordedPaths(const QByteArray &xml, const ReaderTree &tree)
{
    QDomDocument doc;
    // The stand-alone entry matches no book path, so a damaged file fails the comparison visibly
    // and is not taken for an empty database.
    if (!doc.setContent(xml))
        return {QStringLiteral("<unreadable>")};
    QStringList paths;
    for (const auto &e : elementsNamed(doc, tree.bookElement()))
        paths << e.attribute(QStringLiteral("path"));
    // Sorting makes the comparison independent of the order of the records, while a book recorded
    // twice still makes the list too long.
    paths.sort();
    return paths;
}

// A FAT image made by mkfs.vfat and mounted by fusefat for one test;
// skips the test when the tools or FUSE are missing.
struct FatMount
{
    // Holds both the image and the mount point. Members are destroyed after the destructor's body,
    // so the volume is unmounted before this directory is removed.
    QTemporaryDir work;
    QString dir;
    QString fusermount;
    bool mounted = false;

    // Returns false once it has recorded a skip or a failure, and the test must then return at
    // once. QSKIP and QFAIL hold a return without a value, which a bool function cannot use, so
    // the functions behind them are called directly.
    bool mount()
    {
        // Searched in these directories instead of PATH, because an ordinary user's PATH often
        // lacks the sbin ones.
        const QString mkfs = QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin", "/usr/bin"});
        const QString fusefat = QStandardPaths::findExecutable("fusefat");
        fusermount = QStandardPaths::findExecutable("fusermount");
        if (mkfs.isEmpty() || fusefat.isEmpty() || fusermount.isEmpty()) {
            QTest::qSkip("needs mkfs.vfat (dosfstools), fusefat and fusermount", __FILE__, __LINE__);
            return false;
        }
        if (!QFileInfo("/dev/fuse").isWritable()) {
            QTest::qSkip("FUSE is not available here (/dev/fuse)", __FILE__, __LINE__);
            return false;
        }
        const QString image = work.filePath("card.img");
        dir = work.filePath("mnt");
        QString output;
        // The mount point must exist before fusefat runs. With -C the tool creates the image
        // itself, sized in blocks of 1024 bytes: 16384 of them make 16 MiB. A failure here fails
        // the test, as the tool was found.
        if (!QDir().mkpath(dir) || !run(mkfs, {"-C", image, "16384"}, &output)) {
            QTest::qFail(qPrintable("mkfs.vfat failed: " + output), __FILE__, __LINE__);
            return false;
        }
        // The option asks for write access, which the saves need. A refusal only skips the test: a
        // container can forbid mounting even where /dev/fuse is writable.
        if (!run(fusefat, {"-o", "rw+", image, dir}, &output)) {
            QTest::qSkip(qPrintable("fusefat cannot mount here: " + output.trimmed()), __FILE__, __LINE__);
            return false;
        }
        // Set before the wait below, so that the destructor unmounts even when the wait runs out.
        mounted = true;
        QElapsedTimer wait;
        wait.start();
        // The command can return before the kernel lists the mount, so the table is polled every
        // 50 ms for up to 10 seconds.
        while (!isMounted(dir) && wait.elapsed() < 10000)
            QTest::qWait(50);
        if (!isMounted(dir)) {
            QTest::qFail("the FAT image did not appear mounted", __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    // Unmounting is refused while a file on the volume is open. The tests therefore declare the
    // mount first: whatever they declare after it is destroyed before it.
    ~FatMount()
    {
        if (mounted)
            run(fusermount, {"-u", dir});
    }
};

} // namespace

class TestFatVolume : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }
    void twoUpdatesInARow();
    void reorganisedReader();
};

void TestFatVolume::twoUpdatesInARow()
{
    FatMount fat;
    if (!fat.mount())
        return;
    const QString mount = fat.dir;

    // The reader lives one level down, so that a device search of another
    // test running meanwhile does not take the mount for a reader.
    ReaderTree tree(mount + "/reader", false);
    const QString b = tree.booksRootRelative();
    tree.addBook(b + "/Shelf/old.fb2");
    tree.addBook(b + "/Shelf/new.fb2", "Ivan Petrov", "Fresh");
    tree.addBook(b + "/Poetry/verse.txt");
    tree.addBook(b + "/root.fb2");
    // One record has its file and the other has none. The first update must keep old.fb2, drop
    // gone.fb2 and add the three other books, which makes the four records later looked for in the
    // backup.
    tree.writeDatabase({{b + "/Shelf/old.fb2", 1}, {b + "/gone.fb2", 2}}, 5);

    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    QVERIFY2(
        media.loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error), qPrintable(error));
    ScriptedPrompt prompt;
    RecordingLogSink first;
    QVERIFY(updateCollections(media, first));
    QVERIFY(saveXml(media, prompt));

    // The second update on the same Media, as a window does, with one more book.
    tree.addBook(b + "/Shelf/later.fb2");
    RecordingLogSink second;
    QVERIFY(updateCollections(media, second));
    // The log of the second run alone: the three books added by the first run must be known by
    // now, leaving only later.fb2 as new.
    QCOMPARE(second.all().count("new book"), 1);
    QVERIFY(saveXml(media, prompt));
    // One box for each save, so neither of them raised a warning.
    QCOMPARE(prompt.titles(), QStringList({"OK", "OK"}));

    // In the order sort() gives: it compares case-sensitively, so "Poetry" and "Shelf" come before
    // the lower-case "root.fb2".
    const QStringList expected {b + "/Poetry/verse.txt", b + "/Shelf/later.fb2", b + "/Shelf/new.fb2",
        b + "/Shelf/old.fb2", b + "/root.fb2"};
    const QByteArray written = readAll(tree.databaseFile());
    QCOMPARE(recordedPaths(written, tree), expected);
    QDomDocument doc;
    QVERIFY(doc.setContent(written));
    const QMap<QString, QStringList> colls = collectionsOf(doc, tree);
    QCOMPARE(colls.value("Shelf").size(), 3);
    QCOMPARE(colls.value("Poetry").size(), 1);
    // A book lying directly in the books root has no folder to name its collection and goes here.
    // The leading space is part of the title.
    QCOMPARE(colls.value(" Others PRS"), QStringList({b + "/root.fb2"}));
    // The backup holds the file as it was before the second save; nothing
    // else is left beside them.
    QCOMPARE(recordedPaths(readAll(tree.databaseFile() + ".bak"), tree).size(), 4);
    QCOMPARE(QDir(QFileInfo(tree.databaseFile()).absolutePath()).entryList(QDir::Files),
        QStringList({"media.xml", "media.xml.bak"}));
}

// Books moved, numbered by Enumerate and renamed in letter case on the FAT
// volume itself, and a malformed book added: every record survives with what
// the reader wrote into it, and a second update changes nothing but the stamp.
void TestFatVolume::reorganisedReader()
{
    FatMount fat;
    if (!fat.mount())
        return;
    ReaderTree tree(fat.dir + "/reader", false);
    const QString b = tree.booksRootRelative();
    tree.addBook(b + "/Science_Fiction/dune.fb2", "Frank Herbert", "Dune");
    tree.addBook(b + "/Klassika/b_emma.fb2", "Jane Austen", "Emma");
    tree.addBook(b + "/Klassika/persuasion.fb2", "Jane Austen", "Persuasion");
    // No records yet, so the first update gives the three books their ids, and the test has to
    // read these back afterwards.
    tree.writeDatabase({}, 1);

    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    QVERIFY2(
        media.loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error), qPrintable(error));
    ScriptedPrompt prompt;
    RecordingLogSink first;
    QVERIFY(updateCollections(media, first));
    // What the reader adds once it has opened the books.
    for (auto &e : elementsNamed(media.doc(), tree.bookElement())) {
        // Neither this attribute nor the child below comes from the book files, so finding them
        // later proves that the old record was carried over and not made anew.
        e.setAttribute("page", "412");
        e.appendChild(media.doc().createElement("cache:thumbnail"));
    }
    QVERIFY(saveXml(media, prompt));
    // Keyed by title, because the paths are about to change.
    QMap<QString, QString> idOfTitle;
    for (const auto &e : elementsNamed(media.doc(), tree.bookElement()))
        idOfTitle.insert(e.attribute("title"), e.attribute("id"));

    // Calls rename() itself, so that a change of letter case alone, where both names mean the same
    // file on FAT, reaches the file system as one step. The target folder is made first if needed.
    const auto move = [&](const QString &from, const QString &to) {
        QDir().mkpath(QFileInfo(tree.path(to)).absolutePath());
        return ::rename(QFile::encodeName(tree.path(from)).constData(),
                   QFile::encodeName(tree.path(to)).constData())
            == 0;
    };
    // What the reader keeps beside its database under each book's path.
    const QStringList opened {b + "/Science_Fiction/dune.fb2", b + "/Klassika/b_emma.fb2", b + "/Klassika/persuasion.fb2"};
    QByteArray ext = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cacheExt>\r\n";
    for (const QString &p : opened) {
        // The contents name the old path, so after the move they still tell which book each file
        // belonged to.
        tree.writeFile("database/thumbnail/" + p + "/main_thumbnail.jpg", "cover of " + p.toUtf8());
        tree.writeFile("Digital Editions/Annotations/" + p + ".annot", "notes on " + p.toUtf8());
        ext += "<text path=\"" + p.toUtf8() + "\"><markups/></text>\r\n";
    }
    tree.writeFile("database/cache/cacheExt.xml", ext + "</cacheExt>\r\n");
    QVERIFY(move(b + "/Science_Fiction/dune.fb2", b + "/Klassika/dune.fb2"));
    QVERIFY(move(b + "/Klassika/b_emma.fb2", b + "/Klassika/3-b_emma.fb2"));
    QVERIFY(move(b + "/Klassika/persuasion.fb2", b + "/Klassika/Persuasion.fb2"));
    // The strong and emphasis tags close in the wrong order and "<?>" is no valid markup, so the
    // book is not well-formed XML. The title and author stand before the damage and must still be
    // read.
    tree.writeFile(b + "/Klassika/broken.fb2",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook><description><title-info><author>"
        "<first-name>Ivan</first-name><last-name>Bunin</last-name></author><book-title>Temnye "
        "allei</book-title>"
        "</title-info></description><body><p><strong><emphasis>text</strong></emphasis> (1390<?> - 1443)</p>"
        "</body></FictionBook>\n");

    QVERIFY(media.reload(error));
    RecordingLogSink second;
    UpdatePlan plan;
    QVERIFY(updateCollections(media, second, nullptr, {}, &plan));
    QVERIFY(saveXml(media, prompt));
    // dune went to another folder; the other two changed their names in theirs.
    QCOMPARE(plan.movedCount(), 1);
    QCOMPARE(plan.renamedCount(), 2);
    // A book that was not paired with its record would count as one removed and one added.
    QCOMPARE(plan.removed.size(), 0);
    QCOMPARE(plan.added.size(), 1);
    QCOMPARE(plan.added.first().path, b + "/Klassika/broken.fb2");

    QDomDocument doc;
    QVERIFY(doc.setContent(readAll(tree.databaseFile())));
    const auto byPath = booksByPath(doc, tree);
    const QMap<QString, QString> expected {{b + "/Klassika/dune.fb2", idOfTitle.value("Dune")},
        {b + "/Klassika/3-b_emma.fb2", idOfTitle.value("Emma")},
        {b + "/Klassika/Persuasion.fb2", idOfTitle.value("Persuasion")}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto e = byPath.value(it.key());
        // A path without a record gives a null element; the message then names the missing path.
        QVERIFY2(!e.isNull(), qPrintable(it.key()));
        QCOMPARE(e.attribute("id"), it.value());
        QCOMPARE(e.attribute("page"), QStringLiteral("412"));
        QCOMPARE(e.firstChildElement().tagName(), QStringLiteral("cache:thumbnail"));
    }
    const auto broken = byPath.value(b + "/Klassika/broken.fb2");
    QCOMPARE(broken.attribute("title"), QStringLiteral("Temnye allei"));
    QCOMPARE(broken.attribute("author"), QStringLiteral("Ivan Bunin"));
    // The three books that were there before and broken.fb2.
    QCOMPARE(collectionsOf(doc, tree).value("Klassika").size(), 4);
    // They followed their books; a folder moves whole, not emptied.
    const QStringList now {b + "/Klassika/dune.fb2", b + "/Klassika/3-b_emma.fb2", b + "/Klassika/Persuasion.fb2"};
    const QByteArray extNow = readAll(tree.path("database/cache/cacheExt.xml"));
    // Both lists name the books in the same order, so index i pairs a new path with its old one.
    for (int i = 0; i < now.size(); ++i) {
        QCOMPARE(readAll(tree.path("database/thumbnail/" + now[i] + "/main_thumbnail.jpg")),
            "cover of " + opened[i].toUtf8());
        QCOMPARE(readAll(tree.path("Digital Editions/Annotations/" + now[i] + ".annot")), "notes on " + opened[i].toUtf8());
        QVERIFY(extNow.contains(QByteArray("<text path=\"" + now[i].toUtf8() + "\"><markups/></text>\r\n")));
    }
    // dune was the only book in that folder, so its emptied parent must be gone as well.
    QVERIFY(!QFileInfo::exists(tree.path("database/thumbnail/" + b + "/Science_Fiction")));

    // Once more: nothing to do but the stamp.
    const QByteArray settled = readAll(tree.databaseFile());
    QVERIFY(media.reload(error));
    RecordingLogSink third;
    UpdatePlan again;
    QVERIFY(updateCollections(media, third, nullptr, {}, &again));
    QVERIFY(again.added.isEmpty() && again.moved.isEmpty() && again.removed.isEmpty());
    QVERIFY(again.collectionsMade.isEmpty() && again.collectionsChanged.isEmpty());
    // The stamp differs from save to save, so it is cut out of both sides. The pattern stops at
    // the first ">", so it cannot swallow any records.
    const auto withoutStamp = [](QByteArray xml) {
        return QString::fromUtf8(xml).remove(QRegularExpression("<!-- Created [^>]*-->")).toUtf8();
    };
    QVERIFY(saveXml(media, prompt));
    QCOMPARE(withoutStamp(readAll(tree.databaseFile())), withoutStamp(settled));
}

QTEST_GUILESS_MAIN(TestFatVolume)
#include "tst_fatvolume.moc"
