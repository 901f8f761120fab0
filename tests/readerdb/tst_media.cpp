// Loading the reader's database files into Media, and handing out record ids.

#include "readerdb/media.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char *const mediaHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<xdbLite xmlns=\"http://xscool.net/xdb/1\" "
                              "xmlns:cache=\"http://www.kinoma.com/FskCache/1\" nextID=\"%1\">\n"
                              "<indexes/>\n<records>\n"
                              "<cache:library id=\"0\"/>\n<cache:watchSpecial id=\"1\"/>\n";
const char *const mediaTail = "</records>\n</xdbLite>\n";

// The default nextID of 100 lies above the small ids most rows use, so it matters only to tests
// that read nextId() or call newId().
QByteArray mediaXml(const QByteArray &records, int nextId = 100)
{
    return QByteArray(mediaHead).replace("%1", QByteArray::number(nextId)) + records + mediaTail;
}

QByteArray cacheXml(const QByteArray &records, const QByteArray &rootAttrs = "nextID=\"500\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cache xmlns=\"http://www.kinoma.com/FskCache/1\" "
        + rootAttrs + ">\n" + records + "</cache>\n";
}

// One throwaway device: a temporary directory as its root, plus the two containers that Media
// fills. The member order matters, because media is built from cache and records and so must be
// declared after them; it is also destroyed before them. Each test or data row makes a new one, so
// no ids or books carry over.
struct Fixture
{
    QTemporaryDir dir;
    BookInfoCache cache;
    QList<BookInfo> records;
    Media media {cache, records};

