// The device search over a list of drives: which storage it opens, what it
// tells the user, and what it leaves enabled.

#include "readerdb/devicefinder.h"

#include "core/settings.h"
#include "readerdb/booksdb.h"
#include "readerdb/media.h"
#include "readerdb/sqlitedb.h"
#include "scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Runs DeviceFinder::candidates and findDevice over drives built in a temporary directory, and
// checks which storage is opened and what the user is told. makeDrive writes the database files,
// FakeHost answers the search and notes its calls, and ScriptedPrompt collects the message boxes.
// As settings() outlives a single test, init puts the book roots back and makes a new directory
// before each one. The result of findDevice says whether a storage was found, while its ok
// argument says whether one was opened and loaded.
const QByteArray goodMedia = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<xdbLite nextID=\"10\"><records><cache:library id=\"0\"/>"
                             "<cache:text id=\"5\" path=\"database/media/books/a.fb2\" author=\"A\"/>"
                             "</records></xdbLite>\n";
// The SD card form has no records element and no tag prefix. Its path, too, counts from the drive
// and so begins with the Sony Reader folder.
const QByteArray goodCache = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cache nextID=\"600\">"
                             "<text id=\"501\" path=\"Sony Reader/database/media/books/b.epub\"/></cache>\n";

// A panel stand-in that records what the search asked of it.
class FakeHost : public DeviceHost
{
public:
    QString answer; // drive chosen in the device choice; empty cancels
    QStringList offered;
    QStringList enteredDirs;
    QStringList existingDirs; // enterDirectory succeeds only for these
    DeviceCandidate device;
    // Tells a device that was never set from one set to default values.
    bool deviceSet = false;
    int ejectKind = -1;         // -1 untouched, 0 internal, 1 SD
    int actionsEnabled = -1;    // -1 untouched
    // Zero means that the search gave up before it touched the database that was open.
    int mediaReplaced = 0;
    // The cache and the records stand before media, so they are destroyed after the object built
    // on them.
    BookInfoCache cache;
    QList<BookInfo> records;
    std::unique_ptr<Media> media;

    // Notes the drives before answering, so an empty offered list shows that the user was not
    // asked.
    QString selectDevice(const QList<DeviceCandidate> &candidates) override
    {
        for (const DeviceCandidate &c : candidates)
            offered.append(c.drive);
        return answer;
    }
    void setDevice(const DeviceCandidate &c) override
    {
        device = c;
        deviceSet = true;
    }
    // The path is noted even when the answer is no, so a test sees what was tried.
    bool enterDirectory(const QString &path) override
    {
        enteredDirs.append(path);
        return existingDirs.contains(path);
    }
    // The new Media is built before the assignment destroys the old one. Both get the same cache
    // and records, which are not cleared here.
    Media &replaceMedia() override
    {
        ++mediaReplaced;
        media = std::make_unique<Media>(cache, records);
        return *media;
    }
    void setEjectKind(bool isSd) override { ejectKind = isSd ? 1 : 0; }
    void setDeviceActionsEnabled(bool enabled) override { actionsEnabled = enabled ? 1 : 0; }
    QStringList statusLines;
    void showStatus(const QString &text) override { statusLines.append(text); }
};

} // namespace

class TestDeviceFinder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void candidates();
    void noReader();
    void oneInternalMemory();
    void choiceBetweenTwoDrives();
    void choiceCancelledOrUnknown_data();
    void choiceCancelledOrUnknown();
    void bookRootMissing();
    void brokenDatabase();
    void unreadableLibrary_data();
    void unreadableLibrary();
    void rootPath_data();
    void rootPath();

private:
    // Either flag adds one database file, and with both false the drive is an empty directory. The
    // media argument replaces the content of the internal database only; the SD card gets
    // goodCache.
    QString makeDrive(const QString &name, bool internal, bool sd, const QByteArray &media = goodMedia);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDeviceFinder::init()
{
    // Assigning the new directory destroys the previous QTemporaryDir, which removes the drives of
    // the test before. Rows of a data-driven test get a new one each as well.
    m_dir = std::make_unique<QTemporaryDir>();
    settings().root_prs = QStringLiteral("database/media/books");
    settings().root_sd = QStringLiteral("Sony Reader/database/media/books");
}

