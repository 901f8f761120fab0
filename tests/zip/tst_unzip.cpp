// UnZip against archives from Info-ZIP and Python, hand-built archives that
// bend one field at a time, and hostile input.

#include "archivebuilder.h"
#include "ziptesthelpers.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// SHELFWISE_TEST_DATA must be defined as a string literal, because it is joined with "/zip/" at
// compile time.
QString dataPath(const QString &name)
{
    return QStringLiteral(SHELFWISE_TEST_DATA "/zip/") + name;
}

// The lines "1" to "500", each with a newline: 18 + 270 + 1604 = 1892 bytes. The script in
// pythonArchives() writes the same text, so both must change together.
QByteArray numbersText()
{
    QByteArray text;
    for (int i = 1; i <= 500; ++i)
        text += QByteArray::number(i) + '\n';
    return text;
}

// Contents of the fixture sources (tests/data/zip/README.md).
QByteArray fixtureContent(const QString &name)
{
    // Any name other than these two, empty.txt included, gives empty content.
    if (name == QLatin1String("hello.txt"))
        return "Hello, Shelfwise!\n";
    if (name == QLatin1String("numbers.txt"))
        return numbersText();
    return QByteArray("");
}

// Text and noise mixed, large enough to cross several 256 KB chunks.
QByteArray largeContent()
{
    QByteArray data;
    // A fixed seed gives the same bytes on each run. The multiplication below wraps at 32 bits,
    // which is well defined for unsigned numbers, and the top byte of each value is used.
    quint32 seed = 12345;
    // Stops just past 716800 bytes, so the 256 KB borders at 262144 and 524288 are crossed. The
    // noise hardly compresses, which keeps the deflated form above 256 KB too.
    while (data.size() < 700 * 1024) {
        data += "line " + QByteArray::number(data.size()) + " of a long book\n";
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1103515245 + 12345;
            data += char(seed >> 24);
        }
    }
    return data;
}

// Overwrites bytes in place and keeps the length, so all other offsets stay valid. The caller
// makes sure that the position lies inside the array.
void put16(QByteArray &bytes, qint64 at, quint16 v)
{
    qToLittleEndian(v, bytes.data() + at);
}

void put32(QByteArray &bytes, qint64 at, quint32 v)
{
    qToLittleEndian(v, bytes.data() + at);
}

// An output that is full from the start.
class RefusingDevice : public QIODevice
{
public:
    // Opened here so that the reader gets a device ready for writing and meets the failure only in
    // write().
    RefusingDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// One stored and one deflated member, so a test using it covers both ways of extracting.
QByteArray twoMemberArchive()
{
    return buildArchive(
        {RawMember::stored("a.txt", "first member\n"), RawMember::deflated("b.txt", numbersText())})
        .bytes;
}

} // namespace

// Every test builds its own UnZip, so no open archive and no password carries over from one test
// or row to the next.
class TestUnZip : public QObject
{
    Q_OBJECT

private slots:
    void toolArchives_data();
    void toolArchives();
    void infoZipAtRunTime_data();
    void infoZipAtRunTime();
    void pythonArchives_data();
    void pythonArchives();
    void endRecordSearch_data();
    void endRecordSearch();
    void notArchives_data();
    void notArchives();
    void memberSelection_data();
    void memberSelection();
    void namesAreExact();
    void nameEncodings_data();
    void nameEncodings();
    void dataDescriptors_data();
    void dataDescriptors();
    void largeMembersStream_data();
    void largeMembersStream();
    void headerMismatch_data();
    void headerMismatch();
    void damagedData_data();
    void damagedData();
    void hostileInput_data();
    void hostileInput();
    void partlyDamagedDirectory();
    void everyTruncationFails();
    void encryption_data();
    void encryption();
    void devicesAndOwnership();
    void outputRefusesWrites();
    void fuzzRegressions_data();
    void fuzzRegressions();
};

void TestUnZip::toolArchives_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Info-ZIP with comment")
        << "infozip-comment.zip" << QStringList {"hello.txt", "numbers.txt", "empty.txt"};
    QTest::newRow("Info-ZIP to a pipe, data descriptors")
        << "infozip-streamed.zip" << QStringList {"hello.txt", "numbers.txt"};
    // The member read from stdin has ZIP64 sizes in its data descriptor.
    QTest::newRow("Info-ZIP stdin member needs ZIP64")
        << "infozip-stdin-zip64.zip" << QStringList {"hello.txt", "-"};
    QTest::newRow("Python, unseekable output")
        << "python-descriptor.zip" << QStringList {"hello.txt", "numbers.txt"};
}

// Extracts each member twice in a row, which shows that a first extraction leaves nothing behind,
// such as a read position, that the second depends on.
void TestUnZip::toolArchives()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, names);
    UnZip unzip;
    QCOMPARE(unzip.open(dataPath(fixture)), UnZipResult::Ok);
    QCOMPARE(unzip.entryNames(), names);
    for (const QString &name : names) {
        QByteArray content;
        QCOMPARE(extractToBytes(unzip, name, &content), UnZipResult::Ok);
        // Info-ZIP names a member read from standard input "-"; in these archives it holds the
        // number list.
        const QByteArray expected = name == QLatin1String("-") ? numbersText() : fixtureContent(name);
        QCOMPARE(content, expected);
        // A second extraction of the same member gives the same bytes.
        QCOMPARE(extractToBytes(unzip, name, &content), UnZipResult::Ok);
        QCOMPARE(content, expected);
    }
    // The archive has no member called "none", yet the answer is NoDevice: the output device must
    // be checked before the name is looked up. With a device the same name gives NotFound.
    QCOMPARE(unzip.extractEntry(QStringLiteral("none"), nullptr), UnZipResult::NoDevice);
    QByteArray none;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("none"), &none), UnZipResult::NotFound);
}