    // The file is closed when f goes out of scope, so the bytes are on disk before the caller
    // loads the path. Subdirectories in name are not created, and a second call with the same name
    // overwrites the first file.
    QString write(const QByteArray &content, const QString &name = QStringLiteral("media.xml"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        f.write(content);
        return path;
    }
    // The flag alone picks the parser; the file name plays no part, and newId() relies on that by
    // loading cache.xml content from a file called media.xml. The books folder is passed as a full
    // path below the root.
    bool load(bool sd, const QString &file, QString &error)
    {
        const QString root = dir.path();
        return sd ? media.loadCacheXml(root, root + QStringLiteral("/books"), file, error)
                  : media.loadMediaXml(root, root + QStringLiteral("/books"), file, error);
    }
};

// Hash of the raw bytes, taken before and after a failed load to show that loading did not rewrite
// the file.
QByteArray digest(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data supplies the
// rows for the slot of the same name without the suffix, which then runs once per row, so the two
// must be renamed together.
class TestMedia : public QObject
{
    Q_OBJECT
private slots:
    void loadErrors_data();
    void loadErrors();
    void missingFile();
    void loadFillsPanelCache();
    void cacheXmlKeepsRecordList();
    void plainTextElementsAreNotBooksInMediaXml();
    void missingPathKeepsEarlierBooks();
    void otherEncoding();
    void wideEncodings_data();
    void wideEncodings();
    void hundredThousandBooks();
    void newId_data();
    void newId();
    void releasedIdsAreReusedOldestFirst();
    void relativePath_data();
    void relativePath();
    void findBookIdAgreesWithIndex();
    void elementNames();
    void recordPrefix_data();
    void recordPrefix();
};

void TestMedia::loadErrors_data()
{
    QTest::addColumn<bool>("sd");
    QTest::addColumn<QByteArray>("content");
    // %1 stands for the file's path; a message ending in "*" is a prefix (the
    // parser's own words follow).
    QTest::addColumn<QString>("expected");

    // The %1 stays in the string until loadErrors() puts in the path, since the temporary file
    // does not exist yet when the rows are built.
    const QString syntax = QStringLiteral("File: %1<br>Line: *");
    QTest::newRow("empty") << false << QByteArray() << syntax;
    // 150 bytes end inside the fixed header, before the first record, so the input breaks off with
    // the root element still open.
    QTest::newRow("truncated") << false << mediaXml("<cache:text path=\"a.lrf\"/>").left(150) << syntax;
    // The explicit length of 15 is needed because the data holds a zero byte; building it from the
    // literal alone would stop there and lose the last three bytes.
    QTest::newRow("not xml") << true << QByteArray::fromRawData("PK\x03\x04 binary \x00\x01\x02", 15)
                             << syntax;
    QTest::newRow("unclosed tag line 3")
        << false << QByteArray("<?xml version=\"1.0\"?>\n<xdbLite nextID=\"1\">\n<records>\n</xdbLite>\n")
        << QStringLiteral("File: %1<br>Line: 4, Column: *");
    {
        // Each entity repeats the one before it ten times: a0 is 10 characters, a1 is 100, and a9
        // comes to 10,000,000,000. The file itself stays tiny, so a limit on file size would not
        // catch it; the parser has to refuse the expansion.
        QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE xdbLite [\n<!ENTITY a0 \"xxxxxxxxxx\">\n";
        for (int i = 1; i < 10; ++i)
            bomb += "<!ENTITY a" + QByteArray::number(i) + " \""
                + QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
        bomb += "]>\n<xdbLite nextID=\"1\"><records><cache:text id=\"2\" path=\"a\" "
                "author=\"&a9;\"/></records></xdbLite>\n";
        QTest::newRow("entity expansion bomb") << false << bomb << syntax;
    }
    // QDomDocument would take minutes over a small file nested this deep.
    QTest::newRow("nested 100,000 deep")
        << false << mediaXml(QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000))
        << QStringLiteral(
               "File: %1<br>Line: 7, Column: 763 -- element \"a\" is nested deeper than 256 levels");
    // Let through by the tree's parser, and every save wrote them back.
    QTest::newRow("document type inside an element")
        << false << QByteArray("<xdbLite nextID=\"1\"><records>0<!DOCTYPE c>]\n</records>\n</xdbLite>")
        << QStringLiteral("File: %1<br>Line: 1, Column: *");
    QTest::newRow("second document type after the first")
        << true << QByteArray("<!DOCTYPE cache>\n<!DOCTYPE cache>\n<cache nextID=\"1\"/>")
        << QStringLiteral("File: %1<br>Line: 2, Column: *");
    QTest::newRow("cache.xml read as media.xml") << false << cacheXml("<text id=\"1\" path=\"a.lrf\"/>\n")
                                                 << QStringLiteral("Should be one \"xdbLite\" tag!");
    QTest::newRow("media.xml read as cache.xml")
        << true << mediaXml("<cache:text id=\"2\" path=\"a.lrf\"/>\n")
        << QStringLiteral("Should be one \"cache\" tag!");
    // The root's name is counted at any depth, not just at the top. The xdbLite inside the book
    // makes two, and the message is the same as for none.
    QTest::newRow("nested second root")
        << false << mediaXml("<cache:text id=\"2\" path=\"a.lrf\"><xdbLite/></cache:text>\n")
        << QStringLiteral("Should be one \"xdbLite\" tag!");
    // Required in media.xml only; cacheXmlKeepsRecordList() loads a cache.xml without it and gets
    // a default.
    QTest::newRow("no nextID") << false << QByteArray("<xdbLite><records/></xdbLite>")
                               << QStringLiteral("Tag \"xdbLite\" should have \"nextID\" attribute.");
    // This row has no records element and the next has two. Both must give the same message, since
    // new records need exactly one place to go.
    QTest::newRow("no records") << false << QByteArray("<xdbLite nextID=\"3\"><indexes/></xdbLite>")
                                << QStringLiteral("Should be one \"records\" tag.");
    QTest::newRow("two records, no book")
        << false << QByteArray("<xdbLite nextID=\"3\"><records/><records/></xdbLite>")
        << QStringLiteral("Should be one \"records\" tag.");
    QTest::newRow("duplicate book ids")
        << false
        << mediaXml("<cache:text id=\"2\" path=\"a.lrf\"/>\n<cache:text id=\"3\" path=\"b.lrf\"/>\n"
                    "<cache:text id=\"2\" path=\"c.lrf\"/>\n")
        << QStringLiteral("File: %1<br>Line: 9 - duplicate id 2 (already used on line 7)");
    QTest::newRow("collection sharing the library's id")
        << false << mediaXml("<cache:playlist id=\"0\" title=\"x\"/>\n")
        << QStringLiteral("File: %1<br>Line: 7 - duplicate id 0 (already used on line 5)");
    QTest::newRow("duplicate ids in cache.xml")
        << true << cacheXml("<text id=\"7\" path=\"a.lrf\"/>\n<playlist id=\"7\" title=\"x\"/>\n")
        << QStringLiteral("File: %1<br>Line: 4 - duplicate id 7 (already used on line 3)");
    QTest::newRow("ids that are not numbers")
        << false
        << mediaXml("<cache:text id=\"abc\" path=\"a.lrf\"/>\n<cache:text id=\"x\" path=\"b.lrf\"/>\n")
        << QStringLiteral("File: %1<br>Line: 7 - id \"abc\" is not a number");
    QTest::newRow("id one past the 32-bit range")
        << false << mediaXml("<cache:text id=\"3\" path=\"a.lrf\"/>\n<cache:text id=\"2147483648\" path=\"b.lrf\"/>\n")
        << QStringLiteral("File: %1<br>Line: 8 - id 2147483648 is out of range (ids go up to 2147483647)");
    // Thirty digits overflow a 64-bit integer as well, so the check can't rest on converting to a
    // wider type and comparing. The message repeats the digits as they stand in the file.
    QTest::newRow("id of 30 digits in cache.xml")
        << true << cacheXml("<text id=\"123456789012345678901234567890\" path=\"a.lrf\"/>\n")
        << QStringLiteral("File: %1<br>Line: 3 - id 123456789012345678901234567890 is out of range (ids go up to "
                          "2147483647)");
    // One below the lowest 32-bit value. It gets the range message rather than the one for
    // negative ids, so the range is checked first.
    QTest::newRow("negative id past the range")
        << false << mediaXml("<cache:text id=\"-2147483649\" path=\"a.lrf\"/>\n")
        << QStringLiteral("File: %1<br>Line: 7 - id -2147483649 is out of range (ids go up to 2147483647)");
    // The update's stand-ins for new books are negative: a record with one
    // took their place in a collection.
    QTest::newRow("negative book id")
        << false << mediaXml("<cache:text id=\"3\" path=\"a.lrf\"/>\n<cache:text id=\"-2\" path=\"b.lrf\"/>\n")
        << QStringLiteral("File: %1<br>Line: 8 - id -2 is negative");
    QTest::newRow("negative collection id in cache.xml")
        << true << cacheXml("<text id=\"7\" path=\"a.lrf\"/>\n<playlist id=\"-1\" title=\"x\"/>\n")
        << QStringLiteral("File: %1<br>Line: 4 - id -1 is negative");
    // Column 37 is the bad byte itself: the text up to and including the quote that opens the
    // title is 35 characters, x is the 36th, and 0xff follows.
    QTest::newRow("bad UTF-8 byte on line 7")
        << false << mediaXml("<cache:text id=\"2\" path=\"a\" title=\"x\xff\"/>\n")
        << QStringLiteral("File: %1<br>Line: 7, Column: 37 -- byte 0xff is not valid UTF-8");
    QTest::newRow("unknown encoding")
        << true << QByteArray("<?xml version=\"1.0\" encoding=\"x-nothing\"?>\n<cache/>")
        << QStringLiteral("File: %1<br>Line: 1, Column: 1 -- unknown encoding \"x-nothing\"");
    // Found by the fuzz target: the mark wins for reading, but the save
    // writes in the declared encoding and could not load the result.
    QTest::newRow("unknown encoding behind a byte-order mark")
        << true << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-4\"?>\n<cache/>")
        << QStringLiteral("File: %1<br>Line: 1, Column: 1 -- unknown encoding \"UTF-4\"");
    {
        // The parser's duplicate check is quadratic in the attributes of one element.
        QByteArray many = "<cache:text id=\"2\" path=\"a\"";
        // The attribute names a0 to a49999 all differ, so the element is refused for their number
        // and not for a repeated name.
        for (int i = 0; i < 50000; ++i)
            many += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("50,000 attributes")
            << false << mediaXml(many + "/>\n")
            << QStringLiteral(
                   "File: %1<br>Line: 7, Column: 1 -- element \"cache:text\" has more than 256 attributes");
    }
    {
        // A wide encoding is checked too, after decoding.
        const QString deep = QString::fromUtf8(
            mediaXml(QByteArray("<a>").repeated(10000) + QByteArray("</a>").repeated(10000)));
        // The mark FF FE announces little-endian text, while utf16() hands out units in the host's
        // byte order, so the data matches its mark on a little-endian host. The declaration inside
        // still says UTF-8; the mark takes precedence.
        QByteArray utf16 = "\xFF\xFE";
        utf16 += QByteArray(reinterpret_cast<const char *>(deep.utf16()), deep.size() * 2);
        // The column can be traced: xdbLite and records are levels 1 and 2, so the 255th "a" is
        // the first at level 257. It starts after 254 tags of three characters, at 254 * 3 + 1 =
        // 763. UTF-8 input gives the same figure, so columns count characters and not bytes.
        QTest::newRow("UTF-16 nested 10,000 deep")
            << false << utf16
            << QStringLiteral(
                   "File: %1<br>Line: 7, Column: 763 -- element \"a\" is nested deeper than 256 levels");
    }
}

// A refused file must leave Media unloaded and the file untouched, in content and in modification
// time, besides giving the expected message. The time check also catches a rewrite with identical
// bytes.
void TestMedia::loadErrors()
{
    QFETCH(bool, sd);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);

