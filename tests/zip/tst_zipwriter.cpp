// Zip: member names, order, methods and levels, headers as written, inputs
// that change or fail while added, and archives checked by Info-ZIP and Python.

#include "archivebuilder.h"
#include "ziptesthelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Builds repetitive text that compresses well and depends on size alone, so a test can call it
// again to get the expected bytes instead of keeping them. The chapter number runs 0 to 96 and
// starts over, and the last sentence is cut wherever size falls. Size 0 gives an empty array.
QByteArray bookText(int size)
{
    QByteArray text;
    int n = 0;
    while (text.size() < size)
        text += "Chapter " + QByteArray::number(n++ % 97) + ": it was a dark and stormy night. ";
    return text.left(size);
}

// Creates missing parent directories, writes the content and then sets the modification time,
// which ends up in the ZIP headers. The fixed default time keeps archives the same from run to
// run. A failed open, a short write or a refused time all give false, so callers wrap it in
// QVERIFY.
bool writeFile(const QString &path, const QByteArray &content,
    const QDateTime &modified = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)))
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    // The time is set through a second open, after close has flushed the data; a write flushed
    // later would move the modification time to now. ReadWrite is used because it does not
    // truncate the content just written.
    QFile touched(path);
    return touched.open(QIODevice::ReadWrite)
        && touched.setFileTime(modified, QFileDevice::FileModificationTime);
}

// An unreadable file gives the same empty array as an empty file, so the comparisons on its result
// are what reveal a failure.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Any result but Ok, a partly damaged archive included, gives an empty list. Tests therefore
// compare the names first: QCOMPARE leaves the test function on a mismatch, before entries.first()
// or at() can touch an empty list.
QList<ZipEntry> listArchive(const QString &path)
{
    UnZip unzip;
    return unzip.open(path) == UnZipResult::Ok ? unzip.entries() : QList<ZipEntry>();
}

// Keeps the order of the entries, so comparing the result checks member order and duplicates as
// well as spelling.
QStringList namesOf(const QList<ZipEntry> &entries)
{
    QStringList names;
    for (const ZipEntry &e : entries)
        names << e.name;
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name and is called before it. The class has no fields, so the tests share
// no state and each one sets up its own files and Zip object.
class TestZipWriter : public QObject
{
    Q_OBJECT

private slots:
    void levelChoice_data();
    void levelChoice();
    void treeLayout();
    void storedFileAndHeaders();
    void membersFromMemory();
    void modificationTimeAndNames_data();
    void modificationTimeAndNames();
    void callOrderErrors();
    void inputChangesOrFails_data();
    void inputChangesOrFails();
    void unreadableFileInSubdirectory();
    void fullDevice();
    void externalTools();
    void errorTexts_data();
    void errorTexts();
};

// Each row gives a file and a requested level, then the level and zlib strategy that must come
// out. Files below 60 bytes are stored whatever the level. In the rows with level 12 the choice
// depends on the file name: cover.jpg and notes.gz are stored, setup.exe gets level 2 and the
// others get level 9.
void TestZipWriter::levelChoice_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("expectedLevel"); // 0: stored
    QTest::addColumn<int>("strategy");
    // This row and the next pin the size limit from both sides, 59 stored and 60 deflated, so a
    // change from "less than" to "at most" fails one of them.
    QTest::newRow("59 bytes at level 9 are stored") << "short.txt" << 59 << 9 << 0 << 0;
    QTest::newRow("60 bytes at level 9 are deflated") << "short.txt" << 60 << 9 << 9 << 0;
    QTest::newRow("level 0 stores") << "text.xml" << 20000 << 0 << 0 << 0;
    QTest::newRow("level 1") << "text.xml" << 20000 << 1 << 1 << 0;
    QTest::newRow("12: cover.jpg stored") << "cover.jpg" << 20000 << 12 << 0 << 0;
    QTest::newRow("12: notes.gz stored") << "notes.gz" << 20000 << 12 << 0 << 0;
    QTest::newRow("12: NOTES.GZ stored, suffix case ignored") << "NOTES.GZ" << 20000 << 12 << 0 << 0;
    QTest::newRow("12: setup.exe at level 2") << "setup.exe" << 20000 << 12 << 2 << 0;
    QTest::newRow("12: text.xml at level 9") << "text.xml" << 20000 << 12 << 9 << 0;
    // notes.gz is stored but archive.tar.gz must be deflated, so looking at the part after the
    // last dot alone would break this row.
    QTest::newRow("12: archive.tar.gz at level 9") << "archive.tar.gz" << 20000 << 12 << 9 << 0;
    QTest::newRow("12: no suffix at level 9") << "README" << 20000 << 12 << 9 << 0;
    QTest::newRow("12: short cover.jpg stored") << "cover.jpg" << 30 << 12 << 0 << 0;
    // With a level named outright the picture is deflated, but with Z_RLE instead of zlib's
    // default strategy 0. The compressed size is what tells the two apart.
    QTest::newRow("png deflated run-length") << "image.png" << 20000 << 6 << 6 << int(Z_RLE);
}