QString TestDeviceFinder::makeDrive(const QString &name, bool internal, bool sd, const QByteArray &media)
{
    const QString drive = m_dir->filePath(name);
    // Makes the parent directories first, since opening a file for writing does not create them. A
    // failure ends the program with qFatal; QVERIFY would only leave the lambda, and the test
    // would go on without its file.
    auto put = [&](const QString &rel, const QByteArray &content) {
        const QString file = drive + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        f.write(content);
    };
    // Needed when both flags are false, as no file is then written that would create the
    // directory.
    QDir().mkpath(drive);
    if (internal)
        put(DeviceFinder::internalMediaName(), media);
    if (sd)
        put(DeviceFinder::sdMediaName(), goodCache);
    return drive;
}

void TestDeviceFinder::candidates()
{
    const QString both = makeDrive(QStringLiteral("E"), true, true);
    const QString none = makeDrive(QStringLiteral("C"), false, false);
    const QString sd = makeDrive(QStringLiteral("F"), false, true);
    // A directory named like the database is no database.
    const QString fake = makeDrive(QStringLiteral("G"), false, false);
    // mkpath turns the last part into a directory as well, so media.xml exists here but is not a
    // file.
    QDir().mkpath(fake + QStringLiteral("/database/cache/media.xml"));

    // A link to a drive is the drive itself.
    const QString link = m_dir->filePath(QStringLiteral("link-to-E"));
    QVERIFY(QFile::link(both, link));

    // Five drives give two candidates. The empty C and the fake G drop out, and the link and E
    // count once, under the real path and in the place where the link stood. E holds both
    // databases but is listed only as internal memory.
    const QList<DeviceCandidate> found = DeviceFinder::candidates({none, link, sd, fake, both});
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).drive, both);
    QVERIFY(!found.at(0).isSd);
    QCOMPARE(found.at(0).mediaName, QStringLiteral("database/cache/media.xml"));
    QCOMPARE(found.at(0).mediaFile, both + QStringLiteral("/database/cache/media.xml"));
    QCOMPARE(found.at(1).drive, sd);
    QVERIFY(found.at(1).isSd);
    QCOMPARE(found.at(1).mediaFile, sd + QStringLiteral("/Sony Reader/database/cache.xml"));
}

void TestDeviceFinder::noReader()
{
    FakeHost host;
    ScriptedPrompt prompt;
    // Starts as the opposite of the expected value, so the check below shows that findDevice did
    // set it.
    bool ok = true;
    QVERIFY(!findDevice(host, prompt, {makeDrive(QStringLiteral("C"), false, false)}, &ok));
    QVERIFY(!ok);
    QVERIFY(prompt.boxes.isEmpty());
    QVERIFY(!host.deviceSet);
    QCOMPARE(host.actionsEnabled, -1);
}

void TestDeviceFinder::oneInternalMemory()
{
    // The slash at the end must not reach the path that is entered or the root that Media reports;
    // both are checked below as "my books".
    settings().root_prs = QStringLiteral("my books/");
    const QString drive = makeDrive(QStringLiteral("E reader"), true, false);
    FakeHost host;
    host.existingDirs << drive + QStringLiteral("/my books");
    ScriptedPrompt prompt;
    bool ok = false;
    QVERIFY(findDevice(host, prompt, {drive}, &ok));
    QVERIFY(ok);
    // A single storage is opened without a choice.
    QVERIFY(host.offered.isEmpty());
    QCOMPARE(host.device.drive, drive);
    QCOMPARE(host.enteredDirs, QStringList{drive + QStringLiteral("/my books")});
    QCOMPARE(host.ejectKind, 0);
    QCOMPARE(host.actionsEnabled, 1);
    QVERIFY(host.media->isLoaded());
    QCOMPARE(host.media->booksRoot(), QStringLiteral("my books"));
    // The book lies outside the configured root "my books" and is still in the cache, under the
    // drive plus the path in its record.
    QVERIFY(host.cache.contains(drive + QStringLiteral("/database/media/books/a.fb2")));

    // A good database is told in the status line, without a box to close.
    QVERIFY(prompt.boxes.isEmpty());
    // One call of arg fills both %1 marks with the drive.
    QCOMPARE(host.statusLines,
             QStringList {QStringLiteral("Internal memory on %1: its database database/cache/media.xml was read "
                                         "without errors. Showing %1/my books")
                              .arg(drive)});
}