    Fixture f;
    const QString file = f.write(content, sd ? QStringLiteral("cache.xml") : QStringLiteral("media.xml"));
    const QByteArray before = digest(file);
    const QDateTime mtime = QFileInfo(file).lastModified();
    QString error;
    QVERIFY(!f.load(sd, file, error));
    QVERIFY(!f.media.isLoaded());
    // Some messages carry no path. For those arg() finds no %1, prints a warning to the test log
    // and returns the string unchanged, which is harmless here.
    expected = expected.arg(file);
    if (expected.endsWith(QLatin1Char('*'))) {
        expected.chop(1);
        QVERIFY2(error.startsWith(expected), qPrintable(error));
        // A matching prefix alone would also pass if the parser's text were empty, so at least six
        // more characters are demanded.
        QVERIFY2(error.size() > expected.size() + 5, "the parser's message is missing");
    } else {
        QCOMPARE(error, expected);
    }
    QCOMPARE(digest(file), before);
    QCOMPARE(QFileInfo(file).lastModified(), mtime);
}

// Not only the file but also its parent directories are absent. The last check makes sure a failed
// load does not create the file.
void TestMedia::missingFile()
{
    Fixture f;
    const QString file = f.dir.filePath(QStringLiteral("database/cache/media.xml"));
    QString error;
    QVERIFY(!f.load(false, file, error));
    QVERIFY(error.startsWith(QStringLiteral("Can't open file %1: ").arg(file)));
    // The fixed words around the path take 18 characters, so a length of more than path plus 20
    // means that some reason from the system follows. Its wording differs between platforms and is
    // not compared.
    QVERIFY(error.size() > file.size() + 20);
    QVERIFY(!QFileInfo::exists(file));
}