// The input column is what zip reads from standard input: the content of the member "-", the
// archive comment for -z, or nothing.
void TestUnZip::infoZipAtRunTime_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("names");
    const QStringList files {"hello.txt", "numbers.txt", "empty.txt"};
    // The first "-" sends the archive to standard output and the second takes the member from
    // standard input. -fz- keeps ZIP64 out, while -fz in the rows below forces it.
    QTest::newRow("stdin to a pipe: data descriptors")
        << QStringList {"-q", "-fz-", "-", "-"} << numbersText() << QString() << QStringList {"-"};
    // "--" ends the options, so the names after it are taken as files only.
    QTest::newRow("stored") << (QStringList {"-q", "-0", "-", "--"} + files) << QByteArray() << QString()
                            << files;
    QTest::newRow("comment of two lines") << (QStringList {"-q", "-z", "-", "--"} + files)
                                          << QByteArray("A comment\nof two lines\n") << QString() << files;
    QTest::newRow("ZIP64 forced (-fz)") << (QStringList {"-q", "-fz", "-", "--"} + files) << QByteArray()
                                        << QString() << files;
    QTest::newRow("ZIP64 forced, stdin to a pipe")
        << QStringList {"-q", "-fz", "-", "-"} << numbersText() << QString() << QStringList {"-"};
    // The password contains a space and is passed as a single argument, with no shell in between
    // to split it.
    QTest::newRow("encrypted to a pipe")
        << (QStringList {"-q", "-P", "pass word", "-", "--"} + files) << QByteArray() << "pass word" << files;
}

void TestUnZip::infoZipAtRunTime()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, password);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    // Writes all three source files for every row, even for rows that read only from standard
    // input, so the arguments alone decide what goes into the archive.
    for (const QString &name :
        {QStringLiteral("hello.txt"), QStringLiteral("numbers.txt"), QStringLiteral("empty.txt")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fixtureContent(name));
    }
    // The archive goes to stdout, a pipe, so Info-ZIP cannot seek back.
    const ToolRun run = runTool(QStringLiteral("zip"), arguments, dir.path(), input);
    if (!run.started)
        QSKIP("Info-ZIP zip is not installed");
    QVERIFY2(run.exitCode == 0, run.errors.constData());

    UnZip unzip;
    // Empty for the rows without encryption, which must read normally with an empty password set.
    unzip.setPassword(password);
    QCOMPARE(openBytes(unzip, run.output), UnZipResult::Ok);
    QCOMPARE(unzip.entryNames(), names);
    for (const QString &name : names) {
        QByteArray got;
        QCOMPARE(extractToBytes(unzip, name, &got), UnZipResult::Ok);
        QCOMPARE(got, name == QLatin1String("-") ? numbersText() : fixtureContent(name));
    }
}

// The comment lengths run from none to 65535, the most that the 16-bit length field of the end
// record can hold.
void TestUnZip::pythonArchives_data()
{
    QTest::addColumn<QString>("compression");
    QTest::addColumn<int>("commentLength");
    QTest::addColumn<bool>("unseekable");
    // "force": force_zip64 on the streamed member (ZIP64 local header, 4.5);
    // "limits": ZIP64 limits lowered to a few bytes, so every size and offset
    // is a placeholder with its value in the extra field, and the archive
    // ends with a ZIP64 end record and its locator.
    QTest::addColumn<QString>("zip64");
    QTest::newRow("stored, no comment") << "ZIP_STORED" << 0 << false << "";
    QTest::newRow("deflated, 1-byte comment") << "ZIP_DEFLATED" << 1 << false << "";
    QTest::newRow("deflated, 65535-byte comment") << "ZIP_DEFLATED" << 65535 << false << "";
    QTest::newRow("stored, descriptors, 2-byte comment") << "ZIP_STORED" << 2 << true << "";
    QTest::newRow("deflated, descriptors, 3-byte comment") << "ZIP_DEFLATED" << 3 << true << "";
    QTest::newRow("force_zip64, deflated") << "ZIP_DEFLATED" << 0 << false << "force";
    QTest::newRow("force_zip64, descriptors") << "ZIP_DEFLATED" << 0 << true << "force";
    QTest::newRow("ZIP64 everywhere, stored") << "ZIP_STORED" << 0 << false << "limits";
    QTest::newRow("ZIP64 everywhere, deflated, comment") << "ZIP_DEFLATED" << 5 << false << "limits";
}

void TestUnZip::pythonArchives()
{
    QFETCH(QString, compression);
    QFETCH(int, commentLength);
    QFETCH(bool, unseekable);
    QFETCH(QString, zip64);
    QTemporaryDir dir;
    // The arguments are the output path, the compression constant, the comment length, the pipe
    // flag and the ZIP64 mode. Pipe cannot seek, so zipfile has to put sizes into data
    // descriptors; its bytes are saved to the path at the end. With the limits lowered to 4 bytes
    // and 1 file, three small members already need ZIP64 records. In the raw string, \n reaches
    // Python as an escape.
    const QString script = QStringLiteral(R"(
import io, sys, zipfile
class Pipe(io.RawIOBase):
    def __init__(self): self.data = bytearray()
    def writable(self): return True
    def write(self, b): self.data += b; return len(b)
method = getattr(zipfile, sys.argv[2])
force = sys.argv[5] in ('force', 'limits')
if sys.argv[5] == 'limits':
    zipfile.ZIP64_LIMIT = 4
    zipfile.ZIP_FILECOUNT_LIMIT = 1
target = Pipe() if sys.argv[4] == '1' else open(sys.argv[1], 'wb')
with zipfile.ZipFile(target, 'w', method) as z:
    z.comment = b'c' * int(sys.argv[3])
    z.writestr('hello.txt', b'Hello, Shelfwise!\n')
    with z.open('dir/numbers.txt', 'w', force_zip64=force) as f:
        f.write(''.join('%d\n' % i for i in range(1, 501)).encode())
    z.writestr('empty.txt', b'')
if sys.argv[4] == '1':
    open(sys.argv[1], 'wb').write(target.data)
)");
    const QString path = dir.filePath(QStringLiteral("py.zip"));
    // An empty ZIP64 mode is passed as "-", which matches neither "force" nor "limits" in the
    // script.
    const ToolRun run = runTool(QStringLiteral("python3"),
        {QStringLiteral("-c"), script, path, compression, QString::number(commentLength),
            unseekable ? QStringLiteral("1") : QStringLiteral("0"), zip64.isEmpty() ? QStringLiteral("-") : zip64});
    if (!run.started)
        QSKIP("python3 is not installed: no zipfile archives to read");
    QVERIFY2(run.exitCode == 0, run.output.constData());

    UnZip unzip;
    QCOMPARE(unzip.open(path), UnZipResult::Ok);
    QCOMPARE(unzip.entryNames(), (QStringList {"hello.txt", "dir/numbers.txt", "empty.txt"}));
    QByteArray content;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("hello.txt"), &content), UnZipResult::Ok);
    QCOMPARE(content, fixtureContent(QStringLiteral("hello.txt")));
    QCOMPARE(extractToBytes(unzip, QStringLiteral("dir/numbers.txt"), &content), UnZipResult::Ok);
    QCOMPARE(content, numbersText());
    QCOMPARE(extractToBytes(unzip, QStringLiteral("empty.txt"), &content), UnZipResult::Ok);
    QVERIFY(content.isEmpty());
}

