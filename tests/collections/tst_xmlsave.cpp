// Writing the database back: backup, atomic write, boxes, re-reading, and
// the text form of the document.

#include "collectionfixture.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "core/workfiles.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/databaselock.h"
#include "readerdb/xmldecode.h"
#include "readerdb/xmlsave.h"
#include "readerdb/xmltext.h"

#include <QDir>
#include <QProcess>
#include <QStringDecoder>
#include <QtTest>

namespace {

// A small tmpfs standing for a full card, unmounted when it goes; needs the
// right to mount.
struct SmallTmpfs
{
    // The destructor's body runs before this member is destroyed, so the file system is unmounted
    // first and the directory removed afterwards.
    QTemporaryDir mountPoint;
    bool mounted = false;
    explicit SmallTmpfs(const char *size)
    {
        // execute() returns the exit code, or a negative number if the program could not be
        // started or crashed. Comparing with 0 treats a missing mount command and a refused one
        // alike, and the tests then skip.
        mounted = QProcess::execute("mount",
                      {"-t", "tmpfs", "-o", QStringLiteral("size=") + size, "tmpfs", mountPoint.path()})
            == 0;
    }
    ~SmallTmpfs()
    {
        if (mounted)
            QProcess::execute("umount", {mountPoint.path()});
    }
    QString path() const { return mountPoint.path(); }
};

} // namespace

// Most tests here follow one path: write a storage, load it, update the document in memory, then
// call saveXml with a ScriptedPrompt that collects the message boxes. The checks compare the bytes
// on disk with those from before, the boxes with the expected ones, and often load the result
// again.
class TestXmlSave : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }

    void saveKeepsBackup_data();
    void saveKeepsBackup();
    void backupCannotBeRemoved();
    void linkInPlaceIsRefused_data();
    void linkInPlaceIsRefused();
    void fullCardLeavesOriginal();
    void fullCardKeepsOldBackup();
    void lockFailureSaysWhy();
    void lockRemovesWorkOfAKilledSave();
    void damagedLockSaysWhere_data();
    void damagedLockSaysWhere();
    void editedTextWritten();
    void editedTextChecked_data();
    void editedTextChecked();
    void secondUpdateFindsBooksOnce_data();
    void secondUpdateFindsBooksOnce();
    void idsNearTheTopLoadAgain();
    void nothingTheLoaderRefuses();
    void textsXmlForbids_data();
    void textsXmlForbids();
    void saveReadsItsBytesBack();
    void cancelRereads_data();
    void cancelRereads();
    void textForm();
    void legacyEncodingKept();

private:
    // Not a slot, so Qt Test does not run it by itself. The two full-card tests share it.
    void fillAndSave(const QString &mount, bool noRoom);
};

namespace {

// A storage under a directory whose name has a space, with one new book.
struct UpdatedStorage : Storage
{
    explicit UpdatedStorage(bool sdCard)
        : Storage(sdCard)
    {
    }

    // Leaves a document that is ahead of its file: a.fb2 has a record on disk, while new.fb2 and
    // the Shelf collection exist in memory only. Saving then has something to write and cancelling
    // has something to drop. False means the load or the update failed.
    bool prepare()
    {
        const QString b = tree.booksRootRelative() + "/Shelf";
        tree.addBook(b + "/a.fb2");
        tree.addBook(b + "/new.fb2");
        tree.writeDatabase({{b + "/a.fb2", 1}}, 5);
        if (!load())
            return false;
        RecordingLogSink log;
        return updateCollections(*media, log);
    }
};

// A file that cannot be opened reads as empty. Comparing the result with contents known not to be
// empty therefore fails for a missing file too.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestXmlSave::saveKeepsBackup_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::newRow("media.xml") << false;
    QTest::newRow("cache.xml") << true;
}

void TestXmlSave::saveKeepsBackup()
{
    QFETCH(bool, sdCard);
    UpdatedStorage s(sdCard);
    QVERIFY(s.prepare());
    const QString file = s.tree.databaseFile();
    // Taken after the update and before the save. The update changes only the document in memory,
    // so these are the bytes the backup has to hold.
    const QByteArray original = readAll(file);

    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(readAll(file + ".bak"), original);
    const QByteArray first = readAll(file);
    // The file is compared with the document as it stands after the save, so the two must agree
    // byte for byte once saveXml returns.
    QCOMPARE(first, XmlText::toBytes(s.media->doc()));
    QCOMPARE(prompt.boxes.size(), 1);
    QCOMPARE(prompt.boxes.first().kind, QStringLiteral("information"));
    QCOMPARE(prompt.boxes.first().title, QStringLiteral("OK"));
    QString shown = file;
    // The box shows blanks in the path as non-breaking ones, and the expected text has to follow.
    // The fixture's directory has a space in its name, so this is put to use.
    shown.replace(' ', "&nbsp;");
    QCOMPARE(prompt.boxes.first().text,
        QStringLiteral(
            "File  <b><font color=#0000ff>%1</font> <font color=#008000><br>saved successfully</font></b>")
            .arg(shown));

    // Reload what was written: the new book is a database record now.
    QVERIFY(s.load());
    QVERIFY(booksByPath(s.media->doc(), s.tree).contains(s.tree.booksRootRelative() + "/Shelf/new.fb2"));
    QCOMPARE(collectionsOf(s.media->doc(), s.tree).value("Shelf").size(), 2);

    // The next save backs up the file as it was just before.
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    QVERIFY(saveXml(*s.media, prompt));
    // The backup now holds the result of the first save, not the original: one generation is kept,
    // and each save replaces it.
    QCOMPARE(readAll(file + ".bak"), first);
    // The database and its backup are the only files left. A forgotten work file or lock file
    // would raise the count.
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).size(), 2);
}