void TestMedia::loadFillsPanelCache()
{
    Fixture f;
    // The book with the higher id comes first on purpose: firstBook() and the record list must
    // follow the order in the file, not the ids. The second book has no author or title and a page
    // count that is not a number, to exercise the fallbacks.
    const QString file = f.write(
        mediaXml("<cache:text id=\"5\" path=\"database/media/books/Fiction/b.fb2\" author=\"Lem\" "
                 "title=\"Solaris\" page=\"212\"/>\n"
                 "<cache:text id=\"4\" path=\"database/media/books/a.lrf\" page=\"x\"/>\n"
                 "<cache:playlist id=\"6\" title=\"Fiction\"><cache:item id=\"5\"/></cache:playlist>\n"));
    // Leftovers from an earlier device. The sizes of 2 checked below hold only if loading
    // media.xml empties both containers before filling them.
    f.cache.insert(QStringLiteral("/stale"), BookInfo());
    f.records.append(BookInfo());

    QString error;
    // The root is passed with a trailing slash and the books folder as a full path. Media must
    // store the root without the slash and the folder relative to it, because cache keys are built
    // as root, slash, path.
    QVERIFY2(f.media.loadMediaXml(f.dir.path() + QStringLiteral("/"),
                 f.dir.path() + QStringLiteral("/database/media/books"), file, error),
        qPrintable(error));
    QVERIFY(f.media.isLoaded());
    QVERIFY(!f.media.isSdCard());
    QCOMPARE(f.media.deviceRoot(), f.dir.path());
    QCOMPARE(f.media.booksRoot(), QStringLiteral("database/media/books"));
    QCOMPARE(f.media.fileName(), file);
    QCOMPARE(f.media.nextId(), 100);
    QCOMPARE(f.media.firstBook().attribute(QStringLiteral("id")), QStringLiteral("5"));
    QCOMPARE(f.media.container().tagName(), QStringLiteral("records"));

    // Two and not three: the collection is no book, and its item only refers to book 5 without
    // adding another.
    QCOMPARE(f.cache.size(), 2);
    const BookInfo b = f.cache.value(f.dir.path() + QStringLiteral("/database/media/books/Fiction/b.fb2"));
    QCOMPARE(b.path, QStringLiteral("database/media/books/Fiction/b.fb2"));
    QCOMPARE(b.author, QStringLiteral("Lem"));
    QCOMPARE(b.title, QStringLiteral("Solaris"));
    QCOMPARE(b.pageCount, 212);
    QVERIFY(b.inDatabase);
    QVERIFY(!b.fromFile);
    QCOMPARE(b.type, quint32(NotBook));
    const BookInfo a = f.cache.value(f.dir.path() + QStringLiteral("/database/media/books/a.lrf"));
    // Missing attributes become the word Unknown in the panel's data, while an unreadable page
    // count becomes 0 rather than failing the load.
    QCOMPARE(a.author, QStringLiteral("Unknown"));
    QCOMPARE(a.title, QStringLiteral("Unknown"));
    QCOMPARE(a.pageCount, 0);

    QCOMPARE(f.records.size(), 2);
    QCOMPARE(f.records.at(0).title, QStringLiteral("Solaris"));
    QCOMPARE(f.records.at(1).path, QStringLiteral("database/media/books/a.lrf"));
}

// Unlike media.xml, loading a card's cache.xml fills the cache but leaves the record list as it
// was, so the single entry put in beforehand is still the only one.
void TestMedia::cacheXmlKeepsRecordList()
{
    Fixture f;
    const QString file
        = f.write(cacheXml("<text id=\"3\" path=\"Sony Reader/books/a.epub\"/>\n", QByteArray()),
            QStringLiteral("cache.xml"));
    f.records.append(BookInfo());
    QString error;
    // Here the books folder comes without the device root in front; its leading slash is still
    // removed.
    QVERIFY2(f.media.loadCacheXml(f.dir.path(), QStringLiteral("/Sony Reader/books"), file, error),
        qPrintable(error));
    QVERIFY(f.media.isSdCard());
    QCOMPARE(f.media.booksRoot(), QStringLiteral("Sony Reader/books"));
    QCOMPARE(f.media.nextId(), int(Media::DefaultCacheNextId));
    // cache.xml has no records element, so the root itself is where records are kept.
    QCOMPARE(f.media.container().tagName(), QStringLiteral("cache"));
    QCOMPARE(f.records.size(), 1);
    QVERIFY(f.cache.contains(f.dir.path() + QStringLiteral("/Sony Reader/books/a.epub")));
}

// In media.xml an element without a prefix falls in the xdb namespace and is not the reader's. The
// file still loads, so an empty database is valid and firstBook() returns a null element that
// callers must check for.
void TestMedia::plainTextElementsAreNotBooksInMediaXml()
{
    Fixture f;
    const QString file = f.write(mediaXml("<text id=\"2\" path=\"a.lrf\"/>\n"));
    QString error;
    QVERIFY2(f.load(false, file, error), qPrintable(error));
    QVERIFY(f.cache.isEmpty());
    QVERIFY(f.media.firstBook().isNull());
    QCOMPARE(f.media.container().tagName(), QStringLiteral("records"));
}