void TestDeviceFinder::choiceBetweenTwoDrives()
{
    const QString e = makeDrive(QStringLiteral("E"), true, false);
    const QString f = makeDrive(QStringLiteral("F"), false, true);
    FakeHost host;
    // Picks the second drive, so taking the first one by default would fail the test.
    host.answer = f;
    host.existingDirs << f + QStringLiteral("/Sony Reader/database/media/books");
    ScriptedPrompt prompt;
    bool ok = false;
    QVERIFY(findDevice(host, prompt, {e, f}, &ok));
    QVERIFY(ok);
    QCOMPARE(host.offered, (QStringList{e, f}));
    // The choice names each storage's kind and only the part of its path
    // that tells the two apart.
    QCOMPARE(DeviceFinder::choiceLabels(DeviceFinder::candidates({e, f})),
        (QStringList{QStringLiteral("E (PRS-650 internal memory)"), QStringLiteral("F (PRS-650 SD card)")}));
    QVERIFY(host.device.isSd);
    QCOMPARE(host.ejectKind, 1);
    QVERIFY(host.media->isSdCard());
    QVERIFY(prompt.boxes.isEmpty());
    QCOMPARE(host.statusLines.size(), 1);
    QVERIFY(host.statusLines.at(0).startsWith(QStringLiteral("SD card on %1: its database Sony Reader/database/cache.xml").arg(f)));
}

void TestDeviceFinder::choiceCancelledOrUnknown_data()
{
    QTest::addColumn<QString>("answer");
    // An empty answer stands for a closed choice. A drive that was not offered must end the same
    // way.
    QTest::newRow("cancelled") << QString();
    QTest::newRow("no such drive") << QStringLiteral("/nowhere");
}

void TestDeviceFinder::choiceCancelledOrUnknown()
{
    QFETCH(QString, answer);
    FakeHost host;
    host.answer = answer;
    ScriptedPrompt prompt;
    bool ok = true;
    // Returns true because storages were found, although none gets opened. The host stays
    // untouched: no device, no directory, no change to the actions.
    QVERIFY(findDevice(host, prompt, {makeDrive(QStringLiteral("E"), true, false), makeDrive(QStringLiteral("F"), false, true)}, &ok));
    QVERIFY(!ok);
    QCOMPARE(host.offered.size(), 2);
    QVERIFY(!host.deviceSet);
    QVERIFY(host.enteredDirs.isEmpty());
    QCOMPARE(host.actionsEnabled, -1);
    QVERIFY(prompt.boxes.isEmpty());
}