void TestUnZip::endRecordSearch_data()
{
    QTest::addColumn<QByteArray>("comment");
    QTest::newRow("no comment: found in the last 22 bytes") << QByteArray();
    QTest::newRow("1 byte") << QByteArray("x");
    QTest::newRow("2 bytes") << QByteArray("xy");
    QTest::newRow("3 bytes") << QByteArray("xyz");
    QTest::newRow("100 bytes") << QByteArray(100, 'c');
    QTest::newRow("65535 bytes") << QByteArray(65535, 'c');
    // A comment that holds an end record of its own pointing nowhere.
    QByteArray fake("PK\x05\x06", 4);
    // Completes a full record of 22 bytes: signature, 6 zero bytes, an entry count of 9, a
    // directory size of 0, the offset 65535 and a comment length of 0. The offset lies far beyond
    // this small archive.
    fake += QByteArray(6, '\0') + QByteArray("\x09\x00", 2) + QByteArray(4, '\0')
        + QByteArray("\xff\xff\x00\x00", 4) + QByteArray("\x00\x00", 2);
    QTest::newRow("end record inside the comment") << QByteArray("before " + fake + " after");
    // The harder case: this false record ends exactly where the file ends and its comment length
    // of 0 fits. Only its directory offset gives it away, and the search has to go on to the real
    // record.
    QTest::newRow("end record at the comment's end") << QByteArray("before " + fake);
}

void TestUnZip::endRecordSearch()
{
    QFETCH(QByteArray, comment);
    UnZip unzip;
    QCOMPARE(openBytes(unzip, buildArchive({RawMember::stored("a.txt", "first member\n")}, comment).bytes),
        UnZipResult::Ok);
    QCOMPARE(unzip.entryNames(), QStringList {"a.txt"});
    QByteArray content;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("a.txt"), &content), UnZipResult::Ok);
    QCOMPARE(content, QByteArray("first member\n"));
}

void TestUnZip::notArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<UnZipResult>("result");
    QTest::newRow("empty") << QByteArray() << UnZipResult::NotAnArchive;
    // One byte less than the smallest possible end record, which has 22 bytes.
    QTest::newRow("21 bytes") << QByteArray(21, 'x') << UnZipResult::NotAnArchive;
    QTest::newRow("44 bytes of text") << QByteArray(44, 'x') << UnZipResult::NotAnArchive;
    QTest::newRow("100 KB of text") << QByteArray(100000, 'x') << UnZipResult::NotAnArchive;
    // An end record further back than the longest comment allows is not looked for.
    const QByteArray archive = buildArchive({RawMember::stored("a.txt", "x")}).bytes;
    // With the longest comment the end record starts 22 + 65535 = 65557 bytes before the end of
    // the file. The 70000 bytes added here push it out of that range.
    QTest::newRow("end record 70 KB before the end")
        << QByteArray(archive + QByteArray(70000, 'x')) << UnZipResult::NotAnArchive;
}

// A failed open must leave the reader closed and without names, not half filled.
void TestUnZip::notArchives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(UnZipResult, result);
    UnZip unzip;
    QCOMPARE(openBytes(unzip, bytes), result);
    QVERIFY(!unzip.isOpen());
    QVERIFY(unzip.entryNames().isEmpty());
}

void TestUnZip::memberSelection_data()
{
    QTest::addColumn<RawMember>("member");
    QTest::addColumn<bool>("listed");
    RawMember m = RawMember::deflated("book.fb2", numbersText());
    QTest::newRow("deflated, needs 2.0") << m << true;
    RawMember stored = RawMember::stored("book.fb2", numbersText());
    stored.versionNeeded = 10;
    QTest::newRow("stored, needs 1.0") << stored << true;
    // What wrote the member does not matter: Info-ZIP 3.0 says 30, 7-Zip 63.
    m.versionMadeBy = 30;
    QTest::newRow("made by 3.0") << m << true;
    // The high byte names the host system and the low byte the version, 63 for 6.3. Neither may
    // influence whether the member is listed.
    m.versionMadeBy = 0x0300 | 63; // Unix host, 6.3
    QTest::newRow("made by 6.3 on Unix") << m << true;
    RawMember other = m;
    other.method = 12;
    // Only methods 0 and 8 are expected to be listed. The copy is reset from m before each new
    // group of rows, so one altered field does not leak into the next.
    QTest::newRow("bzip2 (12)") << other << false;
    other.method = 14;
    QTest::newRow("LZMA (14)") << other << false;
    other = m;
    // 45 is the highest version accepted and 46 the first one refused, so these two rows mark the
    // limit from both sides.
    other.versionNeeded = 45;
    QTest::newRow("needs 4.5 (ZIP64)") << other << true;
    other.versionNeeded = 46;
    QTest::newRow("needs 4.6") << other << false;
    other = m;
    // This value means that the real size is in a ZIP64 extra field. The member has none, so its
    // size is unknown and it must not be listed.
    other.uncompressedSize = 0xffffffff;
    QTest::newRow("ZIP64 size placeholder without its extra field") << other << false;
    other = m;
    // Sets bit 0, encrypted, and bit 6, strong encryption. The low version below shows that the
    // flag alone is enough to refuse the member.
    other.flags = 0x0041;
    other.versionNeeded = 20; // a writer that lies about the version still says strong encryption
    QTest::newRow("strong encryption flag") << other << false;
    other = m;
    other.name.clear();
    QTest::newRow("no name") << other << false;
}