void TestXmlSave::backupCannotBeRemoved()
{
    UpdatedStorage s(false);
    QVERIFY(s.prepare());
    const QString file = s.tree.databaseFile();
    const QByteArray original = readAll(file);
    // A directory with something in it stands where the backup belongs, and it can be removed
    // neither as a file nor as an empty directory.
    QVERIFY(QDir().mkpath(file + ".bak/inside"));

    ScriptedPrompt prompt;
    QVERIFY(!saveXml(*s.media, prompt));
    QCOMPARE(prompt.kinds(), QStringList({"critical"}));
    QCOMPARE(prompt.titles(), QStringList({"Can't remove file"}));
    // Only the beginning is compared, because the system's own reason follows the colon.
    QVERIFY(prompt.boxes.first().text.startsWith(
        QStringLiteral("Can't remove<b><font color=#0000ff>%1.bak</font><b>: ").arg(file)));
    // The save gives up before it touches the database, since going on would replace the file
    // without a copy of the old one.
    QCOMPARE(readAll(file), original);
}

void TestXmlSave::linkInPlaceIsRefused_data()
{
    QTest::addColumn<QString>("linked"); // the name that is a link: ".bak" or ""
    QTest::addColumn<bool>("dangling");
    QTest::newRow("database") << QString() << false;
    QTest::newRow("backup") << QStringLiteral(".bak") << false;
    QTest::newRow("backup, dangling") << QStringLiteral(".bak") << true;
}

void TestXmlSave::linkInPlaceIsRefused()
{
    QFETCH(QString, linked);
    QFETCH(bool, dangling);
    UpdatedStorage s(false);
    QVERIFY(s.prepare());
    const QString file = s.tree.databaseFile();
    // The link's target lies in a directory of its own, outside the storage. Any change there
    // would mean that the save had followed the link.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("system-file");
    if (!dangling) {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me\n");
    }
    const QString link = file + linked;
    // QFile::link does not replace an existing name, so the real database has to make way before a
    // link can take its place. The backup rows need no such step, as no backup exists yet.
    if (linked.isEmpty())
        QVERIFY(QFile::rename(file, elsewhere.filePath("moved.xml")));
    QVERIFY(QFile::link(outside, link));

    ScriptedPrompt prompt;
    QVERIFY(!saveXml(*s.media, prompt));
    QCOMPARE(prompt.kinds(), QStringList({"critical"}));
    QCOMPARE(prompt.titles(), QStringList({"Can't save file"}));
    QVERIFY2(prompt.boxes.first().text.contains(link + " is a symbolic link"),
        qPrintable(prompt.boxes.first().text));
    // The link is still a link: it was neither replaced by a regular file nor removed.
    QVERIFY(QFileInfo(link).isSymLink());
    // Writing through a dangling link would create its target, so here the target must still be
    // absent. In the other rows its contents must be unchanged.
    if (dangling)
        QVERIFY(!QFileInfo::exists(outside));
    else
        QCOMPARE(readAll(outside), QByteArray("keep me\n"));
}

void TestXmlSave::fullCardLeavesOriginal()
{
    const SmallTmpfs card("1m");
    if (!card.mounted)
        QSKIP("cannot mount a tmpfs here");
    // The storage and its open files are local to the helper and gone when it returns, so nothing
    // keeps the card busy when it is unmounted at the end of this function.
    fillAndSave(card.path(), false);
}

void TestXmlSave::fullCardKeepsOldBackup()
{
    const SmallTmpfs card("1m");
    if (!card.mounted)
        QSKIP("cannot mount a tmpfs here");
    fillAndSave(card.path(), true);
}

