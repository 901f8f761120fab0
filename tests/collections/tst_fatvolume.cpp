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
#include <QStandardPaths>
#include <QtTest>

namespace {

bool run(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

bool isMounted(const QString &dir)
{
    QFile mounts("/proc/self/mounts");
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(mounts.readAll()).contains(QLatin1Char(' ') + dir + QLatin1Char(' '));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Book paths of the file, each as often as it is recorded.
QStringList recordedPaths(const QByteArray &xml, const ReaderTree &tree)
{
    QDomDocument doc;
    if (!doc.setContent(xml))
        return {QStringLiteral("<unreadable>")};
    QStringList paths;
    for (const QDomElement &e : elementsNamed(doc, tree.bookElement()))
        paths << e.attribute(QStringLiteral("path"));
    paths.sort();
    return paths;
}

} // namespace

class TestFatVolume : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }
    void twoUpdatesInARow();
};

void TestFatVolume::twoUpdatesInARow()
{
    const QString mkfs = QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin", "/usr/bin"});
    const QString fusefat = QStandardPaths::findExecutable("fusefat");
    const QString fusermount = QStandardPaths::findExecutable("fusermount");
    if (mkfs.isEmpty() || fusefat.isEmpty() || fusermount.isEmpty())
        QSKIP("needs mkfs.vfat (dosfstools), fusefat and fusermount");
    if (!QFileInfo("/dev/fuse").isWritable())
        QSKIP("FUSE is not available here (/dev/fuse)");

    QTemporaryDir work;
    const QString image = work.filePath("card.img");
    const QString mount = work.filePath("mnt");
    QVERIFY(QDir().mkpath(mount));
    QString output;
    QVERIFY2(run(mkfs, {"-C", image, "16384"}, &output), qPrintable(output));
    if (!run(fusefat, {"-o", "rw+", image, mount}, &output))
        QSKIP(qPrintable("fusefat cannot mount here: " + output.trimmed()));
    struct Unmount
    {
        QString fusermount, dir;
        ~Unmount() { run(fusermount, {"-u", dir}); }
    } unmount {fusermount, mount};
    QElapsedTimer wait;
    wait.start();
    while (!isMounted(mount) && wait.elapsed() < 10000)
        QTest::qWait(50);
    QVERIFY2(isMounted(mount), "the FAT image did not appear mounted");

    // The reader lives one level down, so that a device search of another
    // test running meanwhile does not take the mount for a reader.
    ReaderTree tree(mount + "/reader", false);
    const QString b = tree.booksRootRelative();
    tree.addBook(b + "/Shelf/old.fb2");
    tree.addBook(b + "/Shelf/new.fb2", "Ivan Petrov", "Fresh");
    tree.addBook(b + "/Poetry/verse.txt");
    tree.addBook(b + "/root.fb2");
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
    QCOMPARE(second.all().count("new book"), 1);
    QVERIFY(saveXml(media, prompt));
    QCOMPARE(prompt.titles(), QStringList({"OK", "OK"}));

    const QStringList expected {b + "/Poetry/verse.txt", b + "/Shelf/later.fb2", b + "/Shelf/new.fb2",
        b + "/Shelf/old.fb2", b + "/root.fb2"};
    const QByteArray written = readAll(tree.databaseFile());
    QCOMPARE(recordedPaths(written, tree), expected);
    QDomDocument doc;
    QVERIFY(doc.setContent(written));
    const QMap<QString, QStringList> colls = collectionsOf(doc, tree);
    QCOMPARE(colls.value("Shelf").size(), 3);
    QCOMPARE(colls.value("Poetry").size(), 1);
    QCOMPARE(colls.value(" Others PRS"), QStringList({b + "/root.fb2"}));
    // The backup holds the file as it was before the second save; nothing
    // else is left beside them.
    QCOMPARE(recordedPaths(readAll(tree.databaseFile() + ".bak"), tree).size(), 4);
    QCOMPARE(QDir(QFileInfo(tree.databaseFile()).absolutePath()).entryList(QDir::Files),
        QStringList({"media.xml", "media.xml.bak"}));
}

QTEST_GUILESS_MAIN(TestFatVolume)
#include "tst_fatvolume.moc"