// A member that cannot be read must vanish from the list without an error: the open still
// succeeds, and asking for it by name gives NotFound.
void TestUnZip::memberSelection()
{
    QFETCH(RawMember, member);
    QFETCH(bool, listed);
    // The member sits between two ordinary ones, so skipping must land on the next record.
    RawMember skippedComment = member;
    // Makes the record longer by a variable part. If the reader left the comment out when stepping
    // to the next record, last.txt would be lost.
    skippedComment.centralComment = "a member comment";
    const RawArchive archive = buildArchive(
        {RawMember::stored("first.txt", "one"), skippedComment, RawMember::stored("last.txt", "three")});
    UnZip unzip;
    QCOMPARE(openBytes(unzip, archive.bytes), UnZipResult::Ok);
    QStringList expected {"first.txt", "last.txt"};
    // Position 1 is between the two ordinary members, as the names must come in the order of the
    // directory.
    if (listed)
        expected.insert(1, QString::fromLatin1(member.name));
    QCOMPARE(unzip.entryNames(), expected);
    QByteArray content;
    if (!member.name.isEmpty()) {
        QCOMPARE(extractToBytes(unzip, QString::fromLatin1(member.name), &content),
            listed ? UnZipResult::Ok : UnZipResult::NotFound);
        if (listed)
            QCOMPARE(content, numbersText());
    }
    QCOMPARE(extractToBytes(unzip, QStringLiteral("last.txt"), &content), UnZipResult::Ok);
    QCOMPARE(content, QByteArray("three"));
}

// Names are matched with case, and bytes that are not valid UTF-8 are read as Latin-1, so \xe9
// becomes é. Of two members with one name both are listed, but extraction by name gives the first.
void TestUnZip::namesAreExact()
{
    const RawArchive archive = buildArchive({RawMember::stored("META-INF/Container.xml", "wrong case"),
        RawMember::stored("caf\xe9.txt", "latin-1 name"), RawMember::stored("dup.txt", "first"),
        RawMember::stored("dup.txt", "second")});
    UnZip unzip;
    QCOMPARE(openBytes(unzip, archive.bytes), UnZipResult::Ok);
    QCOMPARE(unzip.entryNames(),
        (QStringList {"META-INF/Container.xml", QStringLiteral("caf\u00e9.txt"), "dup.txt", "dup.txt"}));
    QByteArray content;
    QCOMPARE(
        extractToBytes(unzip, QStringLiteral("META-INF/container.xml"), &content), UnZipResult::NotFound);
    QCOMPARE(extractToBytes(unzip, QStringLiteral("caf\u00e9.txt"), &content), UnZipResult::Ok);
    QCOMPARE(extractToBytes(unzip, QStringLiteral("dup.txt"), &content), UnZipResult::Ok);
    QCOMPARE(content, QByteArray("first"));
}

// Info-ZIP's Unicode Path extra field for a member stored as `stored`.
QByteArray unicodePathField(const QByteArray &stored, const QString &name, quint32 crcDelta = 0)
{
    const QByteArray utf8 = name.toUtf8();
    // The fixed part: 2 bytes of field id, 2 of size, 1 of version and 4 of CRC. The UTF-8 name
    // follows it.
    QByteArray field(9, '\0');
    qToLittleEndian<quint16>(0x7075, field.data());
    // The size counts only what comes after itself: version, CRC and name. "книга.txt" has 14
    // bytes in UTF-8, so the field says 19 and takes 23 bytes in all.
    qToLittleEndian<quint16>(quint16(5 + utf8.size()), field.data() + 2);
    field[4] = 1;
    // The CRC is taken over the name stored in the header and ties the field to it. A nonzero
    // crcDelta imitates a tool that renamed the member but kept the old field.
    qToLittleEndian<quint32>(crc32Of(stored) + crcDelta, field.data() + 5);
    return field + utf8;
}