void TestXmlSave::lockFailureSaysWhy()
{
    // The lock file cannot be made: the box names the system's reason.
    QTemporaryDir dir;
    QString error;
    // The directory "gone" does not exist, so creating the lock file fails with the system's error
    // for a missing path.
    DatabaseLock missing(dir.path() + "/gone/media.xml");
    QVERIFY(!missing.tryLock(error));
    QVERIFY2(error.endsWith(": No such file or directory"), qPrintable(error));

    const SmallTmpfs card("64k");
    if (!card.mounted)
        QSKIP("cannot mount a tmpfs here");
    const QDir mountPoint(card.path());
    QFile fill(mountPoint.filePath("fill"));
    QVERIFY(fill.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers its writes, so a full card may show only at the flush. The loop ends at the
    // first block that cannot be written or flushed, and the file stays in place to hold the
    // space.
    while (fill.write(block) == block.size() && fill.flush()) { }
    fill.close();
    DatabaseLock full(mountPoint.filePath("media.xml"));
    QVERIFY(!full.tryLock(error));
    QVERIFY2(error.endsWith(": No space left on device"), qPrintable(error));
}

// A save killed before its rename left its work file beside the database;
// the next update that takes the lock removes it (this host's, process gone).
void TestXmlSave::lockRemovesWorkOfAKilledSave()
{
    QTemporaryDir dir;
    QProcess gone;
    // The command ends at once. This gives the number of a process that did exist on this host and
    // is gone by the time the lock is taken.
    gone.start("true", {});
    QVERIFY(gone.waitForStarted());
    // Read before waitForFinished, since QProcess reports 0 as the id of a process that is no
    // longer running.
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    const QString work
        = dir.filePath(QStringLiteral(".shelfwise-%1-%2-0.tmp").arg(WorkFiles::hostTag()).arg(pid));
    // The same process number under another host's tag. Whether that process still runs cannot be
    // told from here, so its work file must be left alone.
    const QString foreign = dir.filePath(QStringLiteral(".shelfwise-elsewhere-%1-0.tmp").arg(pid));
    for (const QString &path : {work, foreign}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    DatabaseLock lock(dir.filePath("media.xml"));
    QString error;
    QVERIFY2(lock.tryLock(error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(work));
    QVERIFY(QFileInfo::exists(foreign));
}

void TestXmlSave::damagedLockSaysWhere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("junk") << QStringLiteral("junk");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("directory") << QStringLiteral("dir");
    QTest::newRow("link to a live lock") << QStringLiteral("link");
}

void TestXmlSave::damagedLockSaysWhere()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString database = dir.filePath("media.xml");
    const QString lockName = database + ".lock";
    // A QVERIFY that fails in here leaves only the lambda, not the test. The file is closed on
    // return, so its bytes are on disk before the lock is tried.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (kind == "junk")
        write(lockName, "\x89PNG garbage");
    else if (kind == "empty")
        write(lockName, QByteArray());
    else if (kind == "dir")
        QVERIFY(QDir().mkpath(lockName));
    else {
        // What a live holder on this host would write, reached through a link.
        write(dir.filePath("elsewhere"),
            QByteArray::number(QCoreApplication::applicationPid()) + "\n"
                + QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8()
                + "\n");
        // The text behind the link would pass for a valid lock of a running process, so this row
        // shows that a lock file reached through a link is refused for being a link.
        QVERIFY(QFile::link(dir.filePath("elsewhere"), lockName));
    }
    DatabaseLock lock(database);
    QString error;
    QVERIFY(!lock.tryLock(error));
    // All four kinds give the same message, which names both the lock file and the database, so
    // the user knows which file to delete.
    QCOMPARE(error,
        QStringLiteral(
            "The lock file <b><font color=#0000ff>%1</font></b> of <b><font color=#0000ff>%2</font></b> "
            "is damaged.<br>If no update of this database is running, delete it and try again.")
            .arg(lockName, database));
}

// A storage on the card at `mount`, updated, then the card filled (leaving
// room for the backup unless `noRoom`) before the save.
void TestXmlSave::fillAndSave(const QString &mount, bool noRoom)
{
    // Below the mount point, so that no device search running meanwhile
    // takes the card for a reader.
    ReaderTree tree(mount + "/card", false);
    const QString b = tree.booksRootRelative();
    QList<ReaderTree::Record> records;
    // Forty books but only five records, so the update adds 35. That makes the new document much
    // larger than the old file, which the check on the sizes below depends on.
    for (int i = 0; i < 40; ++i) {
        const QString path = QStringLiteral("%1/S/b%2.txt").arg(b).arg(i);
        tree.addBook(path);
        if (i < 5)
            records.append({path, i + 1});
    }
    tree.writeDatabase(records, 100);
    BookInfoCache cache;
    QList<BookInfo> list;
    Media media(cache, list);
    QString error;
    QVERIFY2(
        media.loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error), qPrintable(error));
    RecordingLogSink log;
    QVERIFY(updateCollections(media, log));
    const QByteArray original = readAll(tree.databaseFile());
    // The room left later is the original's size rounded up to full pages. The new text must
    // exceed it by more than a page, or the save could fit and the test would prove nothing.
    QVERIFY(XmlText::toBytes(media.doc()).size() > original.size() + 4096);

    const QByteArray oldBackup = "<old backup/>";
    // writeFile expects a path below the tree's root, so the root and the slash after it are cut
    // from the absolute path.
    if (noRoom)
        tree.writeFile(QFileInfo(tree.databaseFile() + ".bak").absoluteFilePath().mid(tree.root().size() + 1),
            oldBackup);

    // Fill the card, then leave room for the backup only, or for nothing.
    int n = 0;
    // Writes files of one 4096-byte page each until one fails. Afterwards n is the number of the
    // failed file, and the complete ones run from 0 to n - 1.
    for (;; ++n) {
        QFile f(mount + QStringLiteral("/fill%1").arg(n));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(4096, 'x')) != 4096 || !f.flush())
            break;
    }
    // Rounds up to full pages: an original of 5000 bytes gives (5000 + 4095) / 4096 = 2. Rounding
    // down would leave too little room, and the backup would fail instead of the new file.
    const int pages = noRoom ? 0 : int((original.size() + 4095) / 4096);
    // Frees complete fill files from the last one backwards. The second condition stops before a
    // negative number, should there be fewer files than pages wanted.
    for (int i = 0; i < pages && n - 1 - i >= 0; ++i)
        QFile::remove(mount + QStringLiteral("/fill%1").arg(n - 1 - i));
    // The file on which the filling stopped may exist with nothing or only part of a page in it,
    // so it is removed as well.
    QFile::remove(mount + QStringLiteral("/fill%1").arg(n));

    ScriptedPrompt prompt;
    QVERIFY(!saveXml(media, prompt));
    QCOMPARE(readAll(tree.databaseFile()), original);
    if (noRoom) {
        // The old copy stays whole, and the box says why in the system's words.
        QCOMPARE(prompt.titles(), QStringList({"Can't backup file"}));
        QVERIFY2(prompt.boxes.first().text.contains("No space left on device"),
            qPrintable(prompt.boxes.first().text));
        // A new copy that does not fit must not have replaced the old one: the earlier backup is
        // still there with its own bytes.
        QCOMPARE(readAll(tree.databaseFile() + ".bak"), oldBackup);
    } else {
        // The backup found room and the failure came with the new text, one step later than in the
        // other case. That is why the title differs and the backup holds the original.
        QCOMPARE(prompt.titles(), QStringList({"Can't flush file"}));
        QVERIFY2(prompt.boxes.first().text.contains("No space left on device"),
            qPrintable(prompt.boxes.first().text));
        QCOMPARE(readAll(tree.databaseFile() + ".bak"), original);
    }
    // No half-written temporary left beside it.
    QCOMPARE(QDir(QFileInfo(tree.databaseFile()).absolutePath()).entryList(QDir::Files),
        QStringList({"media.xml", "media.xml.bak"}));
}

