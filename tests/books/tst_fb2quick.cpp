// The quick FB2 read (QXmlStreamReader up to the end of the description,
// then the byte check over the whole document) against the full parse:
// it must never vouch for a document the full parse rejects, must give the
// same author and title, and must actually be taken for ordinary books.

#include "books/bookinfo.h"
#include "books/fb2parser.h"
#include "books/fb2tolerant.h"
#include "books/getbookinfo.h"
#include "books/xmlbytecheck.h"

#include <QLoggingCategory>
#include <QStringEncoder>
#include <QTest>

namespace {

const QByteArray head = QByteArrayLiteral(
    "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
    "xmlns:l=\"http://www.w3.org/1999/xlink\">"
    "<description><title-info><author><first-name>Ann</first-name><last-name>Lee</last-name></author>"
    "<book-title>Tale</book-title></title-info></description>");

QByteArray utf8Book(const QByteArray &body, const QByteArray &after = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + head + body + "</FictionBook>" + after;
}

struct ParseResult
{
    bool ok = false;
    QString author;
    QString title;
};

ParseResult fullParse(const QByteArray &xml)
{
    FB2Parser parser;
    ParseResult result;
    result.ok = parseXml(xml, parser, FB2ErrorHandler(QStringLiteral("test.fb2")));
    result.author = parser.author();
    result.title = parser.title();
    return result;
}

ParseResult quickRead(const QByteArray &xml)
{
    FB2Parser parser;
    ParseResult result;
    result.ok = readFb2Quickly(xml, parser);
    result.author = parser.author();
    result.title = parser.title();
    return result;
}

// A book using every construct the quick read is meant to take.
QByteArray richBook()
{
    return utf8Book(
        "\n<body><title><p>Глава 1</p></title>\n"
        "<section id=\"s1\" xml:lang='ru'><p>Text &amp; more &lt;tags&gt; &quot;q&quot; &apos;a&apos; "
        "&#160;&#x2014;&#8212; ok ] ]] &gt; > end</p>\n"
        "<empty-line/><p><emphasis>Эмфаза</emphasis> 😀 <strong>bold</strong></p>"
        "<!-- a comment - with dashes --><![CDATA[ <raw> & ]] ]>]]>"
        "<image l:href=\"#pic.jpg\"\n\tid = 'i1' /></section></body  >\n"
        "<binary id=\"pic.jpg\" content-type=\"image/jpeg\">/9j/4AAQSkZJRgABAQEASABIAAD=</binary>",
        "\n<!-- trailing -->\n");
}

} // namespace

class TestFb2Quick : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void agreesWithFullParse_data();
    void agreesWithFullParse();
    void neverVouchesForAMutatedBook();
    void encodings_data();
    void encodings();
};

void TestFb2Quick::initTestCase()
{
    // Hundreds of rejected documents would flood the output.
    QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.books.debug=false"));
}