void TestUnZip::nameEncodings_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArrayList>("contents"); // of each name; empty for a directory

    // A fixture that cannot be opened gives an empty array, which nameEncodings() refuses before
    // it tries to read an archive.
    auto fixture = [](const char *name) {
        QFile f(dataPath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QStringList cyrillic {
        QStringLiteral("Книга.txt"), QStringLiteral("Папка/"), QStringLiteral("Папка/ёж.txt")};
    const QByteArrayList cyrillicContents {QStringLiteral("Привет, Shelfwise!\n").toUtf8(), "", "hello\n"};
    QTest::newRow("7-Zip: UTF-8 with flag bit 11")
        << fixture("7z-cyrillic.zip") << cyrillic << cyrillicContents;
    QTest::newRow("Info-ZIP on Linux: UTF-8 without the flag")
        << fixture("infozip-cyrillic.zip") << cyrillic << cyrillicContents;

    // "книга.txt" in code page 866, which is not valid UTF-8.
    const QByteArray cp866 = "\xaa\xad\xa8\xa3\xa0.txt";
    const QString book = QStringLiteral("книга.txt");
    RawMember m = RawMember::stored(cp866, "dos");
    m.extra = unicodePathField(cp866, book);
    QTest::newRow("Unicode Path field over a code page name")
        << buildArchive({m}).bytes << QStringList {book} << QByteArrayList {"dos"};
    // The field in front has a size of 5 and so takes 4 + 5 = 9 bytes. The reader must step over
    // it by that size to find the path field.
    m.extra = QByteArray("\x55\x54\x05\x00\x03\x00\x00\x00\x00", 9) + unicodePathField(cp866, book);
    QTest::newRow("Unicode Path field after another field")
        << buildArchive({m}).bytes << QStringList {book} << QByteArrayList {"dos"};
    // A CRC that is off by one no longer fits the stored name, so the field must be ignored and
    // the name read byte by byte as Latin-1.
    m.extra = unicodePathField(cp866, book, 1);
    QTest::newRow("stale Unicode Path field: bytes as they are")
        << buildArchive({m}).bytes << QStringList {QString::fromLatin1(cp866)} << QByteArrayList {"dos"};
    m = RawMember::stored("caf\xc3\xa9.txt", "utf8");
    m.flags = 0x0800;
    // The field's CRC is correct here, so it would be usable; only the flag decides that the
    // header's own name counts.
    m.extra = unicodePathField("caf\xc3\xa9.txt", QStringLiteral("other.txt"));
    QTest::newRow("flag bit 11 wins over the field")
        << buildArchive({m}).bytes << QStringList {QStringLiteral("café.txt")} << QByteArrayList {"utf8"};
    m = RawMember::stored("caf\xe9.txt", "latin");
    // The flag promises UTF-8, but \xe9 followed by a dot is not valid UTF-8. The name must fall
    // back to Latin-1 rather than lose the character.
    m.flags = 0x0800;
    QTest::newRow("flag bit 11 over bytes that are not UTF-8")
        << buildArchive({m}).bytes << QStringList {QStringLiteral("café.txt")} << QByteArrayList {"latin"};
}

void TestUnZip::nameEncodings()
{
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, names);
    QFETCH(QByteArrayList, contents);
    QVERIFY(!archive.isEmpty());
    UnZip unzip;
    QCOMPARE(openBytes(unzip, archive), UnZipResult::Ok);
    QCOMPARE(unzip.entryNames(), names);
    // Extracts by the decoded name, so listing and lookup have to decode alike. A directory entry
    // succeeds with empty content.
    for (int i = 0; i < names.size(); ++i) {
        QByteArray content;
        QCOMPARE(extractToBytes(unzip, names.at(i), &content), UnZipResult::Ok);
        QCOMPARE(content, contents.at(i));
    }
}

void TestUnZip::dataDescriptors_data()
{
    QTest::addColumn<RawMember>("member");
    QTest::addColumn<QByteArray>("content");
    // Makes four rows, two methods by two kinds of descriptor, since the descriptor takes 16 bytes
    // with a signature and 12 without.
    for (const bool deflated : {false, true}) {
        for (const auto kind : {RawMember::DescriptorWithSignature, RawMember::DescriptorWithoutSignature}) {
            RawMember m = deflated ? RawMember::deflated("n.txt", numbersText())
                                   : RawMember::stored("n.txt", numbersText());
            // Bit 3 announces the descriptor. It has to be set by hand, because buildArchive()
            // writes flags unchanged.
            m.flags = 0x0008;
            m.descriptor = kind;
            const QByteArray row = QByteArray(deflated ? "deflated" : "stored")
                + (kind == RawMember::DescriptorWithSignature ? ", with signature" : ", without signature");
            QTest::newRow(row.constData()) << m << numbersText();
        }
    }
}

void TestUnZip::dataDescriptors()
{
    QFETCH(RawMember, member);
    QFETCH(QByteArray, content);
    UnZip unzip;
    QCOMPARE(openBytes(unzip, buildArchive({member, RawMember::stored("after.txt", "after")}).bytes),
        UnZipResult::Ok);
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("n.txt"), &got), UnZipResult::Ok);
    QCOMPARE(got, content);
    // The second member lies behind the descriptor, so reading it shows that the descriptor's
    // extra bytes do not disturb what follows.
    QCOMPARE(extractToBytes(unzip, QStringLiteral("after.txt"), &got), UnZipResult::Ok);
    QCOMPARE(got, QByteArray("after"));
}

void TestUnZip::largeMembersStream_data()
{
    QTest::addColumn<bool>("deflated");
    QTest::newRow("stored") << false;
    QTest::newRow("deflated") << true;
}

void TestUnZip::largeMembersStream()
{
    QFETCH(bool, deflated);
    const QByteArray data = largeContent();
    const RawMember m = deflated ? RawMember::deflated("big.bin", data) : RawMember::stored("big.bin", data);
    UnZip unzip;
    QCOMPARE(openBytes(unzip, buildArchive({m}).bytes), UnZipResult::Ok);
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("big.bin"), &got), UnZipResult::Ok);
    // Compared first because a failure here prints both sizes; the comparison of the bytes only
    // says whether they are equal.
    QCOMPARE(got.size(), data.size());
    QVERIFY(got == data);
}

void TestUnZip::headerMismatch_data()
{
    QTest::addColumn<RawMember>("member");
    RawMember m = RawMember::deflated("book.fb2", numbersText());
    RawMember bad = m;
    bad.localName = "book.FB2";
    QTest::newRow("local name differs") << bad;
    bad = m;
    // The local header now says stored while the directory still says deflated; reading by either
    // one alone would hide the conflict.
    bad.localMethod = 0;
    QTest::newRow("local method differs") << bad;
    bad = m;
    // "" is empty but not null, so buildArchive() writes a local name of no bytes instead of
    // falling back to the real one.
    bad.localName = "";
    QTest::newRow("local name empty") << bad;
    // With flag bit 3 the descriptor carries the sizes and must agree too.
    bad = m;
    bad.flags = 0x0008;
    bad.descriptor = RawMember::DescriptorWithSignature;
    // compressedSize is left as it was, so at the place where the reader expects the descriptor it
    // finds "padding!" instead.
    bad.data += "padding!"; // descriptor lands 8 bytes later than the directory says
    QTest::newRow("descriptor not where the size says") << bad;
}