void TestXmlSave::editedTextWritten()
{
    UpdatedStorage s(false);
    QVERIFY(s.prepare());
    const QString b = s.tree.booksRootRelative();
    // 漢 and the emoji are not in windows-1251: references, not control bytes.
    const QString text
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                         "<xdbLite nextID=\"9\"><records><cache:text id=\"1\" path=\"%1/a.fb2\" "
                         "title=\"Жизнь 漢\" author=\"A 😀\"/></records></xdbLite>\n")
              .arg(b);
    s.media->editedText() = text;
    // This flag decides what a save writes: the edited text while it is set, the document
    // otherwise.
    s.media->setTextEdited(true);
    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(prompt.titles(), QStringList({"OK"}));
    const QByteArray bytes = readAll(s.tree.databaseFile());
    // The five bytes are the windows-1251 codes of the Cyrillic word. The character after it has
    // no code there, so it is written as a numeric reference, which any XML parser turns back.
    QVERIFY(bytes.contains("title=\"\xc6\xe8\xe7\xed\xfc &#x6f22;\""));
    // The emoji takes two UTF-16 units in a QString. It must come out as one reference to U+1F600,
    // not as two references to halves, which XML does not allow.
    QVERIFY(bytes.contains("author=\"A &#x1f600;\""));
    // The cast matters: where char is signed, a Cyrillic byte such as 0xC6 is negative and would
    // be taken for a control byte.
    for (char c : bytes)
        QVERIFY2(uchar(c) >= 0x20 || c == '\n', "a control byte in the file");
    // Read back: the document, the cache and the ids are the file's.
    QCOMPARE(s.media->encoding(), QStringLiteral("windows-1251"));
    QCOMPARE(s.cache.value(s.tree.path(b + "/a.fb2")).title, QStringLiteral("Жизнь 漢"));
    // The edited text lists a.fb2 alone, so the entry for new.fb2 from the earlier update must
    // have left the cache with the reload.
    QCOMPARE(s.cache.size(), 1);
    QCOMPARE(s.media->nextId(), 9);

    // Not edited: the document is written, whatever the text holds.
    s.media->editedText() = QStringLiteral("garbage");
    s.media->setTextEdited(false);
    // With the flag off, the text "garbage" is not even checked; otherwise this save would be
    // refused.
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(readAll(s.tree.databaseFile()), XmlText::toBytes(s.media->doc()));
}