void TestDeviceFinder::bookRootMissing()
{
    // existingDirs is left empty, so enterDirectory refuses this root and the search stops there.
    settings().root_sd = QStringLiteral("Sony Reader/my books");
    const QString drive = makeDrive(QStringLiteral("F"), false, true);
    FakeHost host;
    ScriptedPrompt prompt;
    bool ok = true;
    QVERIFY(findDevice(host, prompt, {drive}, &ok));
    QVERIFY(!ok);
    // The directory is tried before the database is replaced, so a missing one leaves the old
    // Media in place. The device actions are switched off, and the eject kind is not set.
    QCOMPARE(host.mediaReplaced, 0);
    QCOMPARE(host.actionsEnabled, 0);
    QCOMPARE(host.ejectKind, -1);
    QCOMPARE(prompt.boxes.size(), 1);
    QCOMPARE(prompt.boxes.at(0).title, QStringLiteral("Directory not found"));
    QCOMPARE(prompt.boxes.at(0).kind, QStringLiteral("warning"));
    // The text is rich text in which the spaces of the paths are written as &nbsp;, so that a path
    // does not break across lines. It names the setting for the storage at hand, here the SD card.
    QCOMPARE(prompt.boxes.at(0).text,
             QStringLiteral("SD&nbsp;card found on <b><font color=#0000ff>%1</font></b>, media file is <b><font "
                            "color=#0000ff>Sony&nbsp;Reader/database/cache.xml</font></b> but directory <b><font "
                            "color=#ff0000>Sony&nbsp;Reader/my&nbsp;books</font></b> not found inside the book<br><br>"
                            "Please create the directory, or set another one as <b>SD card root directory</b> in "
                            "<b>Configuration &gt; Configure...</b>, tab <b>Collections</b>.")
                 .arg(drive));
}

void TestDeviceFinder::brokenDatabase()
{
    // The root tag is never closed, so the XML parser fails on the first line.
    const QString drive = makeDrive(QStringLiteral("E"), true, false, QByteArray("<xdbLite nextID=\"1\">"));
    FakeHost host;
    host.existingDirs << drive + QStringLiteral("/database/media/books");
    ScriptedPrompt prompt;
    bool ok = true;
    QVERIFY(findDevice(host, prompt, {drive}, &ok));
    QVERIFY(!ok);
    QCOMPARE(host.actionsEnabled, 0);
    // Unlike with a missing directory, the search got as far as replacing Media and setting the
    // eject kind before the load failed. Only the device actions stay off.
    QCOMPARE(host.ejectKind, 0);
    QVERIFY(!host.media->isLoaded());
    QCOMPARE(prompt.boxes.size(), 1);
    QCOMPARE(prompt.boxes.at(0).title, QStringLiteral("Found"));
    QCOMPARE(prompt.boxes.at(0).kind, QStringLiteral("critical"));
    QVERIFY(host.statusLines.isEmpty());
    // Ends before the column number, so the test does not depend on where the parser notices the
    // error or how it words it.
    const QString head = QStringLiteral("<br><font color=#ff0000><b>Media file error:</b><br>File: %1/database/cache/media.xml<br>Line: 1, Column: ").arg(drive);
    QVERIFY2(prompt.boxes.at(0).text.contains(head), qPrintable(prompt.boxes.at(0).text));
}

// A PRS-T books.db that cannot be read is one storage, listed with the
// reason, not two storages of unknown kind to choose from.
void TestDeviceFinder::unreadableLibrary_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // The first three reasons are SQLite's own messages. The last comes from the program, for a
    // sound database that lacks the table.
    QTest::newRow("not SQLite") << "text" << "file is not a database";
    QTest::newRow("truncated") << "truncated" << "database disk image is malformed";
    QTest::newRow("locked by another program") << "locked" << "database is locked";
    QTest::newRow("no books table") << "foreign" << "it has no table \"books\"";
}