void TestMedia::missingPathKeepsEarlierBooks()
{
    Fixture f;
    const QString file = f.write(mediaXml("<cache:text id=\"2\" path=\"a.lrf\"/>\n"
                                          "<cache:text id=\"3\" title=\"no path\"/>\n"
                                          "<cache:text id=\"4\" path=\"c.lrf\"/>\n"));
    QString error;
    QVERIFY(!f.load(false, file, error));
    QCOMPARE(error, QStringLiteral("File: %1<br>Line: 8 - missing path").arg(file));
    QCOMPARE(f.cache.keys(), QStringList {f.dir.path() + QStringLiteral("/a.lrf")});
}

// The root /R need not exist: paths are joined as text and the books are not looked up on disk.
// The Cyrillic key and titles match only if the file was decoded by its declared encoding.
void TestMedia::otherEncoding()
{
    Fixture f;
    const QString file = QStringLiteral(SHELFWISE_TEST_DATA "/readerdb/media_cp1251.xml");
    QString error;
    QVERIFY2(f.media.loadMediaXml(QStringLiteral("/R"), QStringLiteral("/R/books"), file, error),
        qPrintable(error));
    QCOMPARE(f.media.encoding(), QStringLiteral("windows-1251"));
    const BookInfo b = f.cache.value(QStringLiteral("/R/books/Пушкин/Онегин.fb2"));
    QCOMPARE(b.author, QStringLiteral("Александр Пушкин"));
    QCOMPARE(b.title, QStringLiteral("Евгений Онегин"));
}

void TestMedia::wideEncodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("encoding");
    // The declaration is changed to UTF-16 so that it agrees with the bytes. It doesn't state a
    // byte order, which the loader has to work out and report as UTF-16LE or UTF-16BE.
    const QString text = QString::fromUtf8(
        mediaXml("<cache:text id=\"2\" path=\"b/a.fb2\" author=\"Пушкин\"/>\n").replace("UTF-8", "UTF-16"));
    const QByteArray le(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray be;
    // Swaps the two bytes of each unit, turning the little-endian copy into a big-endian one.
    for (int i = 0; i < le.size(); i += 2)
        be += le.mid(i + 1, 1) + le.mid(i, 1);
    QTest::newRow("UTF-16LE with a mark") << QByteArray("\xFF\xFE") + le << "UTF-16LE";
    QTest::newRow("UTF-16BE with a mark") << QByteArray("\xFE\xFF") + be << "UTF-16BE";
    // With no mark to go by, the byte order has to be recognised from the first bytes of the file.
    QTest::newRow("UTF-16LE without a mark") << le << "UTF-16LE";
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF")
            + mediaXml("<cache:text id=\"2\" path=\"b/a.fb2\" author=\"Пушкин\"/>\n")
                                       << "UTF-8";
}

void TestMedia::wideEncodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, encoding);
    Fixture f;
    const QString file = f.write(content);
    QString error;
    QVERIFY2(f.load(false, file, error), qPrintable(error));
    QCOMPARE(f.media.encoding(), encoding);
    QCOMPARE(f.cache.value(f.dir.path() + QStringLiteral("/b/a.fb2")).author, QStringLiteral("Пушкин"));
}

// A size test without a time limit of its own. Checking each id against all earlier ones would
// take about five billion comparisons here, so quadratic work in loading shows up as a test that
// hardly finishes.
void TestMedia::hundredThousandBooks()
{
    Fixture f;
    QByteArray records;
    // A record is at most 66 bytes long, so 90 each is enough to build the text without
    // reallocating.
    records.reserve(100000 * 90);
    for (int i = 0; i < 100000; ++i)
        records += "<cache:text id=\"" + QByteArray::number(i + 2) + "\" path=\"b/" + QByteArray::number(i)
            + ".fb2\" author=\"A\" title=\"T\"/>\n";
    const QString file = f.write(mediaXml(records, 100002));
    QString error;
    QVERIFY2(f.load(false, file, error), qPrintable(error));
    QCOMPARE(f.cache.size(), 100000);
    QCOMPARE(f.records.size(), 100000);
    // The ids run from 2 to 100001, which makes the file's nextID of 100002 the first free one,
    // and it must be handed out as it is.
    QCOMPARE(f.media.newId(), 100002);
}