void TestXmlSave::editedTextChecked_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<QString>("edit"); // applied to the shown text: "from=>to"
    QTest::addColumn<QString>("expected"); // the end of the box's text

    // Columns are the parser's: the end of an element's start tag.
    QTest::newRow("stray character")
        << false << "<records>=><records>x<"
        << "Line: 5, Column: 0 -- <b><font color=#ff0000>Unexpected ' '.</font></b>";
    // The text is cut at half its length, so the exact place of the error depends on the fixture.
    // The star asks only that the box name a line.
    QTest::newRow("cut short") << false << "CUT"
                               << "Line: *";
    // Still well-formed XML, because the opening and the closing tag are both replaced. Only the
    // check of the root element's name can refuse it.
    QTest::newRow("another kind's root")
        << false << "xdbLite=>cache"
        << "Line: 3, Column: 65 -- <b><font color=#ff0000>Should be one &quot;xdbLite&quot; tag!</font></b>";
    // The attribute is renamed, not removed, so the record stays well-formed and only lacks what
    // the loader needs from it.
    QTest::newRow("book without path")
        << true << " path=\"=> where=\""
        << "Line: 4, Column: 178 -- <b><font color=#ff0000>missing path</font></b>";
    QTest::newRow("id not a number")
        << true << "id=\"1\"=>id=\"one\""
        << "Line: 5, Column: 102 -- <b><font color=#ff0000>id &quot;one&quot; is not a number</font></b>";
}

void TestXmlSave::editedTextChecked()
{
    QFETCH(bool, sdCard);
    QFETCH(QString, edit);
    QFETCH(QString, expected);
    UpdatedStorage s(sdCard);
    QVERIFY(s.prepare());
    const QByteArray original = readAll(s.tree.databaseFile());
    QString text = XmlText::toText(s.media->doc());
    // CUT is a marker, not an edit. For any other row the parts before and after "=>" are the text
    // to find and its replacement, and each occurrence is replaced.
    if (edit == QLatin1String("CUT"))
        text = text.left(text.size() / 2);
    else
        text.replace(edit.section("=>", 0, 0), edit.section("=>", 1));
    s.media->editedText() = text;
    s.media->setTextEdited(true);

    ScriptedPrompt prompt;
    QVERIFY(!saveXml(*s.media, prompt));
    QCOMPARE(prompt.titles(), QStringList({"Can't save file"}));
    const QString box = prompt.boxes.first().text;
    QVERIFY2(box.contains(QStringLiteral("the edited text is not a valid %1 file.")
                              .arg(sdCard ? "cache.xml" : "media.xml")),
        qPrintable(box));
    // A trailing star means that the rest may stand anywhere in the box. Without one the box must
    // end with the expected text, position included.
    if (expected.endsWith('*'))
        QVERIFY2(box.contains(expected.chopped(1)), qPrintable(box));
    else
        QVERIFY2(box.endsWith(expected), qPrintable(box));
    // Nothing written, not even the backup.
    QCOMPARE(readAll(s.tree.databaseFile()), original);
    QVERIFY(!QFile::exists(s.tree.databaseFile() + ".bak"));
    // The edit is still marked as pending, so the user can correct the text and save again.
    QVERIFY(s.media->textEdited());
}

void TestXmlSave::secondUpdateFindsBooksOnce_data()
{
    saveKeepsBackup_data();
}

void TestXmlSave::secondUpdateFindsBooksOnce()
{
    QFETCH(bool, sdCard);
    UpdatedStorage s(sdCard);
    QVERIFY(s.prepare());
    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    // Again on the same Media, as the window does, with one more book.
    s.tree.addBook(s.tree.booksRootRelative() + "/Shelf/third.fb2");
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    // Only third.fb2 is new. The books saved a moment ago must be known as records to the same
    // Media, which depends on the save having loaded its result back.
    QCOMPARE(log.all().count("new book"), 1);
    QVERIFY(saveXml(*s.media, prompt));

    // The file is parsed here on its own, so a duplicate on disk shows even if the Media object in
    // memory looks right.
    QDomDocument written;
    QVERIFY(written.setContent(readAll(s.tree.databaseFile())));
    QStringList paths; // a list, not a map: a duplicate must show
    QSet<QString> ids;
    for (const auto &e : elementsNamed(written, s.tree.bookElement())) {
        paths << e.attribute("path").section('/', -1);
        ids.insert(e.attribute("id"));
    }
    paths.sort();
    QCOMPARE(paths, QStringList({"a.fb2", "new.fb2", "third.fb2"}));
    // A set drops repeats, so three ids for three records means that no two share one.
    QCOMPARE(ids.size(), 3);
    const QMap<QString, QStringList> colls = collectionsOf(written, s.tree);
    QCOMPARE(colls.keys(), QStringList({"Shelf"}));
    QCOMPARE(colls.value("Shelf").size(), 3);
}

