// The metadata readers behind getBookInfo: FB2 (plain, zipped, four
// encodings), LRF (both header layouts), EPUB 2 and 3, plain types, the
// cache, the date form, and hostile input.

#include "books/cappedbuffer.h"
#include "books/epubparser.h"
#include "books/fb2author.h"
#include "books/fb2parser.h"
#include "books/getbookinfo.h"
#include "books/lrfparser.h"
#include "core/logging.h"
#include "ziptestbuilder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#include <chrono>
#include <future>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// The macro has to expand to a string literal, because the compiler joins it to the "/books/"
// beside it. A name passed here is relative to that folder.
QString dataFile(const QString &name)
{
    return QStringLiteral(SHELFWISE_TEST_DATA "/books/") + name;
}

// A file that cannot be opened gives an empty array and no error, so a caller that depends on the
// bytes has to check them, as zippedFb2Hostile_data() does for its book.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Comparing the count with data.size() turns a short write into a failure. The local QFile closes
// on return, so the bytes are flushed before a reader opens the same path.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Wraps title-info content into a whole FB2 book; `rest` lands after the closing body tag, still
// inside the root. The document-info author "Doc" is there on purpose: rows without a title-info
// author expect "Unknown", so a reader that took the wrong author would be caught. The XML
// declaration with its newline is exactly 39 bytes, and callers use mid(39) to swap in their own
// prologue, so a change to it must be matched there.
QByteArray fb2(const QByteArray &titleInfo, const QByteArray &rest = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook><description><title-info>" + titleInfo
        + "</title-info><document-info><author><first-name>Doc</first-name></author></document-info></"
          "description>"
          "<body><p>text</p></body>"
        + rest + "</FictionBook>";
}

// Peak resident memory of this process so far, in MiB (0 where unknown).
long peakMemoryMiB()
{
#ifdef Q_OS_LINUX
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, hence the division. It is a high-water mark that never
    // falls, so a check in one test also counts what earlier tests in the same process used.
    return usage.ru_maxrss / 1024;
#else
    // Zero passes the upper limit checked in zippedFb2Hostile(), so on other systems that check
    // has no effect.
    return 0;
#endif
}

QByteArray zlibCompress(const QByteArray &data)
{
    // `size` is both input and output for compress(): it goes in as the room available, the worst
    // case for this input, and comes back as the length actually written.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), Qt::Uninitialized);
    compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
        uLong(data.size()));
    // Without this the array would keep uninitialized bytes behind the stream, and the sizes that
    // lrfHeaders_data() takes from it would be wrong.
    out.truncate(int(size));
    return out;
}

// An LRF header of the given version around a compressed metadata block.
// The sizes written may differ from the truth; `pad` bytes follow the block,
// as the thumbnail and objects of a real file would.
QByteArray lrf(quint16 version, const QByteArray &compressed, quint16 compressedSize,
    quint32 uncompressedSize, int pad = 16)
{
    // The fixed part is 0x4E (78) bytes. The compressed size occupies its last two bytes, at 0x4C,
    // so whatever is appended next starts at 0x4E.
    QByteArray out(0x4E, '\0');
    // The length is passed explicitly because the signature contains zero bytes; as a plain C
    // string it would end after the "L".
    out.replace(0, 8, QByteArray("L\0R\0F\0\0\0", 8));
    qToLittleEndian<quint16>(version, out.data() + 8);
    qToLittleEndian<quint16>(compressedSize, out.data() + 0x4C);
    // Versions from 800 on have six more header bytes before the uncompressed size. That puts the
    // size at 0x54 and the block at 0x58, against 0x4E and 0x52 for version 799.
    if (version >= 800)
        out += QByteArray(6, '\0');
    char size[4];
    qToLittleEndian<quint32>(uncompressedSize, size);
    // The size is appended by explicit length, since a small little-endian number holds zero
    // bytes. Only the bytes in `compressed` are real data; the declared sizes are written as
    // given, so a row can lie about either one.
    out += QByteArray(size, 4) + compressed + QByteArray(pad, '\0');
    return out;
}

// Starts with a UTF-8 byte order mark, so every accepted row of lrfHeaders() also shows that the
// mark is tolerated. The title is spelled as UTF-8 bytes and the author is plain ASCII; both must
// stay in step with the values lrfHeaders() compares.
const QByteArray lrfInfo = QByteArrayLiteral(
    "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>\n<Info version=\"1.1\"><BookInfo>"
    "<Title reading=\"\">\xD0\x9C\xD1\x91\xD1\x80\xD1\x82\xD0\xB2\xD1\x8B\xD0\xB5 "
    "\xD0\xB4\xD1\x83\xD1\x88\xD0\xB8</Title>"
    "<Author reading=\"\">Nikolai Gogol</Author></BookInfo><DocInfo><Creator/></DocInfo></Info>");

// The text stays on one line, and the container row of crowdedElementsAreRefused_data() expects an
// error at an exact column in it. Changing the length of this prologue moves that column.
QByteArray container(const QByteArray &rootfile)
{
    return "<?xml version=\"1.0\"?><container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
        + rootfile + "</rootfiles></container>";
}

// Callers depend on two lengths here: mid(21) drops the XML declaration, which is 21 characters
// with no newline after it, and the package row of crowdedElementsAreRefused_data() counts columns
// up to the first child of metadata. The dc prefix is declared, but opf is not, so an opf: name
// used inside has an undeclared prefix.
QByteArray opf(const QByteArray &metadata)
{
    return "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        + metadata + "</metadata><manifest/><spine/></package>";
}

// A billion-laughs document: ten levels of ten references each.
QByteArray laughs()
{
    // Each entity from l1 to l9 stands for ten of the one below it, so l9 expands to 10^9 copies
    // of the three-letter l0, about 3 GB, from a document type of well under a kilobyte.
    QByteArray dtd = "<!DOCTYPE FictionBook [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        QByteArray value;
        for (int j = 0; j < 10; ++j)
            value += "&l" + QByteArray::number(i - 1) + ';';
        dtd += "<!ENTITY l" + QByteArray::number(i) + " \"" + value + "\">";
    }
    // A document type must come before the root and after the XML declaration, so fb2()'s own
    // 39-byte declaration is cut off and a new one is put in front.
    return "<?xml version=\"1.0\"?>" + dtd + "]>" + fb2("<book-title>&l9;</book-title>").mid(39);
}

// One long entity referenced a million times: 4 GB of text from 4 MB.
QByteArray quadratic()
{
    // This complements laughs(): there is no nesting, so a limit on entity depth would not stop
    // it. Only the total amount of expanded text gives it away, 4000 characters times 1,000,000
    // references.
    return "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>"
        + fb2("<book-title>" + QByteArray("&e;").repeated(1000000) + "</book-title>").mid(39);
}

QByteArray manyAttributes(int count)
{
    QByteArray out;
    // Just an estimate to avoid repeated growth. An entry takes five characters plus its digits,
    // so numbers of six digits need 11 and the array then grows by itself.
    out.reserve(count * 10);
    // The names are numbered to be distinct, because a repeated attribute is an XML error of its
    // own and would hide the limit under test.
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "=\"\"";
    return out;
}