// Adds one file through addTree, then checks the listing, the compressed size and the extracted
// bytes. The size check shows that the right level was used, and the extraction shows that the
// data can be read back.
void TestZipWriter::levelChoice()
{
    QFETCH(QString, fileName);
    QFETCH(int, size);
    QFETCH(int, level);
    QFETCH(int, expectedLevel);
    QFETCH(int, strategy);
    QTemporaryDir tmp;
    const QByteArray content = bookText(size);
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("tree/") + fileName), content));
    const QString archive = tmp.filePath(QStringLiteral("out.zip"));
    Zip zip;
    QCOMPARE(zip.create(archive), ZipResult::Ok);
    QCOMPARE(zip.addTree(tmp.filePath(QStringLiteral("tree")), level), ZipResult::Ok);
    QCOMPARE(zip.close(), ZipResult::Ok);

    const QList<ZipEntry> entries = listArchive(archive);
    QCOMPARE(namesOf(entries), QStringList {QStringLiteral("tree/") + fileName});
    const ZipEntry &e = entries.first();
    // In the ZIP format method 8 is deflate and 0 is stored, so expected levels 9, 6, 2 and 1 all
    // map to 8.
    QCOMPARE(e.method, quint16(expectedLevel ? 8 : 0));
    QCOMPARE(e.uncompressedSize, quint32(size));
    QCOMPARE(e.crc, crc32Of(content));
    // zlib is deterministic, so the size shows which level and strategy were used.
    const int expectedSize = expectedLevel ? rawDeflate(content, expectedLevel, strategy).size() : size;
    QCOMPARE(e.compressedSize, quint32(expectedSize));

    UnZip unzip;
    QCOMPARE(unzip.open(archive), UnZipResult::Ok);
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, e.name, &got), UnZipResult::Ok);
    QCOMPARE(got, content);
}

// Checks which directories get a member of their own and where it stands. Book/ and inner/ hold
// files directly and get none; D/E/ and deepest/ are empty, and D/ and only-dirs/ hold only
// directories, so these four do.
void TestZipWriter::treeLayout()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Book"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/D/E")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/only-dirs/inner/deepest")));
    QVERIFY(writeFile(root + QStringLiteral("/only-dirs/inner/x.txt"), "x"));
    QVERIFY(writeFile(root + QStringLiteral("/c.txt"), "c"));
    QVERIFY(writeFile(root + QStringLiteral("/B.txt"), "B"));
    QVERIFY(writeFile(root + QStringLiteral("/a.txt"), "a"));
    QVERIFY(writeFile(root + QStringLiteral("/.hidden"), "h"));

    const QString archive = tmp.filePath(QStringLiteral("out.zip"));
    Zip zip;
    QCOMPARE(zip.create(archive), ZipResult::Ok);
    // The root is passed with a trailing slash, and the names must still begin with "Book/" rather
    // than lose the directory name.
    QCOMPARE(zip.addTree(root + QLatin1Char('/'), 9), ZipResult::Ok);
    QCOMPARE(zip.close(), ZipResult::Ok);

    // Case is ignored in the order; directories without files of their own get a member after their children.
    const QList<ZipEntry> entries = listArchive(archive);
    // Sorting by character code would put B.txt before a.txt. With case ignored the order is a, B,
    // c, D, and only-dirs/ follows everything below it.
    QCOMPARE(namesOf(entries),
        (QStringList {"Book/.hidden", "Book/a.txt", "Book/B.txt", "Book/c.txt", "Book/D/E/", "Book/D/",
            "Book/only-dirs/inner/deepest/", "Book/only-dirs/inner/x.txt", "Book/only-dirs/"}));
    for (const ZipEntry &e : entries) {
        // A directory member is known by the slash at the end of its name and must be stored with
        // no data, so both sizes and the CRC are 0.
        if (e.name.endsWith(QLatin1Char('/'))) {
            QCOMPARE(e.method, quint16(0));
            QCOMPARE(e.uncompressedSize, 0u);
            QCOMPARE(e.compressedSize, 0u);
            QCOMPARE(e.crc, 0u);
        }
    }

    // A directory that holds only an empty directory: two members, inner first.
    QTemporaryDir tmp2;
    QVERIFY(QDir().mkpath(tmp2.filePath(QStringLiteral("D/E"))));
    // The same Zip object writes to the same path again. The listing below must hold the two new
    // names alone, which shows that create replaces the earlier archive and that close left the
    // object ready for reuse.
    QCOMPARE(zip.create(archive), ZipResult::Ok);
    QCOMPARE(zip.addTree(tmp2.filePath(QStringLiteral("D")), 12), ZipResult::Ok);
    QCOMPARE(zip.close(), ZipResult::Ok);
    QCOMPARE(namesOf(listArchive(archive)), (QStringList {"D/E/", "D/"}));
}