void TestXmlSave::idsNearTheTopLoadAgain()
{
    Storage s(false);
    const QString b = s.tree.booksRootRelative() + "/S";
    for (int i = 0; i < 6; ++i)
        s.tree.addBook(QStringLiteral("%1/n%2.fb2").arg(b).arg(i));
    // New ids start at the given number, seven below the largest signed 32-bit value, 2147483647.
    // Five new books take 2147483640 to 2147483644 and the collection takes 2147483645, so all
    // still fit.
    s.tree.writeDatabase({{b + "/n0.fb2", 3}}, 2147483640);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(prompt.titles(), QStringList({"OK"})); // read back without a complaint
    QStringList ids;
    for (const auto &e : elementsNamed(s.media->doc(), s.tree.bookElement()))
        ids << e.attribute("id");
    // The sort is by text, not by value, so "3" comes after the long numbers that begin with 2.
    ids.sort();
    QCOMPARE(ids, QStringList({"2147483640", "2147483641", "2147483642", "2147483643", "2147483644", "3"}));
    QCOMPARE(elementsNamed(s.media->doc(), s.tree.collectionElement()).first().attribute("id"),
        QStringLiteral("2147483645"));
}

void TestXmlSave::nothingTheLoaderRefuses()
{
    // A deep element saved with 4 spaces per level used to grow with the
    // square of its depth.
    Storage s(false);
    const QString b = s.tree.booksRootRelative() + "/S";
    s.tree.addBook(b + "/a.fb2");
    // 240 levels are within the loader's limit of 256. Indented by four spaces a level, the
    // opening and closing tags alone would need over 200,000 bytes of blanks.
    const QString deep = QStringLiteral("<x>").repeated(240) + QStringLiteral("</x>").repeated(240) + "\n";
    s.tree.writeDatabase({{b + "/a.fb2", 1}}, 5, deep);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    // The margin of 2000 bytes covers the collection and the attributes the update adds, but is
    // far too small for the indentation of 240 levels.
    QVERIFY(s.fileBytes().size() < readAll(s.tree.databaseFile() + ".bak").size() + 2000);
    QVERIFY(s.media->isLoaded());

    // Records nested so deep that the new collection would pass the loader's
    // limit (an empty element opens no level): refused, nothing written.
    Storage d(false);
    const QString db = d.tree.booksRootRelative() + "/S";
    d.tree.addBook(db + "/a.fb2");
    d.tree.writeDatabase({}, 5);
    QByteArray data = d.fileBytes();
    const QByteArray book = QStringLiteral("<cache:text id=\"1\" path=\"%1/a.fb2\"/>").arg(db).toUtf8();
    // The root, the records element and 254 more make 256 open levels, the most the loader
    // accepts. The book's record inside is an empty element and adds none, so this file still
    // loads.
    const QByteArray nested
        = QByteArray("<records>") + QByteArray("<n>").repeated(254) + book + QByteArray("</n>").repeated(254);
    data.replace(QByteArray("<records>"), nested);
    d.tree.writeFile(QFileInfo(d.tree.databaseFile()).absoluteFilePath().mid(d.tree.root().size() + 1), data);
    QVERIFY(d.load());
    RecordingLogSink log2;
    // The update goes through, as it works on the document in memory and has no part in the limit.
    // The depth comes to light only when the save reads its own output.
    QVERIFY(updateCollections(*d.media, log2));
    ScriptedPrompt prompt2;
    QVERIFY(!saveXml(*d.media, prompt2));
    QCOMPARE(prompt2.titles(), QStringList({"Can't save file"}));
    QVERIFY2(prompt2.boxes.first().text.contains("it could not be read back.<br>Line: "),
        qPrintable(prompt2.boxes.first().text));
    QVERIFY(prompt2.boxes.first().text.contains("is nested deeper than 256 levels"));
    QCOMPARE(d.fileBytes(), data);
    QVERIFY(!QFile::exists(d.tree.databaseFile() + ".bak"));
}