// Collects what the readers write to the books category (parse errors)
// while it lives.
class BooksDiagnostics
{
public:
    // Must be constructed before the reader runs, since it sees only messages written afterwards.
    // Construction also empties the shared list, so two objects must not be alive at once.
    BooksDiagnostics()
    {
        s_lines.clear();
        // The category accessor returns a const reference, while setEnabled() is not const. The
        // category object outlives this one, so its old state is saved here and put back in the
        // destructor.
        auto &category = const_cast<QLoggingCategory &>(lcBooks());
        m_wasEnabled = category.isDebugEnabled();
        // Parse errors may be logged at debug level, which can be off in the environment the tests
        // run in; a disabled category would leave nothing to compare.
        category.setEnabled(QtDebugMsg, true);
        m_previous = qInstallMessageHandler(&BooksDiagnostics::collect);
    }
    // Runs on every way out of the test function, including the early return that a failed
    // QCOMPARE or QVERIFY makes, so later tests get the earlier handler and category state back.
    ~BooksDiagnostics()
    {
        qInstallMessageHandler(m_previous);
        const_cast<QLoggingCategory &>(lcBooks()).setEnabled(QtDebugMsg, m_wasEnabled);
    }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    // Takes messages of every category and type, not just those from books, and passes none on to
    // the earlier handler. Tests therefore look for a substring of text() instead of comparing all
    // of it.
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines += message; }
    // Static because a Qt message handler is a plain function pointer and carries no object; this
    // is the only way collect() can reach its storage.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
    bool m_wasEnabled = false;
};

} // namespace

// QTest runs the private slots in the order they are declared. A slot ending in _data fills a
// table, and the slot of the same name without that suffix then runs once per row, fetching the
// columns by name. The tests share nothing but the temporary folder and process-wide state such as
// the default locale, and each makes its own BookInfoCache where it needs one.
class TestBooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fb2Files_data();
    void fb2Files();
    void fb2Content_data();
    void fb2Content();
    void fb2OwnDetails_data();
    void fb2OwnDetails();
    void authorNames_data();
    void authorNames();
    void zippedFb2Hostile_data();
    void zippedFb2Hostile();
    void cappedBufferRefusesPastCap();

    void lrfFiles_data();
    void lrfFiles();
    void lrfHeaders_data();
    void lrfHeaders();

    void epubFiles_data();
    void epubFiles();
    void epubSeries_data();
    void epubSeries();
    void epubArchives_data();
    void epubArchives();
    void epubNames_data();
    void epubNames();

    void plainTypes_data();
    void plainTypes();
    void missingPlainFile();
    void fifoIsNotOpened();
    void dateIsEnglishGmtWithTwoDigitDay();
    void sizeIs64Bit();
    void cacheAnswersWithoutReading();
    void notBookIgnoresCache();
    void failureIsNotCached();
    void regressionFilesGiveFalse();
    void crowdedElementsAreRefused_data();
    void crowdedElementsAreRefused();

private:
    // Shared by all tests and deleted with the object. A table-driven test usually writes each row
    // to the same name, overwriting the last one, so different tests should keep to different file
    // names.
    QTemporaryDir m_dir;
};

void TestBooks::initTestCase()
{
    // A failure here makes QTest skip the remaining tests, which could not write their files
    // anyway.
    QVERIFY(m_dir.isValid());
}

void TestBooks::fb2Files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");
    const QString ivan = QStringLiteral("Иван Сергеевич Тургенев");
    const QString fathers = QStringLiteral("Отцы и дети");
    // The first four rows hold the same author and title in different encodings, so any difference
    // in the result comes from decoding. The two zipped rows add archives written by different
    // programs.
    QTest::newRow("utf-8") << "utf8.fb2" << ivan << fathers;
    QTest::newRow("windows-1251") << "cp1251.fb2" << ivan << fathers;
    QTest::newRow("koi8-r") << "koi8r.fb2" << ivan << fathers;
    QTest::newRow("utf-16") << "utf16.fb2" << ivan << fathers;
    QTest::newRow("zipped by Info-ZIP") << "infozip.fb2.zip" << ivan << fathers;
    QTest::newRow("zipped by Python") << "python.fb2.zip" << ivan << fathers;
    QTest::newRow("calibre") << "calibre_ru.fb2" << QStringLiteral("Антон Чехов")
                             << QStringLiteral("Каштанка");
}

void TestBooks::fb2Files()
{
    QFETCH(QString, file);
    QFETCH(QString, author);
    QFETCH(QString, title);
    BookInfoCache cache;
    BookInfo info;
    const QString path = dataFile(file);
    // Goes through getBookInfo() and not the FB2 reader directly, because the type, size, fromFile
    // flag and cache entry checked below belong to the complete answer.
    QVERIFY(getBookInfo(info, cache, path, Fb2));
    QCOMPARE(info.author, author);
    QCOMPARE(info.title, title);
    QCOMPARE(info.type, quint32(Fb2));
    QCOMPARE(info.size, qint32(QFileInfo(path).size()));
    QVERIFY(info.fromFile);
    QVERIFY(!info.inDatabase);
    QCOMPARE(info.pageCount, 0);
    // A successful read is stored under the path exactly as it was passed in;
    // cacheAnswersWithoutReading() covers what a later call gets from it.
    QVERIFY(cache.contains(path));
    QCOMPARE(cache.value(path).title, title);
}

void TestBooks::fb2Content_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");

    QTest::newRow("first, middle and last name") << fb2(
        "<author><first-name>Ivan</first-name><middle-name>I.</middle-name><last-name>Petrov</last-name>"
        "</author><book-title>T</book-title>") << true
                                                 << "Ivan I. Petrov"
                                                 << "T";
    QTest::newRow("last name only") << fb2("<author><last-name>Petrov</last-name></author><book-title>T</book-title>")
                                    << true << "Petrov"
                                    << "T";
    // A name is built only from the parts that are present, so the second author comes out as
    // "Petrov" with no leading blank, and authors are joined by " & ".
    QTest::newRow("every author, one without a first name") << fb2(
        "<author><first-name>Ivan</first-name><middle-name>Ivanovich</middle-name><last-name>Ivanov</last-name>"
        "</author><author><last-name>Petrov</last-name></author><book-title>T</book-title>")
                                                            << true << "Ivan Ivanovich Ivanov & Petrov"
                                                            << "T";
    // Line breaks and indentation around a name are dropped, and the empty middle name leaves no
    // double blank. The second author has just a nickname, which then stands in for the name.
    QTest::newRow("empty middle name, spread over lines") << fb2(
        "<author>\n <first-name>\n  Ellis\n </first-name>\n <middle-name/>\n <last-name>Peters</last-name>\n"
        "</author><author><nickname>scan</nickname></author><book-title>T</book-title>")
                                                          << true << "Ellis Peters & scan"
                                                          << "T";
    // The author that fb2() puts into document-info is the only one in this book. Expecting
    // "Unknown" shows that it is passed over and that a missing author still counts as success.
    QTest::newRow("document-info author is not used")
        << fb2("<book-title>Only title</book-title>") << true << "Unknown"
        << "Only title";
    QTest::newRow("undeclared prefix is tolerated") << fb2(
        "<author><first-name>Ann</first-name></author><book-title>T</book-title><image l:href=\"#c\"/>")
                                                    << true << "Ann"
                                                    << "T";
    // The root and the prefixes are matched as the converter matches them.
    QTest::newRow("lower-case root without namespace")
        << fb2("<author><first-name>Ann</first-name></author><book-title>T</book-title>")
               .replace("FictionBook", "fictionbook")
        << true << "Ann" << "T";
    // Here every element carries a prefix that is declared, unlike the l: prefix above; names are
    // matched by their local part.
    QTest::newRow("prefixed names") << QByteArray(
        "<?xml version=\"1.0\"?><fb:FictionBook xmlns:fb=\"http://www.gribuser.ru/xml/fictionbook/2.0\">"
        "<fb:description><fb:title-info><fb:author><fb:last-name>Lee</fb:last-name></fb:author>"
        "<fb:book-title>T</fb:book-title></fb:title-info></fb:description><fb:body/></fb:FictionBook>")
                                    << true << "Lee" << "T";
    // Entities as such are allowed, only excessive expansion is refused. The no-break space must
    // also survive: blanks are tidied in names, but U+00A0 has to come back unchanged.
    QTest::newRow("short entity as for &nbsp;")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY nbsp \"&#160;\">]>")
            + fb2("<book-title>A&nbsp;B</book-title>").mid(39)
        << true << "Unknown" << QStringLiteral("A\u00a0B");
    // A malformed book is read by the recovering parse (tst_fb2tolerant has the details).
    QTest::newRow("broken body is repaired")
        << fb2("<book-title>T</book-title>", "<section><p>open</section>") << true << "Unknown"
        << "T";
    // The first 103 bytes reach the end of the book-title element and 116 the end of title-info,
    // so the cut at 120 leaves four characters of the next tag. The title is already complete and
    // is kept.
    QTest::newRow("truncated after the title") << fb2("<book-title>T</book-title>").left(120) << true << "Unknown"
                                               << "T";
    // The length is given because the first byte is zero and would end a C string at once.
    QTest::newRow("garbage") << QByteArray("\x00\x01garbage\xff\xfe", 11) << false << ""
                             << "";
    QTest::newRow("empty") << QByteArray() << false << ""
                           << "";
    QTest::newRow("unknown encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?><FictionBook/>") << false << ""
        << "";
    // Unlike the declared entity above, this one has no value to insert. The reference disappears
    // and the text on both sides is joined, so "A&nope;B" gives "AB".
    QTest::newRow("undeclared entity is dropped") << fb2("<book-title>A&nope;B</book-title>") << true << "Unknown"
                                                  << "AB";
    QTest::newRow("billion laughs") << laughs() << false << ""
                                    << "";
    QTest::newRow("one entity referenced a million times") << quadratic() << false << ""
                                                           << "";
}

