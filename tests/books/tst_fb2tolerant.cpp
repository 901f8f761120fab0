// The tolerant FB2 read: books with the faults that online libraries leave
// in them read with their metadata and a count of what was mended; what is
// not XML at all stays unreadable, told apart from a file that cannot be
// read; the limits of the strict parse hold on the recovering one.

#include "books/fb2parser.h"
#include "books/fb2tolerant.h"
#include "books/getbookinfo.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QXmlStreamReader>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString dataFile(const QString &name)
{
    return QStringLiteral(SHELFWISE_TEST_DATA "/books/") + name;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The text of the first element named `name`, children's text included;
// a null string when the document is not well formed or has none.
QString textOf(const QByteArray &xml, const QString &name)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    QString found;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && found.isNull()
            && reader.qualifiedName() == name)
            found = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return reader.hasError() ? QString() : found;
}

QByteArray document(const QByteArray &paragraph)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook>\n<body>\n<p>" + paragraph
        + "</p>\n</body>\n</FictionBook>\n";
}

} // namespace

class TestFb2Tolerant : public QObject
{
    Q_OBJECT

private slots:
    void malformedBooksRead_data();
    void malformedBooksRead();
    void wellFormedBookIsNotRepaired();
    void repairsKeepTheWords_data();
    void repairsKeepTheWords();
    void undecodableBytesKeepTheRestQuietly_data();
    void undecodableBytesKeepTheRestQuietly();
    void whyNothingWasRead_data();
    void whyNothingWasRead();
    void limitsHoldOnTheRecoveringParse_data();
    void limitsHoldOnTheRecoveringParse();

private:
    QTemporaryDir m_dir;
};

void TestFb2Tolerant::malformedBooksRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("faults");
    QTest::addColumn<int>("firstLine");
    const QString ann = QStringLiteral("Ann B. Lee");
    QTest::newRow("bare & in a link and in the text")
        << "fault_bare_ampersand.fb2" << ann << "Ampersands" << 2 << 14;
    QTest::newRow("stray <?> in the text") << "fault_stray_pi.fb2" << ann << "Stray Mark" << 1 << 14;
    // libxml2 counts both end tags of the swapped pair.
    QTest::newRow("swapped end tags") << "fault_swapped_end_tags.fb2" << ann << "Swapped Tags" << 2 << 14;
    QTest::newRow("fault in the book-title")
        << "fault_in_book_title.fb2" << ann << "GPS&Palm&Phone for Hikers" << 4 << 7;
    QTest::newRow("windows-1251 with faults")
        << "fault_cp1251.fb2" << QStringLiteral("Иван Сергеевич Тургенев") << QStringLiteral("Отцы & дети")
        << 4 << 7;
    QTest::newRow("no body") << "fault_no_body.fb2" << QStringLiteral("Unknown") << "Head & Nothing Else" << 1 << 2;
    // Each undeclared HTML entity is a repair: three in each title, three in the text.
    QTest::newRow("undeclared HTML entities")
        << "fault_html_entities.fb2" << QStringLiteral("Лев Николаевич Толстой")
        << QStringLiteral("Война\u00a0и\u00a0мир \u2014 роман") << 9 << 7;
}

void TestFb2Tolerant::malformedBooksRead()
{
    QFETCH(QString, file);
    QFETCH(QString, author);
    QFETCH(QString, title);
    QFETCH(int, faults);
    QFETCH(int, firstLine);
    const QString path = dataFile(file);

    BookInfoCache cache;
    BookInfo info;
    BookReadError error = BookReadError::CannotRead;
    QVERIFY(getBookInfo(info, cache, path, Fb2, &error));
    QCOMPARE(error, BookReadError::None);
    QCOMPARE(info.author, author);
    QCOMPARE(info.title, title);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    Fb2Repairs repairs;
    BookInfo again;
    QVERIFY(readFb2Data(f.readAll(), path, again, &repairs));
    QCOMPARE(repairs.faults, faults);
    QCOMPARE(repairs.firstLine, qint64(firstLine));
}