void TestFb2Quick::agreesWithFullParse_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<bool>("quick");

    // Ordinary books: well formed, and read the quick way.
    QTest::newRow("every construct") << richBook() << true << true;
    QTest::newRow("no declaration") << utf8Book("<body/>").mid(39) << true << true;
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + utf8Book("<body><p>x</p></body>") << true << true;
    QTest::newRow("comment before the root")
        << utf8Book("<body/>").insert(39, "<!-- made by hand -->\n") << true << true;
    QTest::newRow("description end tag with blanks")
        << utf8Book("<body/>").replace("</description>", "</description \n>") << true << true;

    // Well formed, but left to the full parse.
    QTest::newRow("doctype with an entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY nbsp \"&#160;\">]>")
            + utf8Book("<body><p>a&nbsp;b</p></body>").mid(39)
        << true << false;
    QTest::newRow("processing instruction in the body")
        << utf8Book("<body><?page 2?></body>") << true << false;
    QTest::newRow("non-ASCII element name") << utf8Book("<body><глава/></body>") << true << false;
    QTest::newRow("end tag text inside a comment first") << utf8Book("<body/>").replace("<description>",
        "<!-- </description> --><description>") << true << false;
    QTest::newRow("description closed inside a deeper element")
        << utf8Book("<body><x><description></description></x></body>")
               .replace("<description><title-info>", "<annotation><title-info>")
               .replace("</title-info></description>", "</title-info></annotation>")
        << true << false;
    QTest::newRow("a second description")
        << utf8Book("<description><title-info><book-title>Second</book-title></title-info></description>")
        << true << false;
    QTest::newRow("no description") << QByteArray("<FictionBook><body/></FictionBook>") << true << false;
    QTest::newRow("nested 20,000 deep")
        << utf8Book(QByteArray("<s>").repeated(20000) + QByteArray("</s>").repeated(20000)) << true << false;
    QTest::newRow("nested 9,000 deep")
        << utf8Book(QByteArray("<s>").repeated(9000) + QByteArray("</s>").repeated(9000)) << true << true;
    QTest::newRow("utf-16") << QByteArray("\xFF\xFE<\0F\0/\0>\0", 10) << true << false;

    // Broken: the full parse rejects them, so the quick read must not vouch.
    const struct
    {
        const char *name;
        QByteArray body;
    } broken[] = {
        {"unclosed element", "<body><section><p>x</p></body>"},
        {"wrong end tag", "<body><p>x</q></body>"},
        {"less-than in an attribute", "<body><p id=\"a<b\">x</p></body>"},
        {"attribute twice", "<body><p id=\"a\" id=\"b\">x</p></body>"},
        {"attributes run together", "<body><p id=\"a\"lang=\"b\">x</p></body>"},
        {"unquoted attribute", "<body><p id=a>x</p></body>"},
        {"blank after the slash", "<body><p/ ></body>"},
        {"two colons in a name", "<body><a:b:c/></body>"},
        {"cdata end in text", "<body><p>a ]]> b</p></body>"},
        {"control character", "<body><p>a\x01 b</p></body>"},
        {"invalid UTF-8", "<body><p>\xFF\xFE</p></body>"},
        {"overlong UTF-8", "<body><p>\xC0\xAF</p></body>"},
        {"UTF-8 surrogate", "<body><p>\xED\xA0\x80</p></body>"},
        {"U+FFFE", "<body><p>\xEF\xBF\xBE</p></body>"},
        {"truncated UTF-8", "<body><p>\xD0</p></body>"},
        {"reference to zero", "<body><p>&#0;</p></body>"},
        {"reference to a surrogate", "<body><p>&#xD800;</p></body>"},
        {"reference past Unicode", "<body><p>&#x110000;</p></body>"},
        {"upper-case X reference", "<body><p>&#X41;</p></body>"},
        {"undeclared entity", "<body><p>&nbsp;</p></body>"},
        {"bare ampersand", "<body><p>a & b</p></body>"},
        {"double dash in a comment", "<body><!-- a -- b --></body>"},
        {"unterminated comment", "<body><!-- a </body>"},
        {"unterminated CDATA", "<body><![CDATA[ a </body>"},
    };
    for (const auto &row : broken)
        QTest::newRow(row.name) << utf8Book(row.body) << false << false;
    QTest::newRow("text after the root") << utf8Book("<body/>", "text") << false << false;
    QTest::newRow("second root") << utf8Book("<body/>", "<FictionBook/>") << false << false;
    QTest::newRow("root never closed") << utf8Book("<body/>").chopped(14) << false << false;
    QTest::newRow("cut in the body") << richBook().left(richBook().indexOf("<image")) << false << false;
    QTest::newRow("declaration not at the start") << " " + utf8Book("<body/>") << false << false;
}