// Reads the raw bytes next to the parsed entries, so that header fields are checked at their
// positions in the ZIP format and not just through UnZip. Stored and deflated members are mixed in
// one archive, so both kinds of header get checked.
void TestZipWriter::storedFileAndHeaders()
{
    QTemporaryDir tmp;
    // Larger than one 256 KB chunk.
    const QByteArray big = bookText(300 * 1024);
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("big.bin")), big));
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("mimetype")), "application/epub+zip"));
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("tree/page.html")), bookText(5000)));

    const QString archive = tmp.filePath(QStringLiteral("out.zip"));
    Zip zip;
    QCOMPARE(zip.create(archive), ZipResult::Ok);
    QCOMPARE(zip.addStoredFile(tmp.filePath(QStringLiteral("mimetype"))), ZipResult::Ok);
    // The second argument goes in front of the bare file name: big.bin from the temporary
    // directory becomes OEBPS/big.bin, with nothing of its path on disk.
    QCOMPARE(
        zip.addStoredFile(tmp.filePath(QStringLiteral("big.bin")), QStringLiteral("OEBPS/")), ZipResult::Ok);
    QCOMPARE(zip.addTree(tmp.filePath(QStringLiteral("tree")), 9), ZipResult::Ok);
    QCOMPARE(zip.close(), ZipResult::Ok);

    const QByteArray bytes = readAll(archive);
    const QList<ZipEntry> entries = listArchive(archive);
    QCOMPARE(namesOf(entries), (QStringList {"mimetype", "OEBPS/big.bin", "tree/page.html"}));
    QCOMPARE(entries.at(1).method, quint16(0));
    QCOMPARE(entries.at(1).compressedSize, quint32(big.size()));
    // EPUB readers look for the mimetype at offset 30.
    QCOMPARE(bytes.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));

    // Every header as written: version needed 2.0, no flags, no extra field,
    // the local sizes equal the central ones; version made by 0.
    const char *p = bytes.constData();
    // The end record is 22 bytes long when the archive has no comment, so it is found by counting
    // back from the end of the file.
    const qint64 endAt = bytes.size() - 22;
    QCOMPARE(qFromLittleEndian<quint32>(p + endAt), 0x06054b50u);
    // Offsets 8 and 10 of the end record hold the member count for this disk and for the whole
    // archive; both must be 3.
    QCOMPARE(qFromLittleEndian<quint16>(p + endAt + 8), quint16(3));
    QCOMPARE(qFromLittleEndian<quint16>(p + endAt + 10), quint16(3));
    // Offset 16 holds where the central directory starts, and offset 12 its length. The length
    // must reach exactly to the end record, with no gap between them.
    qint64 cd = qFromLittleEndian<quint32>(p + endAt + 16);
    QCOMPARE(qFromLittleEndian<quint32>(p + endAt + 12), quint32(endAt - cd));
    for (const ZipEntry &e : entries) {
        QCOMPARE(qFromLittleEndian<quint32>(p + cd), 0x02014b50u);
        QCOMPARE(qFromLittleEndian<quint16>(p + cd + 4), quint16(0));
        QCOMPARE(qFromLittleEndian<quint16>(p + cd + 6), quint16(20));
        QCOMPARE(qFromLittleEndian<quint16>(p + cd + 8), quint16(0));
        QCOMPARE(qFromLittleEndian<quint16>(p + cd + 30), quint16(0));
        // Each central record points to its local header. CRC and sizes stand at 14, 18 and 22
        // there, and with no flags set there is no data descriptor to supply them later, so they
        // must already be right in the local header.
        const char *local = p + e.localHeaderOffset;
        QCOMPARE(qFromLittleEndian<quint32>(local), 0x04034b50u);
        QCOMPARE(qFromLittleEndian<quint16>(local + 4), quint16(20));
        QCOMPARE(qFromLittleEndian<quint16>(local + 28), quint16(0));
        QCOMPARE(qFromLittleEndian<quint32>(local + 14), e.crc);
        QCOMPARE(qFromLittleEndian<quint32>(local + 18), e.compressedSize);
        QCOMPARE(qFromLittleEndian<quint32>(local + 22), e.uncompressedSize);
        // Steps to the next central record: 46 fixed bytes plus the name, so 54 for "mimetype".
        // The extra field was checked to be empty above. A member comment is not counted, so one
        // would throw the walk off and fail the signature check or the last comparison.
        cd += 46 + qFromLittleEndian<quint16>(p + cd + 28);
    }
    // The walk must end exactly at the end record, which shows that no bytes lie between the last
    // central record and it.
    QCOMPARE(cd, endAt);
}