void TestUnZip::headerMismatch()
{
    QFETCH(RawMember, member);
    UnZip unzip;
    QCOMPARE(
        openBytes(unzip, buildArchive({member, RawMember::stored("ok.txt", "fine")}).bytes), UnZipResult::Ok);
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("book.fb2"), &got), UnZipResult::HeaderMismatch);
    // Asking again gives the same answer rather than reading from an unchecked offset.
    QCOMPARE(extractToBytes(unzip, QStringLiteral("book.fb2"), &got), UnZipResult::HeaderMismatch);
    // The mismatch must be found before any data is written, so the output is still empty after
    // two attempts. The archive stays open and its other member can be read.
    QVERIFY(got.isEmpty());
    QVERIFY(unzip.isOpen());
    QCOMPARE(extractToBytes(unzip, QStringLiteral("ok.txt"), &got), UnZipResult::Ok);
    QCOMPARE(got, QByteArray("fine"));
}

// Apart from the rows that should pass, the members here have headers that agree with each other.
// The damage shows only when the data is read, which is why damagedData() expects every open to
// succeed.
void TestUnZip::damagedData_data()
{
    QTest::addColumn<RawMember>("member");
    QTest::addColumn<UnZipResult>("result");
    RawMember deflated = RawMember::deflated("m", numbersText());
    RawMember m = deflated;
    m.data[0] = char(0xff); // block type 3 does not exist
    QTest::newRow("deflate stream rejected") << m << UnZipResult::DecompressError;
    m = deflated;
    // Changes one bit of the CRC. buildArchive() writes the changed value into both headers, so
    // only a check against the extracted bytes can notice it.
    m.crc ^= 1;
    QTest::newRow("deflated, CRC differs") << m << UnZipResult::Damaged;
    m = RawMember::stored("m", numbersText());
    // The text has nothing but digits and newlines, so an X is a real change at any position.
    m.data[100] = 'X';
    QTest::newRow("stored byte changed") << m << UnZipResult::Damaged;
    m = deflated;
    m.uncompressedSize += 1;
    QTest::newRow("size disagrees with the data") << m << UnZipResult::Damaged;
    m = deflated;
    m.data.chop(m.data.size() / 2);
    // Set to the shorter length so that the headers match the data present; the stream then simply
    // stops before its final block.
    m.compressedSize = quint32(m.data.size());
    QTest::newRow("deflate stream cut short") << m << UnZipResult::Damaged;
    QTest::newRow("empty member, CRC 0") << RawMember::stored("m", QByteArray()) << UnZipResult::Ok;
    m = RawMember::stored("m", QByteArray());
    m.crc = 0x1234;
    QTest::newRow("empty member, CRC not 0") << m << UnZipResult::Damaged;
}

void TestUnZip::damagedData()
{
    QFETCH(RawMember, member);
    QFETCH(UnZipResult, result);
    UnZip unzip;
    QCOMPARE(openBytes(unzip, buildArchive({member}).bytes), UnZipResult::Ok);
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("m"), &got), result);
    if (member.compressedSize == 0)
        QVERIFY(got.isEmpty());
}

void TestUnZip::hostileInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<UnZipResult>("openResult");
    QTest::addColumn<UnZipResult>("extractResult"); // of member "b.txt" when the open succeeds

    const RawArchive base = buildArchive(
        {RawMember::stored("a.txt", "first member\n"), RawMember::deflated("b.txt", numbersText())});
    // The patches below address fields by their fixed distance from the start of a record: end is
    // the end record and cdB the directory record of b.txt.
    const qint64 end = base.endRecordOffset;
    const qint64 cdB = base.centralOffsets.at(1);

    QByteArray b = base.bytes;
    // Bytes 16 to 19 of the end record hold the directory's offset. Where the open fails, the
    // third column is never looked at, so its Ok means nothing.
    put32(b, end + 16, quint32(b.size() + 1000));
    QTest::newRow("directory offset past the end") << b << UnZipResult::NotAnArchive << UnZipResult::Ok;
    b = base.bytes;
    // The offset is inside the file, but the first thing found there is the end record. That
    // counts as a directory without entries, so the open succeeds and b.txt is not found.
    put32(b, end + 16, quint32(end));
    QTest::newRow("directory offset at the end record") << b << UnZipResult::Ok << UnZipResult::NotFound;
    b = base.bytes;
    // Changes only the total count at offset 10; the count for this disk, just before it, still
    // says 2.
    put16(b, end + 10, 0);
    QTest::newRow("entry count 0") << b << UnZipResult::Ok << UnZipResult::NotFound;
    b = base.bytes;
    // Claims a comment of 10 bytes although the file ends right after the record.
    put16(b, end + 20, 10);
    QTest::newRow("archive comment cut short") << b << UnZipResult::ReadError << UnZipResult::Ok;
    b = base.bytes;
    // Offset 42 of a directory record is where the member's local header starts. The open does not
    // follow it, so the error comes only with the extraction.
    put32(b, cdB + 42, quint32(b.size() + 5));
    QTest::newRow("local header offset past the end") << b << UnZipResult::Ok << UnZipResult::SeekError;
    b = base.bytes;
    // Sends the reader to a directory record, whose signature differs from that of a local header.
    put32(b, cdB + 42, quint32(base.centralDirOffset));
    QTest::newRow("local header offset into the directory")
        << b << UnZipResult::Ok << UnZipResult::NotAnArchive;
    b = base.bytes;
    // Offsets 28 and 30 hold the lengths of the name and the extra field. 60000 bytes are far more
    // than the file has left.
    put16(b, cdB + 28, 60000);
    QTest::newRow("name length past the end") << b << UnZipResult::ReadError << UnZipResult::Ok;
    b = base.bytes;
    put16(b, cdB + 30, 60000);
    QTest::newRow("extra length past the end") << b << UnZipResult::SeekError << UnZipResult::Ok;

    // Sizes near 4 GB must not be taken as allocation sizes.
    RawMember huge = RawMember::deflated("b.txt", numbersText());
    // 16 below 2 to the power of 32, and so not the ZIP64 placeholder 0xffffffff: the reader has
    // to take it as a real size. The descriptor would then lie about 4 GB further on, beyond the
    // end of the file.
    huge.compressedSize = 0xfffffff0;
    huge.flags = 0x0008;
    huge.descriptor = RawMember::DescriptorWithSignature;
    QTest::newRow("compressed size 4 GB, descriptor")
        << buildArchive({huge}).bytes << UnZipResult::Ok << UnZipResult::SeekError;
    huge = RawMember::stored("b.txt", numbersText());
    const RawArchive hugeStored = buildArchive({huge});
    b = hugeStored.bytes;
    // The size sits at offset 20 in the directory record and at 18 in the local header. Both are
    // patched alike so that the row tests the size and not a mismatch between the headers.
    put32(b, hugeStored.centralOffsets.at(0) + 20, 0xfffffff0);
    put32(b, hugeStored.localOffsets.at(0) + 18, 0xfffffff0);
    QTest::newRow("compressed size 4 GB, stored") << b << UnZipResult::Ok << UnZipResult::Damaged;
    huge = RawMember::deflated("b.txt", QByteArray(1000, 'z'));
    huge.uncompressedSize = 0xfffffff0;
    QTest::newRow("uncompressed size 4 GB")
        << buildArchive({huge}).bytes << UnZipResult::Ok << UnZipResult::Damaged;
}