void TestBooks::fb2Content()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, author);
    QFETCH(QString, title);
    const QString path = m_dir.filePath(QStringLiteral("content.fb2"));
    // Each row replaces the same file. That is harmless here since readFb2Info() is called without
    // a cache, so no row can see the answer of the one before.
    QVERIFY(writeFile(path, content));
    BookInfo info;
    QCOMPARE(readFb2Info(path, info), ok);
    // On failure the contents of `info` are not checked, so the empty author and title in the
    // failing rows are placeholders.
    if (ok) {
        QCOMPARE(info.author, author);
        QCOMPARE(info.title, title);
    }
}

// The one way an FB2 author is written (panel, records, info, converter).
void TestBooks::authorNames_data()
{
    QTest::addColumn<QStringList>("authors"); // each "first|middle|last|nickname"
    QTest::addColumn<QString>("joined");
    QTest::newRow("all three parts") << QStringList {"Ivan|I.|Petrov|"} << "Ivan I. Petrov";
    QTest::newRow("no middle name") << QStringList {"Ellis||Peters|"} << "Ellis Peters";
    QTest::newRow("last name only") << QStringList {"||Petrov|"} << "Petrov";
    QTest::newRow("first name only") << QStringList {"Homer|||"} << "Homer";
    QTest::newRow("nickname when no name") << QStringList {"|||Nick"} << "Nick";
    QTest::newRow("names win over the nickname") << QStringList {"Ann||Lee|Nick"} << "Ann Lee";
    QTest::newRow("blanks inside and around parts")
        << QStringList {" Jean \n Paul |  | Sartre |"} << "Jean Paul Sartre";
    QTest::newRow("several authors")
        << QStringList {"Ivan|Ivanovich|Ivanov|", "||Petrov|", "|||Nick"} << "Ivan Ivanovich Ivanov & Petrov & Nick";
    // The middle entry consists of blanks alone. It must not leave an empty place between two
    // separators, so the result is "A B & C" and not "A B &  & C".
    QTest::newRow("an author with nothing is left out") << QStringList {"A||B|", "| | |", "C|||"} << "A B & C";
    QTest::newRow("no author") << QStringList {} << "";
}

void TestBooks::authorNames()
{
    QFETCH(QStringList, authors);
    QFETCH(QString, joined);
    QStringList names;
    for (const QString &author : authors) {
        const QStringList parts = author.split(QLatin1Char('|'));
        // A row needs exactly three bars. The check catches a mistyped row before at(3) would read
        // past the end of the list.
        QCOMPARE(parts.size(), 4);
        names.append(fb2AuthorName({parts.at(0), parts.at(1), parts.at(2), parts.at(3)}));
    }
    QCOMPARE(joinFb2Authors(names), joined);
}

void TestBooks::fb2OwnDetails_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("details"); // series, number, language, book date

    // Blanks around the language and the series name are trimmed. The date is taken from the
    // element's text, "1862", in preference to its fuller value attribute.
    QTest::newRow("all of them") << fb2("<book-title>T</book-title><date value=\"1862-03-01\">1862</date>"
                                        "<lang> ru </lang><sequence name=\" Classics \" number=\"7\"/>")
                                 << QStringList {"Classics", "7", "ru", "1862"};
    QTest::newRow("date value when its text is empty")
        << fb2("<book-title>T</book-title><date value=\"2001-05-04\"/>") << QStringList {"", "", "", "2001-05-04"};
    // A sequence without a name does not count, but the search still goes into it before moving to
    // its neighbours, so "Inner" is found ahead of "Later". The number comes from the same element
    // as the name.
    QTest::newRow("nameless sequence, its nested one")
        << fb2("<book-title>T</book-title><sequence><sequence name=\"Inner\" number=\"2\"/></sequence>"
               "<sequence name=\"Later\" number=\"9\"/>")
        << QStringList {"Inner", "2", "", ""};
    QTest::newRow("outer sequence first") << fb2("<book-title>T</book-title><sequence name=\"Outer\" number=\"1\">"
                                                 "<sequence name=\"Inner\" number=\"2\"/></sequence>")
                                          << QStringList {"Outer", "1", "", ""};
    QTest::newRow("none") << fb2("<book-title>T</book-title>") << QStringList {"", "", "", ""};
    // Only title-info speaks for the book; a sequence or date elsewhere does not.
    QTest::newRow("document-info and the body are not used")
        << fb2("<book-title>T</book-title>", "<section><p>x</p></section>")
               .replace("</description>",
                   "<document-info><date>2020</date></document-info>"
                   "<publish-info><sequence name=\"Publisher's\"/></publish-info></description>")
        << QStringList {"", "", "", ""};
}

void TestBooks::fb2OwnDetails()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, details);
    BookInfo info;
    // Reads from memory and gives only a file name, so nothing is written to disk for this test.
    QVERIFY(readFb2Data(content, QStringLiteral("book.fb2"), info));
    // The extra parentheses keep the commas of the braced list from being taken as separators of
    // macro arguments.
    QCOMPARE((QStringList {info.series, info.seriesNumber, info.language, info.bookDate}), details);
}