// Covers addData, where name and content come from memory and there is no file to take them from.
// The mimetype must land at the same fixed place as with addStoredFile, and the text and the
// picture must come back unchanged.
void TestZipWriter::membersFromMemory()
{
    QTemporaryDir tmp;
    const QString archive = tmp.filePath(QStringLiteral("book.epub"));
    const QByteArray text = bookText(100 * 1024);
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + bookText(2000);
    Zip zip;
    // The first call comes before create and must be refused. The archive made afterwards starts
    // with the real mimetype, so nothing of the refused "x" may remain.
    QCOMPARE(zip.addData(QStringLiteral("mimetype"), "x", 0), ZipResult::NoArchive);
    QCOMPARE(zip.create(archive), ZipResult::Ok);
    QCOMPARE(zip.addData(QStringLiteral("mimetype"), "application/epub+zip", 0), ZipResult::Ok);
    QCOMPARE(zip.addData(QStringLiteral("OEBPS/ch0.xhtml"), text, 6), ZipResult::Ok);
    QCOMPARE(zip.addData(QStringLiteral("OEBPS/images/a.png"), picture, Zip::AutoLevel), ZipResult::Ok);
    QCOMPARE(zip.addData(QStringLiteral("OEBPS/empty.css"), QByteArray(), 9), ZipResult::Ok);
    QCOMPARE(zip.close(), ZipResult::Ok);

    const QByteArray bytes = readAll(archive);
    QCOMPARE(bytes.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));
    const QList<ZipEntry> entries = listArchive(archive);
    QCOMPARE(namesOf(entries),
        (QStringList {"mimetype", "OEBPS/ch0.xhtml", "OEBPS/images/a.png", "OEBPS/empty.css"}));
    QCOMPARE(entries.at(0).method, quint16(0));
    QCOMPARE(entries.at(1).method, quint16(8));
    // The text is 102400 bytes, so the compressed member must be below 25600. The method number
    // alone would not show that the data really shrank.
    QVERIFY(entries.at(1).compressedSize < quint32(text.size() / 4));
    QCOMPARE(entries.at(2).method, quint16(0)); // pictures are stored
    QCOMPARE(entries.at(3).uncompressedSize, quint32(0));

    UnZip unzip;
    QCOMPARE(unzip.open(archive), UnZipResult::Ok);
    QByteArray content;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("OEBPS/ch0.xhtml"), &content), UnZipResult::Ok);
    QCOMPARE(content, text);
    QCOMPARE(extractToBytes(unzip, QStringLiteral("OEBPS/images/a.png"), &content), UnZipResult::Ok);
    QCOMPARE(content, picture);
}