void TestFb2Tolerant::wellFormedBookIsNotRepaired()
{
    QFile f(dataFile(QStringLiteral("cp1251.fb2")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray book = f.readAll();
    int parses = 0;
    Fb2Repairs repairs;
    repairs.faults = 9;
    QVERIFY(readFb2Tolerant(
        book,
        [&](const QByteArray &xml) {
            ++parses;
            return xml == book;
        },
        repairs));
    QCOMPARE(parses, 1);
    QCOMPARE(repairs.faults, 0);
}

// What the recovering parse makes of one paragraph.
void TestFb2Tolerant::repairsKeepTheWords_data()
{
    QTest::addColumn<QByteArray>("paragraph");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("faults");

    QTest::newRow("bare &") << QByteArray("Tom & Jerry") << "Tom & Jerry" << 1;
    QTest::newRow("& before a word without ;") << QByteArray("GPS&Palm&Phone") << "GPS&Palm&Phone" << 2;
    QTest::newRow("& at the very end") << QByteArray("end&") << "end&" << 1;
    // libxml2 drops entity references once it met a fault; these survive.
    QTest::newRow("predefined entities after a fault")
        << QByteArray("a<?> &quot;b&quot; &lt;c&gt; &amp; &apos;d&apos;") << "a<?> \"b\" <c> & 'd'" << 1;
    QTest::newRow("character references after a fault")
        << QByteArray("a<?>&#169; &#xA9;") << QStringLiteral("a<?>\u00a9 \u00a9") << 1;
    QTest::newRow("undeclared HTML entities become their characters")
        << QByteArray("Война&nbsp;и&nbsp;мир &mdash; &laquo;роман&raquo;&hellip; &Omega;&thetasym;&euro;")
        << QStringLiteral("Война\u00a0и\u00a0мир \u2014 \u00abроман\u00bb\u2026 \u03a9\u03d1\u20ac") << 9;
    // Names are case-sensitive, as in HTML.
    QTest::newRow("an entity neither HTML nor declared is dropped")
        << QByteArray("a&NBSP;b&bogus;c") << "abc" << 2;
    QTest::newRow("a declared entity keeps its declaration") << QByteArray("a&nbsp;b & c") << "a-b & c" << 1;
    // Faults that libxml2 reads as text keep every character.
    QTest::newRow("stray <?>") << QByteArray("(1390<?> - 1443)") << "(1390<?> - 1443)" << 1;
    QTest::newRow("< before a blank, a digit, = or >")
        << QByteArray("a < b, x<1, a <= b, x<>y") << "a < b, x<1, a <= b, x<>y" << 4;
    QTest::newRow("<? and </ before no name, <! before no construct")
        << QByteArray("a <? b, c</ d>, e<!x> f<!- g") << "a <? b, c</ d>, e<!x> f<!- g" << 4;
    QTest::newRow("< right before an end tag") << QByteArray("x <") << "x <" << 1;
    QTest::newRow("& in a comment and a CDATA section is left alone")
        << QByteArray("<!-- a & b --><![CDATA[c & d]]> e") << "c & d e" << 0;
    QTest::newRow("& after a document type whose subset ends in \"] >\"")
        << QByteArray("a & b") << "a & b" << 1;
    QTest::newRow("swapped end tags")
        << QByteArray("<strong><emphasis>both</strong></emphasis> after") << "both after" << 2;
    // The paragraph's end tag is taken for the strong's; the line end after it joins the text.
    // Each element left open when its parent ends counts, and so does the end of input.
    QTest::newRow("unclosed element") << QByteArray("<strong>open") << "open\n" << 4;
}

void TestFb2Tolerant::repairsKeepTheWords()
{
    QFETCH(QByteArray, paragraph);
    QFETCH(QString, text);
    QFETCH(int, faults);
    QByteArray xml = document(paragraph);
    const QByteArray tag = QTest::currentDataTag();
    if (tag.contains("document type"))
        xml.replace("<FictionBook>", "<!DOCTYPE FictionBook [ <!ENTITY x \"y\"> ] ><FictionBook>");
    else if (tag.contains("declared entity keeps"))
        xml.replace("<FictionBook>", "<!DOCTYPE FictionBook [ <!ENTITY nbsp \"-\"> ] ><FictionBook>");
    const Fb2Recovery recovery = recoverFb2(xml);
    QVERIFY2(!recovery.xml.isEmpty(), qPrintable(recovery.error));
    QCOMPARE(textOf(recovery.xml, QStringLiteral("p")), text);
    QCOMPARE(recovery.repairs.faults, faults);
    if (faults > 0)
        QCOMPARE(recovery.repairs.firstLine, qint64(4));
}

// A book whose bytes its declared encoding does not all cover, with one XML
// fault besides: the rest of the book after such a byte is kept (libxml2
// alone stops there), and nothing is printed on stderr.
void TestFb2Tolerant::undecodableBytesKeepTheRestQuietly_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("lacking"); // a byte the encoding has no character for
    QTest::newRow("windows-1251 lacks 0x98") << QByteArray("windows-1251") << QByteArray("\x98");
    QTest::newRow("windows-1252 lacks 0x81") << QByteArray("windows-1252") << QByteArray("\x81");
}

void TestFb2Tolerant::undecodableBytesKeepTheRestQuietly()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, lacking);
    QStringEncoder encoder(encoding.constData());
    const QString lastText
        = encoding == "windows-1252" ? QStringLiteral("Dernière ligne") : QStringLiteral("Последний абзац");
    const QByteArray last = encoder.encode(lastText);
    const QByteArray book = "<?xml version=\"1.0\" encoding=\"" + encoding
        + "\"?>\n<FictionBook>\n<body>\n<p>a<?> b" + lacking + " c</p>\n<p>" + last
        + "</p>\n</body>\n</FictionBook>\n";

    Fb2Recovery recovery;