void TestMedia::newId_data()
{
    QTest::addColumn<bool>("sd");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("ids");

    // Ids 3 to 39 are free but are not used: counting starts at nextID and leaves gaps below it
    // alone.
    QTest::newRow("media.xml counts from nextID")
        << false << mediaXml("<cache:text id=\"2\" path=\"a\"/>\n", 40) << QList<int> {40, 41, 42};
    // Counting starts at 1, which watchSpecial holds. 2, 3 and 4 are free, 5 and 6 are books, and
    // 8 is the collection. 7 is handed out although an item carries it, since in media.xml an
    // item's id is a reference and does not reserve the number.
    QTest::newRow("media.xml nextID below ids in use")
        << false
        << mediaXml("<cache:text id=\"5\" path=\"a\"/><cache:text id=\"6\" path=\"b\"/>"
                    "<cache:playlist id=\"8\"><cache:item id=\"7\"/></cache:playlist>\n",
               1)
        << QList<int> {2, 3, 4, 7, 9};
    QTest::newRow("media.xml nextID unreadable")
        << false
        << QByteArray("<xdbLite nextID=\"abc\"><records><cache:library id=\"0\"/></records></xdbLite>")
        << QList<int> {1, 2};
    // In cache.xml the ids of items do count as used, unlike in media.xml. With 500, 502 and 503
    // taken, the result is 501, then 504 and 505.
    QTest::newRow("cache.xml without nextID skips ids in the file")
        << true
        << cacheXml("<text id=\"500\" path=\"a\"/><playlist id=\"502\"><item id=\"503\"/></playlist>\n",
               QByteArray())
        << QList<int> {501, 504, 505};
    QTest::newRow("cache.xml nextID 500 with 500 and 501 in use")
        << true << cacheXml("<text id=\"500\" path=\"a\"/><text id=\"501\" path=\"b\"/>\n")
        << QList<int> {502, 503};
    // At the top of the range the free ids below are taken (0 and 1 are the
    // library's, 3 a book's).
    QTest::newRow("media.xml nextID near the top")
        << false << mediaXml("<cache:text id=\"3\" path=\"a\"/>\n", 2147483645)
        << QList<int> {2147483645, 2147483646, 2147483647, 2, 4};
    // A negative nextID is not usable, so counting starts one above the highest id in the file.
    // That is 9 here, giving 10, even though 3 to 8 are free.
    QTest::newRow("media.xml negative nextID")
        << false << mediaXml("<cache:text id=\"2\" path=\"a\"/><cache:text id=\"9\" path=\"b\"/>\n", -5)
        << QList<int> {10, 11};
    // Too large for 32 bits, so it is treated like a negative one: the highest id is 640 and the
    // first new one 641.
    QTest::newRow("cache.xml nextID past the range")
        << true
        << cacheXml("<text id=\"500\" path=\"a\"/><text id=\"640\" path=\"b\"/>\n", "nextID=\"99999999999\"")
        << QList<int> {641, 642};
}

// Ids are drawn one after another from the same Media without creating any records, so each call
// must remember what the earlier ones gave out.
void TestMedia::newId()
{
    QFETCH(bool, sd);
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, ids);
    Fixture f;
    const QString file = f.write(content);
    QString error;
    QVERIFY2(f.load(sd, file, error), qPrintable(error));
    QList<int> got;
    for (int i = 0; i < ids.size(); ++i)
        got.append(f.media.newId());
    QCOMPARE(got, ids);
}

void TestMedia::releasedIdsAreReusedOldestFirst()
{
    // Removes the first element of a kind the way the update does.
    auto removeFirst = [](Media &m, Media::ElementKind kind) {
        // The handle stays valid after the element leaves the tree, which lets the release
        // functions still read its id. Removal comes first and release second.
        auto e = m.elements(kind).first();
        e.parentNode().removeChild(e);
        return e;
    };
    Fixture f;
    const QString file = f.write(mediaXml("<cache:text id=\"3\" path=\"a\"/><cache:playlist id=\"7\"/>"
                                          "<cache:playlist title=\"no id\"/>\n",
        20));
    QString error;
    QVERIFY2(f.load(false, file, error), qPrintable(error));
    f.media.releaseCollection(removeFirst(f.media, Media::CollectionElement));
    f.media.releaseRecord(removeFirst(f.media, Media::BookElement));
    // A collection without "id" reads as 0, which the library still holds.
    f.media.releaseCollection(removeFirst(f.media, Media::CollectionElement));
    // The order is that of release, not of value. The 0 from the collection without an id is
    // queued too, although the library still uses it.
    QCOMPARE(f.media.freeIds(), (QList<qint32> {7, 3, 0}));
    QCOMPARE(f.media.newId(), 7);
    QCOMPARE(f.media.newId(), 3);
    // The queued 0 is dropped because it is in use, and counting goes on from nextID. The empty
    // queue checked next shows that it was discarded and not put back.
    QCOMPARE(f.media.newId(), 20);
    QVERIFY(f.media.freeIds().isEmpty());

    // cache.xml: a removed collection's id leaves usedIds; freed ids are not reused.
    Fixture sd;
    const QString cache = sd.write(
        cacheXml("<text id=\"500\" path=\"a\"/><playlist id=\"501\"><item id=\"500\"/></playlist>\n"),
        QStringLiteral("cache.xml"));
    QVERIFY2(sd.load(true, cache, error), qPrintable(error));
    // A list with repeats, in file order: the book, the collection, and the item that refers to
    // the book. Releasing the collection takes out 501 alone and leaves the item's 500.
    QCOMPARE(sd.media.usedIds(), (QList<qint32> {500, 501, 500}));
    sd.media.releaseCollection(removeFirst(sd.media, Media::CollectionElement));
    QCOMPARE(sd.media.usedIds(), (QList<qint32> {500, 500}));
    sd.media.releaseRecord(removeFirst(sd.media, Media::BookElement));
    // 501 comes back not from a queue but because the counter, starting at 500, had not passed it
    // yet and it is no longer listed as used. 500 is still skipped.
    QCOMPARE(sd.media.newId(), 501);
    QCOMPARE(sd.media.newId(), 502);
}