// Expected times are in the packed DOS form. The time is hours * 2048 + minutes * 32 + seconds /
// 2, and the date is (year - 1980) * 512 + month * 32 + day. For 2024-03-05 10:20:31 that gives
// 21135, with 31 seconds halved to 15, and 22629, with 44 as the year.
void TestZipWriter::modificationTimeAndNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QString>("memberName");
    QTest::addColumn<int>("dosTime");
    QTest::addColumn<int>("dosDate");
    QTest::addColumn<int>("flags");
    QTest::newRow("odd seconds round down")
        << "a.txt" << QDateTime(QDate(2024, 3, 5), QTime(10, 20, 31)) << "t/a.txt"
        << (10 * 2048 + 20 * 32 + 15) << (44 * 512 + 3 * 32 + 5) << 0;
    // DOS dates cannot go below 1980-01-01. The time of day is dropped too: noon in 1970 becomes
    // midnight on that first day, time 0 and date 33.
    QTest::newRow("1970 is clamped to 1980") << "a.txt" << QDateTime(QDate(1970, 1, 1), QTime(12, 0))
                                             << "t/a.txt" << 0 << (0 * 512 + 1 * 32 + 1) << 0;
    // Names beyond ASCII are written in UTF-8, with flag bit 11 telling
    // other tools so.
    QTest::newRow("Latin-1 name") << QStringLiteral("caf\u00e9.txt")
                                  << QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58))
                                  << QStringLiteral("t/caf\u00e9.txt") << (23 * 2048 + 59 * 32 + 29)
                                  << (20 * 512 + 12 * 32 + 31) << 0x0800;
    QTest::newRow("Cyrillic name") << QStringLiteral("\u043a\u043d\u0438\u0433\u0430.fb2")
                                   << QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))
                                   << QStringLiteral("t/\u043a\u043d\u0438\u0433\u0430.fb2")
                                   << (10 * 2048 + 20 * 32 + 15) << (44 * 512 + 3 * 32 + 5) << 0x0800;
}

// Checks name, time and flags in the central directory, then flags and name again in the local
// header, and last lets Python decode the name on its own.
void TestZipWriter::modificationTimeAndNames()
{
    QFETCH(QString, fileName);
    QFETCH(QDateTime, modified);
    QFETCH(QString, memberName);
    QFETCH(int, dosTime);
    QFETCH(int, dosDate);
    QFETCH(int, flags);
    QTemporaryDir tmp;
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("t/") + fileName), "content", modified));
    const QString archive = tmp.filePath(QStringLiteral("out.zip"));
    Zip zip;
    QCOMPARE(zip.create(archive), ZipResult::Ok);
    QCOMPARE(zip.addTree(tmp.filePath(QStringLiteral("t")), 9), ZipResult::Ok);
    QCOMPARE(zip.close(), ZipResult::Ok);
    const QList<ZipEntry> entries = listArchive(archive);
    QCOMPARE(namesOf(entries), QStringList {memberName});
    QCOMPARE(int(entries.first().modTime), dosTime);
    QCOMPARE(int(entries.first().modDate), dosDate);
    QCOMPARE(int(entries.first().flags), flags);
    // The local header says the same, and holds the same name bytes.
    const QByteArray bytes = readAll(archive);
    // Lengths must be counted in UTF-8 bytes, not characters: the Cyrillic member name has 11
    // characters but takes 16 bytes.
    const QByteArray name = memberName.toUtf8();
    // The archive has one member, whose local header starts at byte 0, so its flags stand at
    // offset 6 and its name at offset 30.
    QCOMPARE(int(qFromLittleEndian<quint16>(bytes.constData() + 6)), flags);
    QCOMPARE(bytes.mid(30, name.size()), name);

    // Python's zipfile takes names without the flag as code page 437.
    const ToolRun py = runTool(QStringLiteral("python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1])"
                           ".namelist()[0].encode('utf-8'))"),
            archive});
    // The skip comes after all the checks that need no tool, so those have run even where Python
    // is absent.
    if (!py.started)
        QSKIP("python3 is not installed");
    QCOMPARE(py.exitCode, 0);
    // The script writes raw UTF-8 to the output buffer, so the console's encoding has no part in
    // the comparison.
    QCOMPARE(QString::fromUtf8(py.output), memberName);
}

// Calls made in the wrong order or with bad paths must give a definite result and leave the same
// Zip object usable: it goes on to create and close an archive after the refusals.
void TestZipWriter::callOrderErrors()
{
    QTemporaryDir tmp;
    const QString archive = tmp.filePath(QStringLiteral("out.zip"));
    Zip zip;
    // Closing with nothing open counts as success and must not create a file.
    QCOMPARE(zip.close(), ZipResult::Ok);
    QVERIFY(!QFile::exists(archive));
    QCOMPARE(zip.addTree(tmp.path(), 9), ZipResult::NoArchive);
    // The archive path does not exist yet, but the result must be NoArchive and not NoSuchFile, so
    // the missing archive is reported ahead of the missing input.
    QCOMPARE(zip.addStoredFile(archive), ZipResult::NoArchive);
    QCOMPARE(zip.create(tmp.filePath(QStringLiteral("missing/out.zip"))), ZipResult::CannotOpenFile);

    QCOMPARE(zip.create(archive), ZipResult::Ok);
    QCOMPARE(zip.addTree(tmp.filePath(QStringLiteral("missing")), 9), ZipResult::NoSuchFile);
    QCOMPARE(zip.addStoredFile(tmp.filePath(QStringLiteral("missing.txt"))), ZipResult::NoSuchFile);
    // A directory does exist, so this is CannotOpenFile and not NoSuchFile.
    QCOMPARE(zip.addStoredFile(tmp.path()), ZipResult::CannotOpenFile);
    QCOMPARE(zip.close(), ZipResult::Ok);
    // An archive with no members is still a valid empty archive.
    UnZip unzip;
    QCOMPARE(unzip.open(archive), UnZipResult::Ok);
    QVERIFY(unzip.entryNames().isEmpty());
    // With no members, the file consists of the 22-byte end record alone.
    QCOMPARE(QFileInfo(archive).size(), 22);
}