void TestXmlSave::textsXmlForbids_data()
{
    QTest::addColumn<QByteArray>("rtf"); // the book's content
    QTest::addColumn<QString>("indexName"); // of its directory, "" for none
    QTest::addColumn<QString>("title"); // of the book's record
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("collection");

    QTest::newRow("control character in a title")
        << QByteArray("{\\rtf1{\\info{\\title Bell\\u1?ring}{\\author Ann}}}") << QString() << "Bellring"
        << "Ann" << "Shelf";
    QTest::newRow("control characters in an author")
        << QByteArray("{\\rtf1{\\info{\\title T}{\\author A\\u7?n\\u27?n}}}") << QString() << "T" << "Ann"
        << "Shelf";
    // RTF writes these numbers as signed 16-bit values: -10240 + 65536 = 55296, which is 0xD800,
    // the first half of a surrogate pair with no second half after it.
    QTest::newRow("lone surrogate in a title")
        << QByteArray("{\\rtf1{\\info{\\title Half\\u-10240?moon}{\\author Ann}}}") << QString() << "Halfmoon"
        << "Ann" << "Shelf";
    // -2 + 65536 = 65534, which is U+FFFE. It is no control character, but XML 1.0 excludes it all
    // the same.
    QTest::newRow("noncharacter in a title")
        << QByteArray("{\\rtf1{\\info{\\title A\\u-2?B}{\\author Ann}}}") << QString() << "AB" << "Ann"
        << "Shelf";
    // The literal is split because \x takes in as many hexadecimal digits as follow, and the B of
    // "Books" is one: in one piece it would mean \x01B.
    QTest::newRow("control character in index.name")
        << QByteArray("{\\rtf1{\\info{\\title T}{\\author Ann}}}") << QStringLiteral("Good\x01" "Books") << "T"
        << "Ann" << "GoodBooks";
}

// A record holding a character XML 1.0 forbids made the saved database
// unreadable from then on; the save said it had succeeded.
void TestXmlSave::textsXmlForbids()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, indexName);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, collection);
    // Both kinds of storage run within one row, each with a fresh tree, so the second does not see
    // the first one's files.
    for (const bool sdCard : {false, true}) {
        Storage s(sdCard);
        const QString b = s.tree.booksRootRelative() + "/Shelf";
        s.tree.addBook(b + "/old.fb2");
        s.tree.writeFile(b + "/book.rtf", rtf);
        if (!indexName.isEmpty())
            s.tree.writeName(b, indexName);
        s.tree.writeDatabase({{b + "/old.fb2", 1}}, 5);
        QVERIFY(s.load());
        RecordingLogSink log;
        QVERIFY(updateCollections(*s.media, log));
        ScriptedPrompt prompt;
        QVERIFY(saveXml(*s.media, prompt));
        QCOMPARE(prompt.titles(), QStringList({"OK"}));
        // The real proof is this load from disk. A success box alone would not show that the file
        // can be read again.
        QVERIFY(s.load());
        const auto books = booksByPath(s.media->doc(), s.tree);
        QVERIFY(books.contains(b + "/book.rtf"));
        QCOMPARE(books.value(b + "/book.rtf").attribute("title"), title);
        QCOMPARE(books.value(b + "/book.rtf").attribute("author"), author);
        QCOMPARE(collectionsOf(s.media->doc(), s.tree).value(collection).size(), 2);
    }
}

// What the save is about to write is loaded first, byte for byte; a text that
// would not load again leaves the file and its copy as they were, and the
// message shows the record.
void TestXmlSave::saveReadsItsBytesBack()
{
    Storage s(false);
    const QString b = s.tree.booksRootRelative() + "/Shelf";
    s.tree.addBook(b + "/a.fb2");
    s.tree.writeDatabase({{b + "/a.fb2", 1}}, 5);
    QVERIFY(s.load());
    // The load reads the file but leaves it alone, so these bytes serve as the reference for both
    // the file and the missing backup at the end.
    const QByteArray before = s.fileBytes();
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    // No book reader hands out such a title any more; one put into the
    // document by any other way must still not reach the file.
    for (XmlElement e : elementsNamed(s.media->doc(), s.tree.bookElement()))
        e.setAttribute("title", QStringLiteral("Bell\x07"));
    ScriptedPrompt prompt;
    QVERIFY(!saveXml(*s.media, prompt));
    QCOMPARE(prompt.titles(), QStringList({"Can't save file"}));
    const QString text = prompt.boxes.first().text;
    QVERIFY2(text.contains("it would not load again.<br>Line: "), qPrintable(text));
    // Quotes appear as &quot; because the box shows rich text. The path tells the user which
    // record to look for.
    QVERIFY2(text.contains("path=&quot;" + b + "/a.fb2&quot;"), qPrintable(text));
    QCOMPARE(s.fileBytes(), before);
    // The check comes before the backup step, so a refused save also leaves an older backup in
    // place.
    QVERIFY(!QFile::exists(s.tree.databaseFile() + ".bak"));
}