#ifdef Q_OS_UNIX
    QTemporaryFile errors;
    QVERIFY(errors.open());
    fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    QVERIFY(savedStderr >= 0);
    dup2(errors.handle(), STDERR_FILENO);
    recovery = recoverFb2(book);
    fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    QCOMPARE(QFile(errors.fileName()).size(), 0);
#else
    recovery = recoverFb2(book);
#endif
    QVERIFY2(!recovery.xml.isEmpty(), qPrintable(recovery.error));
    QVERIFY2(QString::fromUtf8(recovery.xml).contains(QStringLiteral("<p>%1</p>").arg(lastText)),
        recovery.xml.constData());
    QVERIFY(recovery.repairs.faults >= 1);
    QCOMPARE(recovery.repairs.firstLine, qint64(4));
}

void TestFb2Tolerant::whyNothingWasRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: leave the path as it is
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("error");

    const int unreadable = int(BookReadError::Unreadable);
    const int cannotRead = int(BookReadError::CannotRead);
    QFile notXml(dataFile(QStringLiteral("not_xml.fb2")));
    QVERIFY(notXml.open(QIODevice::ReadOnly));
    QTest::newRow("FB2 that is not XML") << "text.fb2" << notXml.readAll() << int(Fb2) << unreadable;
    QTest::newRow("FB2 with no root element")
        << "declaration.fb2" << QByteArray("<?xml version=\"1.0\"?>\n<!-- nothing -->\n") << int(Fb2)
        << unreadable;
    QTest::newRow("empty FB2") << "empty.fb2" << QByteArray("") << int(Fb2) << unreadable;
    QTest::newRow("binary FB2") << "binary.fb2" << QByteArray("\x00\x01\x02\xff", 4) << int(Fb2)
                                << unreadable;
    QTest::newRow("zip that is not one")
        << "fake.fb2" << QByteArray("PK\x03\x04 no archive") << int(Fb2) << unreadable;
    QTest::newRow("missing FB2") << "absent.fb2" << QByteArray() << int(Fb2) << cannotRead;
    QTest::newRow("directory named like an FB2") << "folder.fb2" << QByteArray() << int(Fb2) << cannotRead;
    QTest::newRow("LRF of text") << "text.lrf" << QByteArray("not an LRF") << int(Lrf) << unreadable;
    QTest::newRow("missing EPUB") << "absent.epub" << QByteArray() << int(Epub) << cannotRead;
    QTest::newRow("EPUB of text") << "text.epub" << QByteArray("not a zip") << int(Epub) << unreadable;
}

void TestFb2Tolerant::whyNothingWasRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, type);
    QFETCH(int, error);
    const QString path = m_dir.filePath(name);
    if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkpath(path));
    else if (!content.isNull())
        QVERIFY(writeFile(path, content));
    BookInfoCache cache;
    BookInfo info;
    BookReadError why = BookReadError::None;
    QVERIFY(!getBookInfo(info, cache, path, BookType(type), &why));
    QCOMPARE(int(why), error);
    QVERIFY(cache.isEmpty());
}

// The recovering parse gets no more room than the strict one: crowded and
// deep documents are refused before it runs, entities are neither loaded
// nor substituted, and an entity bomb is refused in good time.
void TestFb2Tolerant::limitsHoldOnTheRecoveringParse_data()
{
    QTest::addColumn<QByteArray>("content");

    QByteArray crowded = "<?xml version=\"1.0\"?><FictionBook><p";
    for (int i = 0; i < 300; ++i)
        crowded += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("crowded element") << crowded + "> & </p></FictionBook>";
    QTest::newRow("deep nesting") << "<FictionBook>" + QByteArray("<section>").repeated(300) + " & ";
    QTest::newRow("long entity kept as a reference")
        << "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY e \"" + QByteArray(4000, 'x')
            + "\">]><FictionBook><description><title-info><book-title>" + QByteArray("&e;").repeated(100000)
            + "</book-title></title-info></description><body> & </body>"
              "</FictionBook>";
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \""
            + QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    QTest::newRow("billion laughs with a fault") << laughs
            + "]><FictionBook><description><title-info><book-title>&l9;</book-title></title-info>"
              "</description><body> & </body></FictionBook>";
    QTest::newRow("external entity") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<FictionBook><description><title-info><book-title>&x;</book-title></title-info>"
        "</description><body> & </body></FictionBook>");
}

void TestFb2Tolerant::limitsHoldOnTheRecoveringParse()
{
    QFETCH(QByteArray, content);
    BookInfo info;
    const bool read = readFb2Data(content, QStringLiteral("hostile.fb2"), info);
    // Where the book reads at all, nothing from outside or from an entity
    // reached its title.
    if (read)
        QVERIFY2(
            !info.title.contains(QLatin1String("root")) && info.title.size() < 100, qPrintable(info.title));
    if (QTest::currentDataTag() != QLatin1String("external entity"))
        QVERIFY(!read);
}

QTEST_GUILESS_MAIN(TestFb2Tolerant)
#include "tst_fb2tolerant.moc"