// The row with asTree set names a directory, so addTree meets the small files inside it. Such a
// file claims a whole memory page as its size but yields a short value, which puts it above the
// 60-byte limit and on the deflating path. Files under /proc report size 0 however much they
// yield, and reading /proc/self/mem from the start fails because nothing is mapped at address 0.
void TestZipWriter::inputChangesOrFails_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("asTree");
    // Kernel files make the cases repeatable: their size says one thing and
    // reading yields another, or reading fails outright.
    QTest::newRow("file yields more than its size (stored)") << "/proc/self/status" << false;
    QTest::newRow("file yields less than its size (stored)")
        << "/sys/kernel/mm/transparent_hugepage/enabled" << false;
    QTest::newRow("file yields less than its size (deflated)")
        << "/sys/kernel/mm/transparent_hugepage/khugepaged" << true;
    QTest::newRow("read fails (stored)") << "/proc/self/mem" << false;
}

void TestZipWriter::inputChangesOrFails()
{
    QFETCH(QString, path);
    QFETCH(bool, asTree);
    if (!QFileInfo::exists(path))
        QSKIP("this system has no such kernel file");
    QTemporaryDir tmp;
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("first.txt")), bookText(1000)));
    const QString archive = tmp.filePath(QStringLiteral("out.zip"));
    Zip zip;
    QCOMPARE(zip.create(archive), ZipResult::Ok);
    QCOMPARE(zip.addStoredFile(tmp.filePath(QStringLiteral("first.txt"))), ZipResult::Ok);
    // Taken from the file on disk while the archive is still open, so the sum further down relies
    // on the first member having been written out by then: 30 header bytes, 9 name bytes and 1000
    // stored bytes, 1039 in all.
    const qint64 sizeBefore = QFileInfo(archive).size();
    // Too many bytes, too few bytes and a failed read must all give the same FileReadError, and
    // the archive must still close normally afterwards.
    QCOMPARE(asTree ? zip.addTree(path, 9) : zip.addStoredFile(path), ZipResult::FileReadError);
    QCOMPARE(zip.close(), ZipResult::Ok);

    // The failed member left nothing behind: the archive is the first member plus its directory.
    QCOMPARE(QFileInfo(archive).size(), sizeBefore + 46 + 9 + 22);
    UnZip unzip;
    QCOMPARE(unzip.open(archive), UnZipResult::Ok);
    QCOMPARE(unzip.entryNames(), QStringList {"first.txt"});
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("first.txt"), &got), UnZipResult::Ok);
    QCOMPARE(got, bookText(1000));
}

// An error deep in the tree must reach the caller of addTree and stop the walk there. a.txt comes
// before sub/ and stays in the archive, while z.txt would come after it and must not appear.
void TestZipWriter::unreadableFileInSubdirectory()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        QSKIP("running as root: permissions cannot make a file unreadable");
#endif
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("T"));
    QVERIFY(writeFile(root + QStringLiteral("/a.txt"), bookText(100)));
    QVERIFY(writeFile(root + QStringLiteral("/sub/locked.txt"), bookText(100)));
    QVERIFY(writeFile(root + QStringLiteral("/z.txt"), bookText(100)));
    // Leaves the owner write permission without read, so the file is found and listed but cannot
    // be opened for reading.
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/sub/locked.txt"), QFileDevice::WriteOwner));
    const QString archive = tmp.filePath(QStringLiteral("out.zip"));
    Zip zip;
    QCOMPARE(zip.create(archive), ZipResult::Ok);
    QCOMPARE(zip.addTree(root, 9), ZipResult::CannotOpenFile);
    QCOMPARE(zip.close(), ZipResult::Ok);
    QCOMPARE(namesOf(listArchive(archive)), QStringList {"T/a.txt"});
}