void TestXmlSave::cancelRereads_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<QString>("kind");
    QTest::newRow("media.xml") << false << "Media";
    QTest::newRow("cache.xml") << true << "Cache";
}

void TestXmlSave::cancelRereads()
{
    QFETCH(bool, sdCard);
    QFETCH(QString, kind);
    UpdatedStorage s(sdCard);
    QVERIFY(s.prepare());
    const QByteArray original = readAll(s.tree.databaseFile());
    // Makes sure there is something to undo: the collection exists in the document only, since the
    // database was written without one.
    QVERIFY(!elementsNamed(s.media->doc(), s.tree.collectionElement()).isEmpty());

    ScriptedPrompt prompt;
    QVERIFY(cancelXml(*s.media, prompt));
    QVERIFY(prompt.boxes.isEmpty());
    // Cancelling loads the file again, so whatever the update added is gone: the collection, and
    // the record and cache entry of new.fb2, which leaves one of each.
    QVERIFY(elementsNamed(s.media->doc(), s.tree.collectionElement()).isEmpty());
    QCOMPARE(elementsNamed(s.media->doc(), s.tree.bookElement()).size(), 1);
    QCOMPARE(s.cache.size(), 1);
    QCOMPARE(readAll(s.tree.databaseFile()), original);

    // The storage went away: a warning, and the Media is no longer loaded.
    QDir(s.tree.root()).removeRecursively();
    // The same prompt is used again. It was empty until now, so the single warning belongs to this
    // call.
    QVERIFY(!cancelXml(*s.media, prompt));
    QCOMPARE(prompt.kinds(), QStringList({"warning"}));
    QCOMPARE(prompt.titles(), QStringList({kind + " file error"}));
    QVERIFY(prompt.boxes.first().text.startsWith(
        QStringLiteral("<b>%1 file error:</b><br><font color=#ff0000><b>Can't open file ").arg(kind)));
    QVERIFY(!s.media->isLoaded());
}

void TestXmlSave::textForm()
{
    XmlTree doc;
    QVERIFY(doc.setContent(
        QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<!-- c -->\n"
                       "<r z=\"1\" a=\"x&quot;&lt;&amp;&#xa;q\" m=\"\"><e>t &amp; &lt; &gt;</e>"
                       "<n><k/></n><![CDATA[a<b]]></r>")));
    // Attributes come out sorted by name, whatever their order in the source. The line break in an
    // attribute stays a reference, because a parser would turn a literal one into a blank. An
    // element with text stays on one line, and nothing is put before the CDATA section, as added
    // blanks would become part of the content.
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<!-- c -->\n"
                                            "<r a=\"x&quot;&lt;&amp;&#xa;q\" m=\"\" z=\"1\">\n"
                                            "    <e>t &amp; &lt; ></e>\n"
                                            "    <n>\n"
                                            "        <k/>\n"
                                            "    </n><![CDATA[a<b]]></r>\n");
    QCOMPARE(XmlText::toText(doc), expected);
    // The text parses back to the same document.
    XmlTree again;
    QVERIFY(again.setContent(XmlText::toText(doc)));
    // Writing the parsed text once more gives the same text, so repeated saves do not change the
    // layout of the file.
    QCOMPARE(XmlText::toText(again), expected);
}

void TestXmlSave::legacyEncodingKept()
{
    // The author is given as raw windows-1251 bytes and the title as a reference, since that
    // encoding has no code for its character. Both have to survive the round trip, each in its own
    // form.
    QByteArray data = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<cache nextID=\"1\">"
                      "<text path=\"a\" author=\"\xc6\xf3\xea\xee\xe2\" title=\"&#x6f22;\"/></cache>\n";
    XmlTree doc;
    QVERIFY(doc.setContent(decodeXml(data).text));
    QCOMPARE(XmlText::declaredEncoding(doc), QStringLiteral("windows-1251"));
    const QByteArray out = XmlText::toBytes(doc);
    QVERIFY(out.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"));
    QVERIFY(out.contains("author=\"\xc6\xf3\xea\xee\xe2\""));
    QVERIFY(out.contains("title=\"&#x6f22;\"")); // not in windows-1251
    QDomDocument again;
    // The bytes go to a separate parser that reads the encoding from the declaration, which shows
    // that the declaration and the bytes agree.
    QVERIFY(again.setContent(out, false));
    QCOMPARE(again.documentElement().firstChildElement().attribute("author"), QStringLiteral("Жуков"));
    QCOMPARE(again.documentElement().firstChildElement().attribute("title"), QString(QChar(0x6f22)));
}

QTEST_GUILESS_MAIN(TestXmlSave)
#include "tst_xmlsave.moc"