void TestBooks::zippedFb2Hostile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");

    const QByteArray book = readAll(dataFile(QStringLiteral("utf8.fb2")));
    QVERIFY(!book.isEmpty());
    ZipTestBuilder good;
    // The member holds a perfectly good book, so the refusal rests on its name alone.
    good.addDeflated(QStringLiteral("any-name.txt"), book);
    QTest::newRow("no member named *.fb2") << good.archive() << false;
    ZipTestBuilder later;
    later.addStored(QStringLiteral("images/"), QByteArray());
    later.addDeflated(QStringLiteral("images/cover.jpg"), "\xff\xd8\xff not a book");
    // The upper-case suffix shows that member names are matched without regard to case, and the
    // two members in front that the search does not stop at the first one.
    later.addDeflated(QStringLiteral("Book.FB2"), book);
    QTest::newRow("book after a folder and a picture") << later.archive() << true;

    const QByteArray infozip = readAll(dataFile(QStringLiteral("infozip.fb2.zip")));
    // The record that closes a ZIP and locates its directory is at the end of the file, so half an
    // archive has lost it.
    QTest::newRow("truncated to half") << infozip.left(infozip.size() / 2) << false;
    QTest::newRow("only the local header signature") << QByteArray("PK\x03\x04", 4) << false;
    QTest::newRow("picture first") << readAll(dataFile(QStringLiteral("picture_first.fb2.zip"))) << true;

    ZipTestBuilder empty;
    // The signature is put in front because a ZIP is recognised by its first bytes. Without it the
    // empty archive would not be taken for a ZIP, and the row would test something else.
    QTest::newRow("no members") << QByteArray("PK\x03\x04") + empty.archive() << false;

    ZipTestBuilder named;
    named.addDeflated(QStringLiteral("book.fb2"), book);
    QByteArray damaged = named.archive();
    // A local header is 30 bytes and this name adds 8, so with no extra field the compressed data
    // begins at byte 38 and byte 50 lies inside it. The headers stay intact and only the content
    // is wrong.
    damaged[50] = char(damaged[50] ^ 0x55);
    QTest::newRow("damaged data") << damaged << false;

    // Honest sizes and CRC: only the cap stops it.
    const qint64 gib = qint64(1) << 30;
    quint32 crc = quint32(crc32(0, nullptr, 0));
    // The checksum is built up over 1024 blocks of 1 MiB, which gives the CRC of a full GiB of
    // zeros without holding a GiB in memory. That would spoil the peak measured in
    // zippedFb2Hostile().
    const QByteArray zeros(1 << 20, '\0');
    for (int i = 0; i < 1024; ++i)
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size())));
    ZipTestBuilder honest;
    honest.addRaw(QStringLiteral("book.fb2"), ZipTestBuilder::zeroBomb(gib), quint32(gib), crc);
    QTest::newRow("member inflating to 1 GiB") << honest.archive() << false;

    ZipTestBuilder liar;
    // The declared 1000 bytes are far below any sensible cap, so a reader that checks only the
    // size in the header would go ahead. The limit has to hold against the bytes actually coming
    // out.
    liar.addRaw(QStringLiteral("book.fb2"), ZipTestBuilder::zeroBomb(5 * gib), 1000, 0);
    QTest::newRow("member claiming 1000 bytes inflating to 5 GiB") << liar.archive() << false;
}

void TestBooks::zippedFb2Hostile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    // A ZIP is known by its first bytes, not its name.
    const QString path = m_dir.filePath(QStringLiteral("named-like-plain.fb2"));
    QVERIFY(writeFile(path, content));
    BookInfo info;
    QCOMPARE(readFb2Info(path, info), ok);
    if (ok)
        QCOMPARE(info.title, QStringLiteral("Отцы и дети"));
    // Inflating the gigabyte member whole would show here (the margin is for
    // the sanitizers, whose quarantine keeps freed memory).
    QVERIFY2(peakMemoryMiB() < 900, qPrintable(QString::number(peakMemoryMiB())));
}

void TestBooks::cappedBufferRefusesPastCap()
{
    CappedBuffer buffer(10);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QCOMPARE(buffer.write("123456", 6), qint64(6));
    QVERIFY(!buffer.overflowed());
    // Six bytes are stored, and five more would make 11 with a cap of 10. The write is refused as
    // a whole: it returns 0 and stores nothing, instead of taking the four bytes that would fit.
    QCOMPARE(buffer.write("789ab", 5), qint64(0));
    QVERIFY(buffer.overflowed());
    // Reaching the cap exactly is allowed, 6 + 4 = 10, and an earlier refusal does not block a
    // later write that fits.
    QCOMPARE(buffer.write("789a", 4), qint64(4));
    QCOMPARE(buffer.data(), QByteArray("123456789a"));
}

void TestBooks::lrfFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");
    QTest::newRow("calibre, Cyrillic")
        << "calibre_ru.lrf" << QStringLiteral("Лев Толстой") << QStringLiteral("Война и мир");
    QTest::newRow("calibre, English") << "calibre_en.lrf"
                                      << "Jane Austen"
                                      << "Pride and Prejudice";
}

void TestBooks::lrfFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, author);
    QFETCH(QString, title);
    BookInfoCache cache;
    BookInfo info;
    QVERIFY(getBookInfo(info, cache, dataFile(file), Lrf));
    QCOMPARE(info.author, author);
    QCOMPARE(info.title, title);
    QCOMPARE(info.type, quint32(Lrf));
}

void TestBooks::lrfHeaders_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");

    const QByteArray z = zlibCompress(lrfInfo);
    const quint16 zs = quint16(z.size());
    const quint32 us = quint32(lrfInfo.size());
    // Versions 799 and 800 are the two sides of the layout change, so these rows pin the boundary
    // itself; 1000 stands for the newer versions.
    QTest::newRow("version 799: size at 0x4E") << lrf(799, z, zs, us) << true;
    QTest::newRow("version 800: size at 0x54") << lrf(800, z, zs, us) << true;
    QTest::newRow("version 1000") << lrf(1000, z, zs, us) << true;
    // Declares four bytes more than the stream has, and the padding supplies them. Inflating ends
    // where the zlib stream ends, so the surplus does no harm.
    QTest::newRow("stream ends before the declared block") << lrf(800, z, zs + 4, us) << true;
    // The uncompressed size is only a hint as long as it is within range: 10 is declared for a
    // document much longer than that, and it is still read in full.
    QTest::newRow("declared size too small is forgiven") << lrf(800, z, zs, 10) << true;
    // 0x2800 is 10240 and 0x19000 is 102400, the highest values accepted. The padding is as long
    // as the declared block, so the file really contains all the bytes the header promises.
    QTest::newRow("largest limits") << lrf(800, z, 0x2800, 0x19000, 0x2800) << true;
    // The bytes after the header are laid out as for version 800 while the version field says 799.
    // The size is then read at 0x4E, where the six inserted zeros make it 0, and that is refused.
    QTest::newRow("version 799 read as 800")
        << lrf(799, z, zs, us).insert(0x4E, QByteArray(6, '\0')) << false;
    QTest::newRow("compressed size 0") << lrf(800, z, 0, us) << false;
    // One above the limit. The 0x2800 bytes of padding plus the stream cover the declared block,
    // so the file is not too short and the limit itself is what refuses it.
    QTest::newRow("compressed size 10241") << lrf(800, z, 0x2801, us, 0x2800) << false;
    QTest::newRow("uncompressed size 0") << lrf(800, z, zs, 0) << false;
    QTest::newRow("uncompressed size 102401") << lrf(800, z, zs, 0x19001) << false;
    // For version 800 the block starts at 0x58 and is zs bytes long; the cut removes just its last
    // byte.
    QTest::newRow("block cut short") << lrf(800, z, zs, us, 0).left(0x58 + zs - 1) << false;
    QTest::newRow("header shorter than 78 bytes") << QByteArray(77, '\0') << false;
    // "x" is 0x78, a common first byte of a zlib stream, but the two-byte header 0x7878 is not a
    // multiple of 31, as zlib requires, so inflating fails at the start.
    QTest::newRow("not zlib") << lrf(800, QByteArray(40, 'x'), 40, us) << false;
    QTest::newRow("truncated stream")
        << lrf(800, z.left(z.size() / 2), quint16(z.size() / 2), us, 0) << false;
    // The declared size is the highest allowed, yet the data inflates to one byte more. A run of
    // blanks compresses well enough to keep the compressed size within its own limit.
    QTest::newRow("inflates past the block limit") << lrf(800, zlibCompress(QByteArray(0x19001, ' ')),
        quint16(zlibCompress(QByteArray(0x19001, ' ')).size()), 0x19000)
                                                   << false;
    // Every size is right and the block inflates to its ten characters; only the XML parse can
    // refuse it.
    QTest::newRow("not XML") << lrf(
        800, zlibCompress("plain text"), quint16(zlibCompress("plain text").size()), 10)
                             << false;
}