// /dev/full can be opened like a file, but each write to it fails as if the disk were full. That
// is why create succeeds here and the error shows up later.
void TestZipWriter::fullDevice()
{
    const QString full = QStringLiteral("/dev/full");
    if (!QFileInfo::exists(full))
        QSKIP("this system has no /dev/full");
    QTemporaryDir tmp;
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("big.txt")), bookText(300 * 1024)));
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("small.txt")), bookText(100)));
    Zip zip;
    QCOMPARE(zip.create(full), ZipResult::Ok);
    // 300 KB is too much to wait in a small buffer, so the error has to appear during the add, and
    // close must report it again instead of hiding it.
    QCOMPARE(zip.addStoredFile(tmp.filePath(QStringLiteral("big.txt"))), ZipResult::FileWriteError);
    QCOMPARE(zip.close(), ZipResult::FileWriteError);
    // A failed close must still let go of the archive; the next create on the same object depends
    // on that.
    QVERIFY(!zip.isOpen());
    // Small writes wait in a buffer; the failure must still surface, at the latest at close.
    QCOMPARE(zip.create(full), ZipResult::Ok);
    // The result is kept rather than compared with one value, since whether this call already
    // flushes the buffer is left open. The close has to report FileWriteError in either case.
    const ZipResult added = zip.addStoredFile(tmp.filePath(QStringLiteral("small.txt")));
    const ZipResult closed = zip.close();
    QVERIFY(added != ZipResult::Ok || closed != ZipResult::Ok);
    QCOMPARE(closed, ZipResult::FileWriteError);
}