void TestMedia::relativePath_data()
{
    QTest::addColumn<QString>("deviceRoot");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drive letter") << "E:"
                                  << "E:/database/media/books/a.lrf"
                                  << "database/media/books/a.lrf";
    // All slashes after the root are dropped, so a doubled separator does not leave a path that
    // starts with one.
    QTest::newRow("mount path") << "/media/u/READER"
                                << "/media/u/READER//books/a.lrf"
                                << "books/a.lrf";
    QTest::newRow("root given with slash") << "/media/u/READER/"
                                           << "/media/u/READER/a.lrf"
                                           << "a.lrf";
    QTest::newRow("other drive") << "/media/u/READER"
                                 << "/home/u/a.lrf"
                                 << "/home/u/a.lrf";
    // The root must be followed by a separator to match. A plain prefix test would cut /media/u/R
    // off and leave 2/a.lrf.
    QTest::newRow("sibling mount") << "/media/u/R"
                                   << "/media/u/R2/a.lrf"
                                   << "/media/u/R2/a.lrf";
    // The comparison is case-sensitive, so a path that differs only in case counts as outside the
    // device and is returned unchanged.
    QTest::newRow("case differs") << "/media/u/reader"
                                  << "/media/u/READER/a.lrf"
                                  << "/media/u/READER/a.lrf";
    // Here the root is itself the separator. Removing its trailing slash leaves nothing, and the
    // path must still lose its leading slash.
    QTest::newRow("root filesystem") << "/"
                                     << "/books/a.lrf"
                                     << "books/a.lrf";
}

// The load serves only to set the device root; relativePath() works on text, so none of the roots
// in the rows has to exist.
void TestMedia::relativePath()
{
    QFETCH(QString, deviceRoot);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    Fixture f;
    const QString file = f.write(mediaXml(QByteArray()));
    QString error;
    QVERIFY2(f.media.loadMediaXml(deviceRoot, deviceRoot, file, error), qPrintable(error));
    QCOMPARE(f.media.relativePath(path), expected);
}

// Two ways to the same answer: a search through the elements for a single path and a hash for
// many. Both must pick the first of several equal paths and tell b/x.lrf from b/X.lrf, or an
// update would link to a different record depending on which it used.
void TestMedia::findBookIdAgreesWithIndex()
{
    Fixture f;
    // Duplicate paths are legal; the first element wins.
    const QString file
        = f.write(mediaXml("<cache:text id=\"4\" path=\"b/x.lrf\"/><cache:text id=\"9\" path=\"b/X.lrf\"/>"
                           "<cache:text id=\"5\" path=\"b/x.lrf\"/><cache:text id=\"6\" path=\"\"/>\n"));
    QString error;
    QVERIFY2(f.load(false, file, error), qPrintable(error));
    const QHash<QString, qint32> index = f.media.bookIdIndex();
    for (const QString &path :
        {QStringLiteral("b/x.lrf"), QStringLiteral("b/X.lrf"), QString(), QStringLiteral("nope")}) {
        // The flag is needed because 0 is also what the search returns when nothing matches.
        // QString() equals the empty path of record 6, so that query checks that both treat an
        // empty path alike.
        bool found = false;
        const qint32 id = f.media.findBookId(path, &found);
        QCOMPARE(found, index.contains(path));
        QCOMPARE(id, index.value(path, 0));
    }
    QCOMPARE(index.value(QStringLiteral("b/x.lrf")), 4);
    QCOMPARE(index.value(QStringLiteral("b/X.lrf")), 9);
}

// The static form takes the kind of file as a flag and gives the default names. The member form
// uses the names of the loaded file, which may carry another prefix, as recordPrefix() shows.
void TestMedia::elementNames()
{
    QCOMPARE(Media::elementName(Media::BookElement, false), QStringLiteral("cache:text"));
    QCOMPARE(Media::elementName(Media::EntryElement, true), QStringLiteral("item"));
    QCOMPARE(Media::elementName(Media::ContainerElement, false), QStringLiteral("records"));
    QCOMPARE(Media::elementName(Media::ContainerElement, true), QStringLiteral("cache"));
    Fixture f;
    const QString file = f.write(cacheXml("<text id=\"1\" path=\"a\"/>\n"), QStringLiteral("cache.xml"));
    QString error;
    QVERIFY(f.load(true, file, error));
    QCOMPARE(f.media.elementName(Media::CollectionElement), QStringLiteral("playlist"));
    QCOMPARE(f.media.fileKindName(), QStringLiteral("cache.xml"));
}