void TestBooks::lrfHeaders()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    const QString path = m_dir.filePath(QStringLiteral("made.lrf"));
    QVERIFY(writeFile(path, content));
    BookInfo info;
    QCOMPARE(readLrfInfo(path, info), ok);
    if (ok) {
        QCOMPARE(info.author, QStringLiteral("Nikolai Gogol"));
        QCOMPARE(info.title, QStringLiteral("Мёртвые души"));
    }
}

void TestBooks::epubFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("number");
    QTest::newRow("EPUB 2") << "calibre_en_epub2.epub"
                            << "Jane Austen"
                            << "Pride and Prejudice" << "" << "";
    QTest::newRow("EPUB 3") << "calibre_ru_epub3.epub" << QStringLiteral("Фёдор Достоевский")
                            << QStringLiteral("Бедные люди") << "" << "";
    QTest::newRow("package document under a Cyrillic path")
        << "infozip-cyrillic-opf.epub" << QStringLiteral("Николай Гоголь") << QStringLiteral("Мёртвые души")
        << "" << "";
    QTest::newRow("EPUB 2, calibre series") << "calibre_en_series_epub2.epub"
                                            << "Terry Pratchett"
                                            << "Equal Rites"
                                            << "Discworld"
                                            << "3";
    // The position is not a whole number, which is why seriesNumber is compared as text.
    QTest::newRow("EPUB 3, collection") << "calibre_ru_series_epub3.epub" << QStringLiteral("Сергей Лукьяненко")
                                        << QStringLiteral("Ночной дозор") << QStringLiteral("Дозоры") << "1.5";
}

void TestBooks::epubFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, author);
    QFETCH(QString, title);
    BookInfoCache cache;
    BookInfo info;
    QVERIFY(getBookInfo(info, cache, dataFile(file), Epub));
    QCOMPARE(info.author, author);
    QCOMPARE(info.title, title);
    // QTEST compares with the named column of the current row directly, so these two columns need
    // no QFETCH.
    QTEST(info.series, "series");
    QTEST(info.seriesNumber, "number");
    QCOMPARE(info.type, quint32(Epub));
}

// How the package states a series, as library programs and EPUB 3 write it.
void TestBooks::epubSeries_data()
{
    QTest::addColumn<QByteArray>("metadata");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("number");
    const QByteArray title = "<dc:title>Book</dc:title>";
    // A whole number loses its fraction, so "2.0" becomes "2", and blanks in the name are trimmed
    // outside and collapsed inside.
    QTest::newRow("calibre, whole number written as a float")
        << title + "<meta name=\"calibre:series_index\" content=\"2.0\"/><meta name=\"calibre:series\" "
                   "content=\" Disc  world \"/>"
        << "Disc world"
        << "2";
    QTest::newRow("calibre without an index") << title + "<meta name=\"calibre:series\" content=\"Alone\"/>"
                                              << "Alone"
                                              << "";
    // The calibre entry wins although it comes later in the document, so the choice cannot be made
    // at the first match.
    QTest::newRow("calibre before a collection")
        << title + "<meta property=\"belongs-to-collection\" id=\"c\">Other</meta>"
                   "<meta name=\"calibre:series\" content=\"Calibre's\"/>"
        << "Calibre's"
        << "";
    // The refinements of "Saga" stand before the element they refer to, and a box set with its own
    // position stands before it too. The reader has to collect everything first and then match by
    // id; picking the first collection would give "Box set" and 1.
    QTest::newRow("a series before a set, refinements first")
        << title + "<meta refines=\"#s\" property=\"group-position\">10</meta>"
                   "<meta refines=\"#s\" property=\"collection-type\">series</meta>"
                   "<meta property=\"belongs-to-collection\" id=\"t\">Box set</meta>"
                   "<meta refines=\"#t\" property=\"collection-type\">set</meta>"
                   "<meta refines=\"#t\" property=\"group-position\">1</meta>"
                   "<meta property=\"belongs-to-collection\" id=\"s\">Saga</meta>"
        << "Saga"
        << "10";
    QTest::newRow("untyped collection, prefixed meta, position 1.50")
        << QByteArray("<opf:meta property=\"belongs-to-collection\" id=\"x\">Cycle</opf:meta>"
                      "<opf:meta refines=\"#x\" property=\"group-position\"> 1.50 </opf:meta>")
        << "Cycle"
        << "1.5";
    // The id has to match in full: "#ab" begins with "#a" but does not refine it, so the
    // collection stays without a number.
    QTest::newRow("a refinement of another id is not taken")
        << QByteArray("<meta property=\"belongs-to-collection\" id=\"a\">Cycle</meta>"
                      "<meta refines=\"#ab\" property=\"group-position\">4</meta>")
        << "Cycle"
        << "";
    QTest::newRow("collection without a name")
        << QByteArray("<meta property=\"belongs-to-collection\" id=\"a\"> </meta>")
                                               << ""
                                               << "";
    QTest::newRow("none") << title << ""
                          << "";
}

void TestBooks::epubSeries()
{
    QFETCH(QByteArray, metadata);
    ZipTestBuilder b;
    b.addStored(QStringLiteral("mimetype"), "application/epub+zip");
    b.addDeflated(QStringLiteral("META-INF/container.xml"),
        container("<rootfile full-path=\"content.opf\" media-type=\"application/oebps-package+xml\"/>"));
    // Some rows have no dc:title. The read must still succeed, since only the series fields are
    // under test.
    b.addDeflated(QStringLiteral("content.opf"), opf(metadata));
    const QString path = m_dir.filePath(QStringLiteral("series.epub"));
    QVERIFY(writeFile(path, b.archive()));
    BookInfo info;
    QVERIFY(readEpubInfo(path, info));
    QTEST(info.series, "series");
    QTEST(info.seriesNumber, "number");
}

void TestBooks::epubArchives_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");

    // This is the intended package; the rows vary the container around it or the document it
    // points to.
    const QByteArray root
        = "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>";
    auto epub = [](const QByteArray &containerXml, const QString &opfName, const QByteArray &opfXml) {
        ZipTestBuilder b;
        b.addStored(QStringLiteral("mimetype"), "application/epub+zip");
        // A null array leaves the container out of the archive, while an empty but non-null one
        // would be added as an empty member. The "no container" row relies on this by passing
        // QByteArray().
        if (!containerXml.isNull())
            b.addDeflated(QStringLiteral("META-INF/container.xml"), containerXml);
        if (!opfName.isEmpty())
            b.addDeflated(opfName, opfXml);
        return b.archive();
    };
    const QString opfName = QStringLiteral("OEBPS/content.opf");

    QTest::newRow("several creators without roles: every one") << epub(container(root), opfName,
        opf("<dc:title>Book</dc:title><dc:creator>First</dc:creator><dc:creator>Second</dc:creator>"))
                                                << true << "First & Second"
                                                << "Book";
    // The unprefixed element falls into the default namespace of the package, not Dublin Core, so
    // its local name alone is not enough.
    QTest::newRow("a creator in the package's own namespace is no author")
        << epub(container(root), opfName, opf("<dc:title>Book</dc:title><creator>Nobody</creator>")) << true
        << "Unknown"
        << "Book";
    QTest::newRow("later rootfile wins") << epub(
        container("<rootfile full-path=\"missing.opf\"/>" + root), opfName, opf("<dc:title>Book</dc:title>"))
                                         << true << "Unknown"
                                         << "Book";
    QTest::newRow("no container") << epub(QByteArray(), opfName, opf("<dc:title>B</dc:title>")) << false << ""
                                  << "";
    QTest::newRow("container names a missing member")
        << epub(container("<rootfile full-path=\"nowhere.opf\"/>"), opfName, opf("<dc:title>B</dc:title>"))
        << false << ""
        << "";
    QTest::newRow("container without rootfile")
        << epub(container(QByteArray()), opfName, opf("<dc:title>B</dc:title>")) << false << ""
        << "";
    QTest::newRow("rootfile without full-path")
        << epub(container("<rootfile/>"), opfName, opf("<dc:title>B</dc:title>")) << false << ""
        << "";
    QTest::newRow("broken container XML") << epub("<container><rootfiles>", opfName, opf("")) << false << ""
                                          << "";
    QTest::newRow("broken package XML")
        << epub(container(root), opfName, "<package><metadata>") << false << ""
        << "";
    // The padding alone is as large as the cap, so the markup around it takes the member over. The
    // XML is well formed and names a valid package, which leaves the size as the reason for
    // refusal.
    QTest::newRow("container past its cap")
        << epub(container(root + QByteArray(maxContainerBytes, ' ')), opfName, opf("<dc:title>B</dc:title>"))
        << false << ""
        << "";
    QTest::newRow("package past its cap") << epub(
        container(root), opfName, opf("<dc:title>B</dc:title>" + QByteArray(int(maxPackageBytes), ' ')))
                                          << false << ""
                                          << "";
    // The entity is 100 characters long and used twice, 200 characters in all, far less text than
    // the FB2 entity rows expand to.
    QTest::newRow("entity bomb in the package") << epub(container(root), opfName,
        "<?xml version=\"1.0\"?><!DOCTYPE package [<!ENTITY a \"" + QByteArray(100, 'a')
            + "\">]><package><dc:title>&a;&a;</dc:title></package>")
                                                << false << ""
                                                << "";

    const QByteArray calibre = readAll(dataFile(QStringLiteral("calibre_en_epub2.epub")));
    // Keeping the first two thirds drops the end of the archive, where a ZIP has its central
    // directory.
    QTest::newRow("truncated") << calibre.left(calibre.size() * 2 / 3) << false << ""
                               << "";
    QTest::newRow("garbage") << QByteArray(3000, '\x5a') << false << ""
                             << "";
}