// Builds one archive and has unzip, zipinfo and Python's zipfile each read it. Every tool is
// optional: an absent one is named in a warning, and the test is skipped if none could run.
void TestZipWriter::externalTools()
{
    // A small book-like tree written at level 12, then judged by tools no one here wrote.
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("book"));
    QByteArray noise;
    quint32 seed = 7;
    for (int i = 0; i < 40000; ++i) {
        // A fixed seed gives the same noise on each run, and quint32 wraps on overflow by
        // definition. The top byte is taken because the low bits of such a generator repeat after
        // short periods.
        seed = seed * 1103515245 + 12345;
        noise += char(seed >> 24);
    }
    // The name serves both as the member name and as the path below the temporary directory. The
    // method is written the way zipinfo prints it.
    struct File
    {
        QString name;
        QByteArray content;
        QString method;
    };
    // The list must stand in the order in which addTree writes the members, because expectedNames
    // is built from it. zipinfo takes the last letter of "defN" from flag bits that are zero here,
    // so setup.exe at level 2 and text.xml at level 9 look the same. empty.txt is stored for being
    // under 60 bytes.
    const QList<File> files = {
        {QStringLiteral("book/META-INF/container.xml"), bookText(300), QStringLiteral("defN")},
        {QStringLiteral("book/OEBPS/cover.jpg"), noise, QStringLiteral("stor")},
        {QStringLiteral("book/OEBPS/empty.txt"), QByteArray(), QStringLiteral("stor")},
        {QStringLiteral("book/OEBPS/setup.exe"), bookText(70000), QStringLiteral("defN")},
        {QStringLiteral("book/OEBPS/text.xml"), bookText(300000), QStringLiteral("defN")},
    };
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("mimetype")), "application/epub+zip"));
    for (const File &f : files)
        QVERIFY(writeFile(tmp.filePath(f.name), f.content));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/OEBPS/fonts")));

    const QString archive = tmp.filePath(QStringLiteral("out.zip"));
    Zip zip;
    QCOMPARE(zip.create(archive), ZipResult::Ok);
    QCOMPARE(zip.addStoredFile(tmp.filePath(QStringLiteral("mimetype"))), ZipResult::Ok);
    QCOMPARE(zip.addTree(root, Zip::AutoLevel), ZipResult::Ok);
    QCOMPARE(zip.close(), ZipResult::Ok);

    QStringList expectedNames {QStringLiteral("mimetype")};
    for (const File &f : files)
        expectedNames << f.name;
    // Index 4 lies between empty.txt at 3 and setup.exe, because the empty directory fonts is
    // sorted among the files by name. Adding a file to the list above may shift this index.
    expectedNames.insert(4, QStringLiteral("book/OEBPS/fonts/"));
    expectedNames << QStringLiteral("book/"); // it holds only directories

    int toolsRun = 0;
    QStringList missing;
    const ToolRun test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    if (!test.started) {
        missing << QStringLiteral("unzip");
    } else {
        ++toolsRun;
        QVERIFY2(test.exitCode == 0 && test.output.contains("No errors detected"), test.output.constData());
        for (const File &f : files) {
            // The -p option writes nothing but the member's content to standard output, so it can
            // be compared byte for byte.
            const ToolRun pipe = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, f.name});
            QCOMPARE(pipe.exitCode, 0);
            QVERIFY(pipe.output == f.content);
        }
    }

    const ToolRun info = runTool(QStringLiteral("zipinfo"), {archive});
    if (!info.started) {
        missing << QStringLiteral("zipinfo");
    } else {
        ++toolsRun;
        QCOMPARE(info.exitCode, 0);
        // Lines look like "-rw----     0.0 fat    20000 b- defN 24-Mar-05 10:20 book/OEBPS/text.xml".
        QStringList names;
        for (const QByteArray &line : info.output.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // The size line at the top and the totals line at the bottom also split into nine
            // words. Their second words, "file" and "files,", have no dot, whereas a member line
            // has the version "0.0" there.
            if (fields.size() != 9 || !fields.at(1).contains('.'))
                continue;
            names << QString::fromLatin1(fields.at(8));
            for (const File &f : files) {
                // mimetype and the two directories match nothing in the list, so their methods are
                // not compared; their names still count in the comparison after the loop.
                if (f.name == names.last())
                    QCOMPARE(QString::fromLatin1(fields.at(5)), f.method);
            }
        }
        QCOMPARE(names, expectedNames);
    }

    const QString script = QStringLiteral(R"(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({'bad': z.testzip(), 'members': [[i.filename, i.compress_type, i.file_size, i.CRC,
      i.create_version, i.extract_version] for i in z.infolist()]}))
)");
    const ToolRun py = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, archive});
    if (!py.started) {
        missing << QStringLiteral("python3");
    } else {
        ++toolsRun;
        QVERIFY2(py.exitCode == 0, py.output.constData());
        const QJsonObject result = QJsonDocument::fromJson(py.output).object();
        // testzip gives None when each member's CRC is right, which arrives as JSON null. If the
        // output could not be parsed, the value would be undefined, which isNull does not accept,
        // so that fails here as well.
        QVERIFY(result.value(QStringLiteral("bad")).isNull());
        const QJsonArray members = result.value(QStringLiteral("members")).toArray();
        QStringList names;
        for (const QJsonValue &m : members) {
            const QJsonArray a = m.toArray();
            names << a.at(0).toString();
            QCOMPARE(a.at(4).toInt(), 0);
            QCOMPARE(a.at(5).toInt(), 20);
            for (const File &f : files) {
                if (f.name != names.last())
                    continue;
                QCOMPARE(a.at(1).toInt(), f.method == QLatin1String("stor") ? 0 : 8);
                QCOMPARE(a.at(2).toInt(), f.content.size());
                // A CRC can exceed the range of int, where toInt would return its default of 0. A
                // double holds any 32-bit value exactly.
                QCOMPARE(quint32(a.at(3).toDouble()), crc32Of(f.content));
            }
        }
        QCOMPARE(names, expectedNames);
    }
    if (!missing.isEmpty())
        qWarning("not checked by %s: not installed", qPrintable(missing.join(QStringLiteral(", "))));
    if (toolsRun == 0)
        QSKIP("none of unzip, zipinfo and python3 is installed");
}

// Rows use plain numbers, so they pin the numeric value of each result as well as its text. 3 is a
// gap between the named values and 42 lies past them; both must give the fallback text.
void TestZipWriter::errorTexts_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("Ok") << 0 << "ZIP operation completed successfully.";
    QTest::newRow("ZlibNotLoaded") << 1 << "Failed to initialize or load zlib library.";
    QTest::newRow("ZlibFailed") << 2 << "zlib library error.";
    QTest::newRow("3") << 3 << "Unknown error.";
    QTest::newRow("CannotOpenFile") << 4 << "Unable to create or open file.";
    QTest::newRow("NoArchive") << 5 << "No archive has been created yet.";
    QTest::newRow("NoSuchFile") << 6 << "File or directory does not exist.";
    QTest::newRow("FileReadError") << 7 << "File read error.";
    QTest::newRow("FileWriteError") << 8 << "File write error.";
    QTest::newRow("FileSeekError") << 9 << "File seek error.";
    QTest::newRow("42") << 42 << "Unknown error.";
}

void TestZipWriter::errorTexts()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(Zip::errorText(ZipResult(value)), text);
}

// Starts a QCoreApplication, so the tests run without a display. The .moc include after it is
// needed because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