void TestMedia::recordPrefix_data()
{
    QTest::addColumn<bool>("sd");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("bookName"); // empty: refused
    QTest::addColumn<int>("books");
    QTest::addColumn<QString>("declared"); // the prefix a new record declares itself
    QTest::addColumn<QString>("error"); // part of the refusal

    const QByteArray xs1 = " xmlns:xs1=\"http://www.kinoma.com/FskCache/1\"";
    const auto media = [](const QByteArray &rootAttrs, const QByteArray &records) -> QByteArray {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xdbLite xmlns=\"http://xscool.net/xdb/1\"" + rootAttrs
            + " nextID=\"100\">\n<records>\n" + records + "</records>\n</xdbLite>\n";
    };
    QTest::newRow("PRS-650: cache, declared")
        << false << mediaXml("<cache:text id=\"2\" path=\"a\"/><cache:text id=\"3\" path=\"b\"/>\n")
        << "cache:text" << 2 << QString() << QString();
    // The cache prefix is accepted even when nothing declares it. Any other undeclared prefix is
    // refused, as the row for one bound to nothing shows.
    QTest::newRow("PRS-650: cache, declared nowhere")
        << false << media("", "<cache:text id=\"2\" path=\"a\"/>\n") << "cache:text" << 1 << QString() << QString();
    QTest::newRow("older programs: xs1 on the root")
        << false
        << media(xs1, "<xs1:text id=\"2\" path=\"a\"/><xs1:playlist id=\"3\"><xs1:item id=\"2\"/></xs1:playlist>\n")
        << "xs1:text" << 1 << QString() << QString();
    // The prefix is bound on the records and not on the root, so a new record would have it
    // unbound unless it carries the declaration itself. This is the one row where declared is not
    // empty.
    QTest::newRow("xs1 declared on each record")
        << false << media("", "<xs1:text" + xs1 + " id=\"2\" path=\"a\"/><xs1:text" + xs1 + " id=\"3\" path=\"b\"/>\n")
        << "xs1:text" << 2 << "xs1" << QString();
    // With no record to copy from, the prefix is taken from the declaration on the root. If the
    // root declares both, as in the next row, cache is preferred.
    QTest::newRow("xs1 declared, no record yet") << false << media(xs1, "") << "xs1:text" << 0 << QString() << QString();
    QTest::newRow("both declared, no record yet")
        << false << media(xs1 + " xmlns:cache=\"http://www.kinoma.com/FskCache/1\"", "") << "cache:text" << 0
        << QString() << QString();
    QTest::newRow("plain text in the xdb namespace stays no book")
        << false << media("", "<text id=\"2\" path=\"a\"/>\n") << "cache:text" << 0 << QString() << QString();
    // The prefix is bound, but to a foreign namespace, so what decides is the namespace and not
    // the prefix's spelling. The quotes are escaped because the message is shown as HTML.
    QTest::newRow("another namespace")
        << false << media(" xmlns:xs1=\"http://example.com/other\"", "<xs1:text id=\"2\" path=\"a\"/>\n")
        << QString() << 0 << QString()
        << "Line: 4 - the records use the namespace &quot;http://example.com/other&quot; (prefix &quot;xs1&quot;), "
           "not the reader's";
    QTest::newRow("prefix bound to nothing")
        << false << media("", "<xs1:text id=\"2\" path=\"a\"/>\n") << QString() << 0 << QString()
        << "the records use the prefix &quot;xs1&quot;, which is bound to no namespace";
    QTest::newRow("cache.xml, plain")
        << true << cacheXml("<text id=\"500\" path=\"a\"/>\n") << "text" << 1 << QString() << QString();
    // The root carries the prefix as well and must still be recognised as the cache element.
    QTest::newRow("cache.xml with a prefix")
        << true
        << QByteArray("<?xml version=\"1.0\"?>\n<xs1:cache" + xs1 + " nextID=\"500\">\n<xs1:text id=\"500\" "
                      "path=\"a\"/>\n</xs1:cache>\n")
        << "xs1:text" << 1 << QString() << QString();
}

void TestMedia::recordPrefix()
{
    QFETCH(bool, sd);
    QFETCH(QByteArray, content);
    QFETCH(QString, bookName);
    QFETCH(int, books);
    QFETCH(QString, declared);
    QFETCH(QString, error);
    Fixture f;
    const QString file = f.write(content, sd ? QStringLiteral("cache.xml") : QStringLiteral("media.xml"));
    QString message;
    const bool loaded = f.load(sd, file, message);
    // An empty name marks a row that must be refused. The error column is then the text to look
    // for, while message is what the load really reported.
    if (bookName.isEmpty()) {
        QVERIFY(!loaded);
        QVERIFY2(message.contains(error), qPrintable(message));
        QVERIFY(message.startsWith(QStringLiteral("File: ") + file));
        return;
    }
    QVERIFY2(loaded, qPrintable(message));
    QCOMPARE(f.media.elementName(Media::BookElement), bookName);
    QCOMPARE(f.media.elements(Media::BookElement).size(), books);
    QCOMPARE(f.cache.size(), books);
    // A collection is created, not a book, to show that the prefix found on the books applies to
    // other kinds too: xs1:text must lead to xs1:playlist.
    const XmlElement made = f.media.createRecord(Media::CollectionElement);
    QCOMPARE(made.tagName(), QString(bookName).replace(QStringLiteral("text"), QStringLiteral("playlist")));
    // An absent attribute reads as an empty string, so rows with nothing in declared also check
    // that no needless declaration is added.
    QCOMPARE(made.attribute(QStringLiteral("xmlns:xs1")),
        declared.isEmpty() ? QString() : QStringLiteral("http://www.kinoma.com/FskCache/1"));
}

// Runs with a core application and no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestMedia)
#include "tst_media.moc"