void TestBooks::epubArchives()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, author);
    QFETCH(QString, title);
    const QString path = m_dir.filePath(QStringLiteral("made.epub"));
    QVERIFY(writeFile(path, content));
    BookInfo info;
    QCOMPARE(readEpubInfo(path, info), ok);
    if (ok) {
        QCOMPARE(info.author, author);
        QCOMPARE(info.title, title);
    }
}

// Which of several titles and creators a package names is the book's, as
// EPUB 2 (opf:role) and EPUB 3 (refinements) say it, whatever the prefixes.
void TestBooks::epubNames_data()
{
    QTest::addColumn<QByteArray>("metadata");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");
    const QByteArray dc = "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
    // Within this function the name hides the opf() helper. The rows write their own metadata
    // element so that each can choose which prefixes it declares.
    const QByteArray opf = "xmlns:opf=\"http://www.idpf.org/2007/opf\"";
    QTest::newRow("subtitle and illustrator (EPUB 2)")
        << "<metadata " + dc + " " + opf + "><dc:title>The Book</dc:title><dc:title>A Subtitle</dc:title>"
               "<dc:creator opf:role=\"aut\">Au Thor</dc:creator>"
               "<dc:creator opf:role=\"ill\">Ill Ustrator</dc:creator></metadata>"
        << "Au Thor"
        << "The Book";
    // A creator without a role counts as an author, and a role is compared after trimming and
    // without regard to case, so " AUT " counts as well. The order of the document is kept.
    QTest::newRow("authors in order, editor and translator left out")
        << "<metadata " + dc + " " + opf + "><dc:creator opf:role=\"edt\">Ed Itor</dc:creator>"
               "<dc:creator>One</dc:creator><dc:creator opf:role=\" AUT \">Two</dc:creator>"
               "<dc:creator opf:role=\"trl\">Trans Lator</dc:creator><dc:title>T</dc:title></metadata>"
        << "One & Two"
        << "T";
    QTest::newRow("opf:role with the prefix undeclared")
        << "<metadata " + dc + "><dc:creator opf:role=\"ill\">Ill</dc:creator><dc:creator>Au</dc:creator>"
               "<dc:title>T</dc:title></metadata>"
        << "Au"
        << "T";
    // The title with id t2 is chosen by its refinement although t1 comes first. Creator c2 drops
    // out through a refinement placed before it, and c3 stays because it has no role.
    QTest::newRow("EPUB 3: the title refined as main, roles refined")
        << "<metadata " + dc + "><meta refines=\"#c2\" property=\"role\" scheme=\"marc:relators\">ill</meta>"
               "<dc:title id=\"t1\">Series Name</dc:title><dc:title id=\"t2\">The Main Title</dc:title>"
               "<meta refines=\"#t1\" property=\"title-type\">collection</meta>"
               "<meta refines=\"#t2\" property=\"title-type\">main</meta>"
               "<dc:creator id=\"c2\">Pic Tures</dc:creator><dc:creator id=\"c1\">Wri Ter</dc:creator>"
               "<dc:creator id=\"c3\">Co Writer</dc:creator>"
               "<meta refines=\"#c1\" property=\"role\" scheme=\"marc:relators\">aut</meta></metadata>"
        << "Wri Ter & Co Writer"
        << "The Main Title";
    // "Second" is marked as a subtitle and nothing is marked as main, so the first title is used.
    QTest::newRow("EPUB 3 without a main title: the first")
        << "<metadata " + dc + "><dc:title id=\"a\">First</dc:title><dc:title id=\"b\">Second</dc:title>"
               "<meta refines=\"#b\" property=\"title-type\">subtitle</meta><dc:creator>A</dc:creator></metadata>"
        << "A"
        << "First";
    QTest::newRow("another prefix for Dublin Core")
        << QByteArray("<metadata xmlns:purl=\"http://purl.org/dc/elements/1.1/\"><purl:title>P</purl:title>"
                      "<purl:creator>Q</purl:creator></metadata>")
        << "Q"
        << "P";
    QTest::newRow("Dublin Core as the default namespace")
        << QByteArray("<metadata><title xmlns=\"http://purl.org/dc/elements/1.1/\">D</title>"
                      "<creator xmlns=\"http://purl.org/dc/elements/1.1/\">E</creator></metadata>")
        << "E"
        << "D";
    // A familiar prefix means nothing by itself; the namespace it is bound to decides. Nothing
    // usable is left, so the title falls back to the file name.
    QTest::newRow("dc: bound to another namespace is not Dublin Core")
        << QByteArray("<metadata xmlns:dc=\"http://example.org/not-dc/\"><dc:title>No</dc:title>"
                      "<dc:creator>Nobody</dc:creator></metadata>")
        << "Unknown"
        << "Name.with.dots";
    // Inside x:group the prefix dc points elsewhere, so "Inner" is ignored. After the closing tag
    // the outer binding applies again, and "Outer" has to be recognised.
    QTest::newRow("a declaration ends with its element")
        << "<metadata " + dc + "><x:group xmlns:x=\"urn:x\" xmlns:dc=\"urn:other\"><dc:title>Inner</dc:title>"
               "</x:group><dc:title>Outer</dc:title><dc:creator>C</dc:creator></metadata>"
        << "C"
        << "Outer";
    QTest::newRow("no creator, blank title")
        << "<metadata " + dc + "><dc:title> </dc:title></metadata>"
        << "Unknown"
        << "Name.with.dots";
    QTest::newRow("only an illustrator")
        << "<metadata " + dc + " " + opf + "><dc:title>T</dc:title>"
               "<dc:creator opf:role=\"ill\">Ill Ustrator</dc:creator></metadata>"
        << "Unknown"
        << "T";
    QTest::newRow("names spread over lines")
        << "<metadata " + dc + "><dc:title>\n  Two\n  Lines\n</dc:title><dc:creator>\n Au\n Thor </dc:creator>"
               "</metadata>"
        << "Au Thor"
        << "Two Lines";
}