void TestFb2Quick::agreesWithFullParse()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, wellFormed);
    QFETCH(bool, quick);

    const ParseResult full = fullParse(xml);
    QCOMPARE(full.ok, wellFormed);
    const ParseResult fast = quickRead(xml);
    QCOMPARE(fast.ok, quick);
    if (fast.ok) {
        QCOMPARE(fast.author, full.author);
        QCOMPARE(fast.title, full.title);
    }
    // Whichever way it goes, the reader as a whole agrees with the full
    // parse on a well-formed book, and reads a broken one only by repairing it.
    BookInfo info;
    Fb2Repairs repairs;
    const bool read = readFb2Data(xml, QStringLiteral("test.fb2"), info, &repairs);
    if (wellFormed) {
        QVERIFY(read);
        QCOMPARE(repairs.faults, 0);
        // A book naming no author or title is given those of a plain file.
        BookInfo expected;
        expected.author = full.author;
        expected.title = full.title;
        fillMissingNames(expected, QStringLiteral("test.fb2"));
        QCOMPARE(info.author, expected.author);
        QCOMPARE(info.title, expected.title);
    } else if (read) {
        QVERIFY(repairs.faults > 0);
        QCOMPARE(info.title, QStringLiteral("Tale"));
    }
}

// Every byte of a book replaced (or deleted) in turn by bytes that matter
// to XML: wherever the quick read still says yes, the full parse must agree,
// with the same result.
void TestFb2Quick::neverVouchesForAMutatedBook()
{
    const QByteArray original = richBook();
    int vouched = 0;
    for (const char *bytes : {"", "<", ">", "&", "/", "\"", "'", "]", "-", "!", "?", ":", " ", "x", "\x01",
             "\x80", "\xD0", "\xFF", "<<"}) {
        const QByteArray replacement(bytes);
        for (int i = 0; i < original.size(); ++i) {
            QByteArray mutant = original;
            mutant.replace(i, 1, replacement);
            const ParseResult fast = quickRead(mutant);
            if (!fast.ok)
                continue;
            ++vouched;
            const ParseResult full = fullParse(mutant);
            const QByteArray where = "byte " + QByteArray::number(i) + " replaced by " + replacement.toHex();
            QVERIFY2(full.ok, where.constData());
            QVERIFY2(fast.author == full.author && fast.title == full.title, where.constData());
        }
    }
    // Many mutants (inside text, comments, attribute values) stay well
    // formed: had none been accepted, this test would prove nothing.
    QVERIFY2(vouched > original.size(), qPrintable(QString::number(vouched)));
}

void TestFb2Quick::encodings_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("quick");
    QTest::newRow("windows-1251") << QByteArray("windows-1251") << true;
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << true;
    QTest::newRow("ISO-8859-5") << QByteArray("ISO-8859-5") << true;
    QTest::newRow("utf-8 spelled lower") << QByteArray("utf-8") << true;
    // Multi-byte charsets whose bytes may look like markup: full parse.
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << false;
    QTest::newRow("UTF-16") << QByteArray("UTF-16") << false;
}

// The same Cyrillic book in each encoding gives the same author and title
// either way; single-byte charsets and UTF-8 go the quick way.
void TestFb2Quick::encodings()
{
    QFETCH(QByteArray, encoding);
    QFETCH(bool, quick);
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"%1\"?><FictionBook><description><title-info><author><first-name>"
        "Иван</first-name></author><book-title>Отцы и дети</book-title></title-info></description>"
        "<body><p>Жил-был кот, ёж и Щука</p></body></FictionBook>")
                             .arg(QString::fromLatin1(encoding));
    QStringEncoder encoder(encoding.constData());
    if (!encoder.isValid())
        QSKIP("this Qt cannot encode the charset");
    const QByteArray xml = encoder.encode(text);
    const ParseResult full = fullParse(xml);
    QVERIFY(full.ok);
    QCOMPARE(full.title, QStringLiteral("Отцы и дети"));
    const ParseResult fast = quickRead(xml);
    QCOMPARE(fast.ok, quick);
    if (fast.ok) {
        QCOMPARE(fast.author, full.author);
        QCOMPARE(fast.title, full.title);
    }
}

QTEST_GUILESS_MAIN(TestFb2Quick)
#include "tst_fb2quick.moc"