void TestUnZip::hostileInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(UnZipResult, openResult);
    QFETCH(UnZipResult, extractResult);
    UnZip unzip;
    QCOMPARE(openBytes(unzip, bytes), openResult);
    QCOMPARE(unzip.isOpen(), openResult == UnZipResult::Ok);
    if (openResult != UnZipResult::Ok)
        return;
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("b.txt"), &got), extractResult);
    // Allows 1892 + 1000 = 2892 bytes, a little more than any real content here, so output that
    // follows a false size of 4 GB is caught.
    QVERIFY(got.size() <= numbersText().size() + 1000);
}

void TestUnZip::partlyDamagedDirectory()
{
    // The last directory record's comment swallows the end record, so the
    // directory runs into the end of the file after two good records.
    RawMember last = RawMember::stored("b.txt", "second");
    // 22 bytes is exactly the size of an end record without a comment, which the removal below
    // relies on.
    last.centralComment = QByteArray(22, 'c');
    RawArchive archive = buildArchive({RawMember::stored("a.txt", "first"), last});
    // Cuts out the comment's own bytes, which lie just before the end record, but not its length.
    // The end record moves into their place and is still the last 22 bytes, so the search finds
    // it. The directory starts earlier in the file, so its offset stays right.
    archive.bytes.remove(archive.endRecordOffset - 22, 22);
    UnZip unzip;
    QCOMPARE(openBytes(unzip, archive.bytes), UnZipResult::PartlyDamaged);
    QVERIFY(unzip.isOpen());
    QCOMPARE(unzip.entryNames(), (QStringList {"a.txt", "b.txt"}));
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("a.txt"), &got), UnZipResult::Ok);
    QCOMPARE(got, QByteArray("first"));

    // The same with only a member this reader skips: nothing usable.
    RawMember skipped = last;
    // A bzip2 member is left out of the list, so no entry remains; the result is then Damaged and
    // the reader closed, not PartlyDamaged and open.
    skipped.method = 12;
    RawArchive unusable = buildArchive({skipped});
    unusable.bytes.remove(unusable.endRecordOffset - 22, 22);
    UnZip second;
    QCOMPARE(openBytes(second, unusable.bytes), UnZipResult::Damaged);
    QVERIFY(!second.isOpen());
}