void TestBooks::epubNames()
{
    QFETCH(QByteArray, metadata);
    ZipTestBuilder b;
    b.addStored(QStringLiteral("mimetype"), "application/epub+zip");
    b.addDeflated(QStringLiteral("META-INF/container.xml"), container("<rootfile full-path=\"p.opf\"/>"));
    b.addDeflated(QStringLiteral("p.opf"),
        "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">" + metadata
            + "<manifest/><spine/></package>");
    // The dots show that a title taken from the file name loses just its last suffix. Rows that
    // give no usable title expect "Name.with.dots".
    const QString path = m_dir.filePath(QStringLiteral("Name.with.dots.epub"));
    QVERIFY(writeFile(path, b.archive()));
    // A fresh cache per row is necessary, because all rows use the same path and a shared one
    // would answer with the first row's book.
    BookInfoCache cache;
    BookInfo info;
    QVERIFY(getBookInfo(info, cache, path, Epub));
    QTEST(info.author, "author");
    QTEST(info.title, "title");
}

void TestBooks::plainTypes_data()
{
    QTest::addColumn<QString>("name");
    // The type travels through the table as an int; plainTypes() casts it back to BookType.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::newRow("pdf") << "report.pdf" << int(Pdf) << "report";
    QTest::newRow("only the last suffix goes") << "my.book.pdf" << int(Pdf) << "my.book";
    QTest::newRow("a dot inside the title") << "Dr. Who - Story.txt" << int(Txt) << "Dr. Who - Story";
    // When the name is nothing but a suffix, removing it would leave an empty title, so the name
    // is kept whole.
    QTest::newRow("suffix alone") << ".txt" << int(Txt) << ".txt";
    QTest::newRow("trailing dot before the suffix") << "Vol. 1..rtf" << int(Rtf) << "Vol. 1.";
    QTest::newRow("rtf") << "notes.rtf" << int(Rtf) << "notes";
    QTest::newRow("txt") << QStringLiteral("Сказки.txt") << int(Txt) << QStringLiteral("Сказки");
}

void TestBooks::plainTypes()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, title);
    const QString path = m_dir.filePath(name);
    // Five digits are not a valid PDF or RTF. The call still succeeds, so the content of these
    // types does not decide the result.
    QVERIFY(writeFile(path, "12345"));
    BookInfoCache cache;
    BookInfo info;
    QVERIFY(getBookInfo(info, cache, path, BookType(type)));
    QCOMPARE(info.author, QStringLiteral("Unknown"));
    QCOMPARE(info.title, title);
    QCOMPARE(info.size, 5);
    QCOMPARE(info.type, quint32(type));
}

void TestBooks::missingPlainFile()
{
    // The date in BookInfo has whole seconds, so its fraction is lost and it could seem to lie
    // just before the call. One second of slack on this side covers that.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    BookInfoCache cache;
    BookInfo info;
    // Plain types succeed even when the file does not exist: the size is 0 and the current time
    // stands in for the modification time.
    QVERIFY(getBookInfo(info, cache, m_dir.filePath(QStringLiteral("absent.pdf")), Pdf));
    QCOMPARE(info.author, QStringLiteral("Unknown"));
    QCOMPARE(info.title, QStringLiteral("absent"));
    QCOMPARE(info.size, 0);
    // The English locale is named explicitly because the day and month names are English whatever
    // the system uses.
    QDateTime date = QLocale(QLocale::English, QLocale::UnitedStates)
                         .toDateTime(info.date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    // The 'GMT' in the pattern is only literal text, so the parsed value counts as local time.
    // This relabels it as UTC without shifting the clock reading.
    date.setTimeSpec(Qt::UTC);
    QVERIFY2(date.isValid(), qPrintable(info.date));
    QVERIFY(date >= before && date <= QDateTime::currentDateTimeUtc().addSecs(1));
}

// A FIFO named like a book: opening it would wait for a writer for ever.
void TestBooks::fifoIsNotOpened()
{
#ifdef Q_OS_UNIX
    const struct
    {
        const char *name;
        BookType type;
    } pipes[] = {{"pipe.fb2", Fb2}, {"pipe.epub", Epub}, {"pipe.lrf", Lrf}};
    for (const auto &[name, type] : pipes) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // The read runs on its own thread so that the test can give up waiting. `type` is copied
        // through an initializer because C++17 does not allow a structured binding to be captured
        // directly.
        auto reading = std::async(std::launch::async, [&path, type = type] {
            BookInfoCache cache;
            BookInfo info;
            return getBookInfo(info, cache, path, type);
        });
        const bool returned = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // The future returned by std::async waits for its thread when destroyed, so failing at
        // once would block for good. Opening the other end lets the reader's open return, and
        // closing it at the end of this block gives the reader end of file.
        if (!returned) {
            // Let the blocked reader go before failing, or the test would hang.
            QFile writer(path);
            QVERIFY(writer.open(QIODevice::WriteOnly));
        }
        QVERIFY2(returned, name);
        // Returning in time is not enough: a FIFO must also be reported as not readable as a book.
        QVERIFY(!reading.get());
    }
#else
    QSKIP("FIFOs are a Unix thing");
#endif
}

void TestBooks::dateIsEnglishGmtWithTwoDigitDay()
{
    const QString path = m_dir.filePath(QStringLiteral("dated.txt"));
    QVERIFY(writeFile(path, "x"));
    // Qt sets a file time only through an open file. The time is set after the write above, which
    // would otherwise replace it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(
        QDateTime(QDate(2010, 10, 5), QTime(7, 3, 9), Qt::UTC), QFileDevice::FileModificationTime));
    file.close();
    const QLocale saved;
    // With German as the default, a date built from the default locale would show German day and
    // month names.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    BookInfoCache cache;
    BookInfo info;
    const bool ok = getBookInfo(info, cache, path, Txt);
    // Restored before anything is checked, because a failing QVERIFY returns from the function and
    // would leave later tests running with the German locale.
    QLocale::setDefault(saved);
    QVERIFY(ok);
    // The 5th must be written as "05"; the direct call below does the same for a day that already
    // has two digits.
    QCOMPARE(info.date, QStringLiteral("Tue, 05 Oct 2010 07:03:09 GMT"));
    QCOMPARE(formatBookDate(QDateTime(QDate(2010, 10, 19), QTime(0, 0), Qt::UTC)),
        QStringLiteral("Tue, 19 Oct 2010 00:00:00 GMT"));
}