void TestDeviceFinder::unreadableLibrary()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QString bad = makeDrive(QStringLiteral("T"), false, false);
    const QString file = bad + QLatin1Char('/') + BooksDb::fileName();
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    // Declared at the top of the function so that its lock lasts through both the search and
    // findDevice.
    SqliteDb holder; // the other program, for "locked"
    if (fault == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Gives 7000 bytes, 500 times 14, well past the 100-byte header of an SQLite file but
        // without its signature.
        f.write(QByteArray("not a library\n").repeated(500));
    } else {
        SqliteDb db;
        QVERIFY(db.create(file));
        if (fault == QLatin1String("foreign")) {
            // A valid SQLite file, so opening it works and only the missing table is left to
            // report.
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE notes (x TEXT)")));
        } else {
            QVERIFY(db.exec(QStringLiteral(
                "CREATE TABLE books (_id INTEGER PRIMARY KEY, title TEXT, author TEXT, source_id INTEGER, "
                "added_date INTEGER, modified_date INTEGER, file_path TEXT, file_name TEXT, file_size INTEGER, "
                "mime_type TEXT)")));
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE collection (_id INTEGER PRIMARY KEY, title TEXT, source_id INTEGER)")));
            QVERIFY(db.exec(QStringLiteral(
                "CREATE TABLE collections (_id INTEGER PRIMARY KEY, collection_id INTEGER, content_id INTEGER, "
                "added_order INTEGER)")));
            // Adds 300 books with titles padded by zeros to 200 characters, about 60 kB of text,
            // so that the file is much longer than the 8192 bytes the truncated case keeps.
            QVERIFY(db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO books (title, source_id) SELECT printf('%0200d', i), 1 FROM n")));
        }
        // Closed before the file is cut or locked, so this connection does not get in the way of
        // either.
        db.close();
        if (fault == QLatin1String("truncated"))
            QVERIFY(QFile(file).resize(8192));
        if (fault == QLatin1String("locked")) {
            QVERIFY(holder.open(file, false));
            // The transaction is neither committed nor rolled back here, so the file stays locked
            // against other connections until holder is destroyed.
            QVERIFY(holder.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
            QVERIFY(holder.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
    }
    const QString good = makeDrive(QStringLiteral("E"), true, false);

    const QList<DeviceCandidate> found = DeviceFinder::candidates({bad, good});
    // The unreadable library keeps its place in the list, and it counts as one storage, not two.
    QCOMPARE(found.size(), 2);
    const DeviceCandidate &c = found.at(0);
    QVERIFY(c.isPrst);
    QVERIFY(!c.kindKnown);
    QVERIFY2(c.problem.contains(reason), qPrintable(c.problem));
    QCOMPARE(DeviceFinder::choiceText(c),
        QStringLiteral("%1 (PRS-T storage; its library cannot be read: %2)").arg(bad, c.problem));
    // A readable storage is described by its drive alone; the kind and the reason are added for
    // the unreadable one.
    QCOMPARE(DeviceFinder::choiceText(found.at(1)), good);

    // Alone, it is opened at once, and the box says why it does not load.
    FakeHost host;
    // Lets the book directory be entered, so that only the library can make the search fail.
    host.existingDirs << DeviceFinder::rootPath(bad, DeviceFinder::bookRootSetting(c));
    ScriptedPrompt prompt;
    bool ok = true;
    QVERIFY(findDevice(host, prompt, {bad}, &ok));
    QVERIFY(!ok);
    QVERIFY(host.offered.isEmpty());
    QCOMPARE(prompt.boxes.size(), 1);
    QCOMPARE(prompt.boxes.at(0).kind, QStringLiteral("critical"));
    // The box is rich text, so the reason is compared in escaped form: the quotes in "books"
    // appear there as &quot;.
    QVERIFY2(prompt.boxes.at(0).text.contains(reason.toHtmlEscaped()), qPrintable(prompt.boxes.at(0).text));
}

void TestDeviceFinder::rootPath_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("bookRoot");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default") << "E:" << "database/media/books" << "E:/database/media/books";
    QTest::newRow("trailing slash") << "E:" << "books/" << "E:/books";
    // An empty setting means the drive itself, with no slash added at the end.
    QTest::newRow("empty setting") << "E:" << "" << "E:";
    // All slashes at the end are dropped, not just one.
    QTest::newRow("mount path") << "/media/u/READER" << "books//" << "/media/u/READER/books";
    // Here the slash is the whole path, and cutting it would leave an empty string.
    QTest::newRow("root filesystem") << "/" << "" << "/";
}

void TestDeviceFinder::rootPath()
{
    QFETCH(QString, drive);
    QFETCH(QString, bookRoot);
    QFETCH(QString, expected);
    QCOMPARE(DeviceFinder::rootPath(drive, bookRoot), expected);
}

QTEST_GUILESS_MAIN(TestDeviceFinder)
#include "tst_devicefinder.moc"