void TestUnZip::everyTruncationFails()
{
    QFile file(dataPath(QStringLiteral("infozip-comment.zip")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // Tries every length from 0 to one byte less than the whole, with a new reader for each.
    for (int length = 0; length < whole.size(); ++length) {
        UnZip unzip;
        bool allOk = openBytes(unzip, whole.left(length)) == UnZipResult::Ok;
        for (const QString &name : unzip.entryNames()) {
            QByteArray got;
            if (extractToBytes(unzip, name, &got) != UnZipResult::Ok)
                allOk = false;
        }
        // A cut archive may fail in any of three ways: the open is not Ok, an extraction is not
        // Ok, or fewer than the three members are listed. Only passing all of them counts as a
        // failure of the test.
        if (allOk && unzip.entryNames().size() == 3)
            QFAIL(qPrintable(QStringLiteral("archive cut to %1 bytes read as whole").arg(length)));
    }
}

void TestUnZip::encryption_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<UnZipResult>("result");
    QTest::newRow("known password") << "shelfwise" << UnZipResult::Ok;
    QTest::newRow("no password") << "" << UnZipResult::DecryptFailed;
    // Differs from the right password only in the case of its first letter.
    QTest::newRow("wrong password") << "Shelfwise" << UnZipResult::DecryptFailed;
}

void TestUnZip::encryption()
{
    QFETCH(QString, password);
    QFETCH(UnZipResult, result);
    UnZip unzip;
    unzip.setPassword(password);
    QCOMPARE(unzip.open(dataPath(QStringLiteral("infozip-encrypted.zip"))), UnZipResult::Ok);
    QCOMPARE(unzip.entryNames(), (QStringList {"hello.txt", "numbers.txt"}));
    for (const QString &name : unzip.entryNames()) {
        QByteArray got;
        // Names are not encrypted, so opening and listing work without the right password; it
        // matters only here. When decryption fails nothing may have been written to the output.
        QCOMPARE(extractToBytes(unzip, name, &got), result);
        if (result == UnZipResult::Ok)
            QCOMPARE(got, fixtureContent(name));
        else
            QVERIFY(got.isEmpty());
    }
}

void TestUnZip::devicesAndOwnership()
{
    UnZip unzip;
    // The cast selects the overload that takes a device; a bare nullptr would not say which open()
    // is meant.
    QCOMPARE(unzip.open(static_cast<QIODevice *>(nullptr)), UnZipResult::NoDevice);
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("a.txt"), &got), UnZipResult::NotFound);

    QTemporaryDir dir;
    // A path that does not exist gives NotFound, while a directory exists but cannot be opened as
    // a file and gives CannotOpen.
    QCOMPARE(unzip.open(dir.filePath(QStringLiteral("missing.zip"))), UnZipResult::NotFound);
    QCOMPARE(unzip.open(dir.path()), UnZipResult::CannotOpen);

    // A device that is not open yet is opened; the reader deletes it at close.
    QPointer<QBuffer> buffer = new QBuffer;
    buffer->setData(twoMemberArchive());
    // From here on the reader owns the buffer. The test keeps only a QPointer and must not delete
    // it, which would be a second deletion.
    QCOMPARE(unzip.open(buffer.data()), UnZipResult::Ok);
    QVERIFY(buffer->isOpen());
    QCOMPARE(unzip.entryNames(), (QStringList {"a.txt", "b.txt"}));
    unzip.close();
    QVERIFY(buffer.isNull());
    QVERIFY(unzip.entryNames().isEmpty());
    QCOMPARE(extractToBytes(unzip, QStringLiteral("a.txt"), &got), UnZipResult::NotFound);

    // Also when the open fails.
    buffer = new QBuffer;
    buffer->setData("not an archive");
    // The caller gives up the device whatever the result is, so there is nothing to clean up after
    // a failed open.
    QCOMPARE(unzip.open(buffer.data()), UnZipResult::NotAnArchive);
    QVERIFY(buffer.isNull());

    // Opening again replaces the archive that was open.
    QCOMPARE(openBytes(unzip, twoMemberArchive()), UnZipResult::Ok);
    QCOMPARE(openBytes(unzip, buildArchive({RawMember::stored("c.txt", "c")}).bytes), UnZipResult::Ok);
    QCOMPARE(unzip.entryNames(), QStringList {"c.txt"});
}

void TestUnZip::outputRefusesWrites()
{
    UnZip unzip;
    QCOMPARE(openBytes(unzip, twoMemberArchive()), UnZipResult::Ok);
    RefusingDevice full;
    // a.txt is stored and b.txt deflated, so both ways of writing output must pass on the refusal
    // as WriteError. The failure belongs to the output, so the archive stays open and b.txt can
    // still be extracted.
    QCOMPARE(unzip.extractEntry(QStringLiteral("a.txt"), &full), UnZipResult::WriteError);
    QCOMPARE(unzip.extractEntry(QStringLiteral("b.txt"), &full), UnZipResult::WriteError);
    QVERIFY(unzip.isOpen());
    QByteArray got;
    QCOMPARE(extractToBytes(unzip, QStringLiteral("b.txt"), &got), UnZipResult::Ok);
    QCOMPARE(got, numbersText());
}

// Builds its rows from the fuzz-*.zip files in the data directory, sorted by name, so a new
// finding is added by placing a file there.
void TestUnZip::fuzzRegressions_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<UnZipResult>("openResult");
    const QStringList files = QDir(QStringLiteral(SHELFWISE_TEST_DATA "/zip"))
                                  .entryList({QStringLiteral("fuzz-*.zip")}, QDir::Files, QDir::Name);
    // Gives the test one row with an empty name when there are no files, which it answers by
    // skipping with a message.
    if (files.isEmpty())
        QTest::newRow("no fuzz findings yet") << QString() << UnZipResult::Ok;
    for (const QString &file : files) {
        // File names end in the open result expected, e.g. fuzz-crc-overflow-NotAnArchive.zip.
        const QString expected = file.section(QLatin1Char('-'), -1).chopped(4);
        // For the name in the example above the last part is "NotAnArchive.zip", and without its
        // last four characters "NotAnArchive". A word that matches no result leaves Ok in place.
        UnZipResult result = UnZipResult::Ok;
        // Runs up to DecryptFailed, so a result declared after that one would not be recognised
        // unless this bound moves with it.
        for (int i = 0; i <= int(UnZipResult::DecryptFailed); ++i) {
            char *text = toString(UnZipResult(i));
            if (expected == QLatin1String(text))
                result = UnZipResult(i);
            // toString() returns an array made with new[], which the caller has to free.
            delete[] text;
        }
        QTest::newRow(qPrintable(file)) << file << result;
    }
}

void TestUnZip::fuzzRegressions()
{
    QFETCH(QString, fixture);
    QFETCH(UnZipResult, openResult);
    if (fixture.isEmpty())
        QSKIP("no fuzz regression files");
    UnZip unzip;
    QCOMPARE(unzip.open(dataPath(fixture)), openResult);
    for (const QString &name : unzip.entryNames()) {
        QByteArray got;
        // The result is ignored on purpose: any answer will do for a damaged member, as long as
        // the call returns and the output stays below 64 MB.
        extractToBytes(unzip, name, &got);
        QVERIFY(got.size() < 64 * 1024 * 1024);
    }
}

// Runs with a QCoreApplication and no GUI, so this test must not use widgets.
QTEST_GUILESS_MAIN(TestUnZip)
#include "tst_unzip.moc"