void TestBooks::sizeIs64Bit()
{
    // A sparse file: the size is recorded, nothing is read.
    const QString path = m_dir.filePath(QStringLiteral("huge.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The size is 2^32 + 7, so a size cut to 32 bits would come out as 7. Where the file system
    // refuses such a file, the test is skipped, not failed.
    if (!file.resize((qint64(1) << 32) + 7))
        QSKIP("The file system cannot hold a 4 GiB sparse file");
    file.close();
    BookInfoCache cache;
    BookInfo info;
    QVERIFY(getBookInfo(info, cache, path, Txt));
    QCOMPARE(info.size, (qint64(1) << 32) + 7);
    QFile::remove(path);
}

void TestBooks::cacheAnswersWithoutReading()
{
    const QString path = m_dir.filePath(QStringLiteral("changing.fb2"));
    QVERIFY(writeFile(path, fb2("<book-title>Before</book-title>")));
    BookInfoCache cache;
    BookInfo first;
    QVERIFY(getBookInfo(first, cache, path, Fb2));
    QCOMPARE(first.title, QStringLiteral("Before"));
    // The new content differs in title and length, so either value would show that the file had
    // been read again. The cache is keyed by path and does not notice a change on disk.
    QVERIFY(writeFile(path, fb2("<book-title>After, and longer</book-title>")));
    BookInfo second;
    QVERIFY(getBookInfo(second, cache, path, Fb2));
    QCOMPARE(second.title, QStringLiteral("Before"));
    QCOMPARE(second.size, first.size);

    // A record the reader database put there is copied whole, page count too.
    BookInfo record;
    record.path = QStringLiteral("database/media/books/x.fb2");
    record.title = QStringLiteral("From the database");
    record.pageCount = 250;
    record.inDatabase = true;
    // The key is a path that does not exist and differs from record.path. The answer can therefore
    // come only from the cache, and the path returned is the record's own, not the one asked for.
    cache.insert(QStringLiteral("/nowhere/x.fb2"), record);
    BookInfo copy;
    QVERIFY(getBookInfo(copy, cache, QStringLiteral("/nowhere/x.fb2"), Fb2));
    QCOMPARE(copy.path, record.path);
    QCOMPARE(copy.pageCount, 250);
    QVERIFY(copy.inDatabase);
    QVERIFY(!copy.fromFile);
}

void TestBooks::notBookIgnoresCache()
{
    BookInfoCache cache;
    BookInfo record;
    record.title = QStringLiteral("cached");
    // An entry is planted under the very path asked for, so the refusal shows that the type is
    // examined before the cache. `info` must stay untouched too.
    cache.insert(QStringLiteral("/x/picture.png"), record);
    BookInfo info;
    QVERIFY(!getBookInfo(info, cache, QStringLiteral("/x/picture.png"), NotBook));
    QVERIFY(info.title.isEmpty());
}

void TestBooks::failureIsNotCached()
{
    const QString path = m_dir.filePath(QStringLiteral("later.fb2"));
    QVERIFY(writeFile(path, "not a book yet"));
    BookInfoCache cache;
    BookInfo info;
    QVERIFY(!getBookInfo(info, cache, path, Fb2));
    // If the failure were remembered, the second call with the same cache would repeat it even
    // though the file has been replaced by a readable book.
    QVERIFY(cache.isEmpty());
    QVERIFY(writeFile(path, fb2("<book-title>Fixed</book-title>")));
    QVERIFY(getBookInfo(info, cache, path, Fb2));
    QCOMPARE(info.title, QStringLiteral("Fixed"));
}

void TestBooks::regressionFilesGiveFalse()
{
    const QDir dir(QStringLiteral(SHELFWISE_TEST_DATA "/books"));
    const QStringList files = dir.entryList({QStringLiteral("regression_*")}, QDir::Files);
    // Without this check a missing folder or a changed name pattern would make the loop run zero
    // times and the test pass.
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        // The reader is chosen from the file name: "_lrf_" or "_epub_" inside it selects that
        // type, and anything else is read as FB2. A new sample has to follow this naming.
        const BookType type = name.contains(QLatin1String("_lrf_")) ? Lrf
            : name.contains(QLatin1String("_epub_"))                ? Epub
                                                                    : Fb2;
        BookInfo info;
        BookInfoCache cache;
        QVERIFY2(!getBookInfo(info, cache, dir.filePath(name), type), qPrintable(name));
    }
}

// QXmlStreamReader checks each attribute against all earlier ones of the
// tag: 250,000 of them in a 560 KB package froze the window for minutes.
void TestBooks::crowdedElementsAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // empty: the book reads

    // Left without the closing bracket so that attributes can be appended to the root tag; fb2Rest
    // begins with the bracket.
    const QByteArray fb2Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook";
    const QByteArray fb2Rest
        = "><description><title-info><book-title>T</book-title></title-info></description>"
          "<body><p>text</p></body></FictionBook>";
    // 256 attributes are accepted and 257 refused, so this row and the next fix the limit from
    // both sides.
    QTest::newRow("FB2 root at the limit")
        << "limit.fb2" << fb2Head + manyAttributes(256) + fb2Rest << QString();
    // The %1 is replaced by the file's path in the test. The element is reported where its tag
    // starts, and the newline after the XML declaration puts that at the start of the second line.
    QTest::newRow("FB2 root past it")
        << "root.fb2" << fb2Head + manyAttributes(257) + fb2Rest
        << "Parse error in file \"%1\"; Line:2 Column:1\nElement FictionBook has more than 256 attributes";
    // The crowded element comes after the title has been read, so this shows the limit also
    // applies to the rest of the document.
    QTest::newRow("FB2 body paragraph (full parse)")
        << "body.fb2" << fb2(QByteArray("<book-title>T</book-title>"), "<p" + manyAttributes(20000) + "/>")
        << "Element p has more than 256 attributes";
    ZipTestBuilder zipped;
    zipped.addDeflated(QStringLiteral("book.fb2"), fb2Head + manyAttributes(40000) + fb2Rest);
    QTest::newRow("FB2 in a ZIP") << "zipped.fb2.zip" << zipped.archive()
                                  << "Element FictionBook has more than 256 attributes";

    const QByteArray root = "<rootfile full-path=\"OEBPS/content.opf\"/>";
    auto epub = [](const QByteArray &containerXml, const QByteArray &opfXml) {
        ZipTestBuilder b;
        b.addStored(QStringLiteral("mimetype"), "application/epub+zip");
        b.addDeflated(QStringLiteral("META-INF/container.xml"), containerXml);
        b.addDeflated(QStringLiteral("OEBPS/content.opf"), opfXml);
        return b.archive();
    };
    // The container text before this tag is 113 characters long, so the tag starts at column 114,
    // counted from 1. An archive member is reported by its name inside the archive, not by the
    // path of the book.
    QTest::newRow("EPUB container") << "container.epub"
                                    << epub(container("<rootfile full-path=\"OEBPS/content.opf\""
                                                + manyAttributes(300) + "/>"),
                                           opf("<dc:title>T</dc:title>"))
                                    << "Parse error in file \"META-INF/container.xml\"; Line:1 Column:114\n"
                                       "Element rootfile has more than 256 attributes";
    // opf() puts 135 characters in front of its content, which places the element at column 136.
    QTest::newRow("EPUB package, 250,000 attributes")
        << "package.epub"
        << epub(container(root), opf("<dc:title" + manyAttributes(250000) + ">T</dc:title>"))
        << "Parse error in file \"OEBPS/content.opf\"; Line:1 Column:136\n"
           "Element dc:title has more than 256 attributes";
    // Rewriting each =\"\" as a CDATA default turns the list into an attribute declaration. The
    // package tag itself is short; the 300 attributes are defaults supplied by the document type,
    // and they have to count as well. mid(21) removes the XML declaration that opf() starts with,
    // as one is already present.
    QTest::newRow("EPUB package, attribute list of its document type")
        << "dtd.epub"
        << epub(container(root),
               "<?xml version=\"1.0\"?><!DOCTYPE package [<!ATTLIST package"
                   + manyAttributes(300).replace("=\"\"", " CDATA \"\"") + ">]>"
                   + opf("<dc:title>T</dc:title>").mid(21))
        << "Element package has more than 256 attributes";
}

void TestBooks::crowdedElementsAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeFile(path, content));
    // Created before the read so that it catches the parse error, and local to the row so that
    // messages of earlier rows are gone.
    BooksDiagnostics diagnostics;
    BookInfo info;
    BookInfoCache cache;
    QCOMPARE(
        getBookInfo(info, cache, path, name.endsWith(QLatin1String(".epub")) ? Epub : Fb2), error.isEmpty());
    // An accepted row is checked by its title. A refused row must also give the expected message,
    // since the false result alone could come from some other parse error. arg() is applied only
    // to texts containing %1, because Qt warns when there is no place for the argument.
    if (error.isEmpty())
        QCOMPARE(info.title, QStringLiteral("T"));
    else
        QVERIFY2(diagnostics.text().contains(error.contains(QLatin1String("%1")) ? error.arg(path) : error),
            qPrintable(diagnostics.text()));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBooks)
#include "tst_books.moc"
