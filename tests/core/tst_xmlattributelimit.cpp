// The look for crowded elements made before XML reaches the toolkit's
// parsers: what counts as an attribute, what is skipped, which encodings are
// decoded first, and where the refusal points.

#include "core/xmlattributelimit.h"

#include <QStringEncoder>
#include <QTest>

namespace {

// Gives text such as ' a0="0" a1="1"'. The leading blank lets it follow an element name directly,
// and the running number keeps the names distinct, as well-formed XML requires.
QByteArray attributes(int count, const QByteArray &prefix = "a")
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += ' ' + prefix + QByteArray::number(i) + "=\"" + QByteArray::number(i) + '"';
    return out;
}

// Gives the definitions for an ATTLIST, switching between a default value for even numbers and
// #IMPLIED for odd ones, so both kinds have to be counted to reach the limit.
QByteArray attributeList(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += " d" + QByteArray::number(i) + (i % 2 ? " CDATA #IMPLIED" : " CDATA \"x\"");
    return out;
}

} // namespace

class TestXmlAttributeLimit : public QObject
{
    Q_OBJECT

private slots:
    void documents_data();
    void documents();
    void encodings_data();
    void encodings();
    void message();
};

void TestXmlAttributeLimit::documents_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("element"); // empty: accepted
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // The two strings sit on either side of the limit: 256 attributes are accepted and 257 are
    // refused.
    const QByteArray many = attributes(maxXmlAttributes + 1);
    const QByteArray most = attributes(maxXmlAttributes);
    QTest::newRow("at the limit") << "<?xml version=\"1.0\"?><a" + most + "/>" << QString() << 0 << 0;
    QTest::newRow("one past, on the root") << "<a" + many + "/>"
                                           << "a" << 1 << 1;
    QTest::newRow("one past, deeper, after lines")
        << "<?xml version=\"1.0\"?>\n<FictionBook>\n  <p>text</p><title-info" + many
            + "></title-info></FictionBook>"
        << "title-info" << 3 << 14;
    QTest::newRow("prefixed name, single quotes")
        << "<r><dc:x" + QByteArray(many).replace('"', '\'') + "/></r>"
        << "dc:x" << 1 << 4;
    QTest::newRow("namespace declarations count") << "<r" + attributes(300, "xmlns:p") + "/>"
                                                  << "r" << 1 << 1;
    QTest::newRow("blanks around '='") << "<r" + QByteArray(many).replace("=", " = ") + ">x</r>"
                                       << "r" << 1 << 1;
    // Every value now starts with "/>", as in a0="/>0". A scan that ended the tag there would
    // count one attribute and miss the rest.
    QTest::newRow("'>' and '/' inside values") << "<r" + QByteArray(many).replace("=\"", "=\"/>") + ">x</r>"
                                               << "r" << 1 << 1;
    QTest::newRow("in a comment") << "<r><!-- <a" + many + "/> --></r>" << QString() << 0 << 0;
    QTest::newRow("in CDATA") << "<r><![CDATA[<a" + many + "/>]]></r>" << QString() << 0 << 0;
    QTest::newRow("in a processing instruction") << "<r><?pi <a" + many + "/> ?></r>" << QString() << 0 << 0;
    // The document holds 2000 attributes, but the limit is for one element, so the count has to
    // start again with each tag.
    QTest::newRow("many elements, few attributes each")
        << "<r>" + QByteArray("<p" + attributes(200) + "/>").repeated(10) + "</r>" << QString() << 0 << 0;
    // Quotes in text are ordinary characters. Taken as the start of a value, they would swallow
    // the tags that follow and add up the attributes of many elements.
    QTest::newRow("text with quotes between tags")
        << "<r>\"" + QByteArray("<p a=\"1\"/>' \" ").repeated(300) + "</r>" << QString() << 0 << 0;
    QTest::newRow("end tag does not hide the next") << "<r></r\n><b" + many + "/>"
                                                    << "b" << 2 << 2;

    QTest::newRow("document type: few definitions")
        << "<!DOCTYPE r [<!ATTLIST r" + attributeList(20) + ">]><r/>" << QString() << 0 << 0;
    QTest::newRow("document type: one list past the limit")
        << "<!DOCTYPE r [<!ATTLIST r" + attributeList(maxXmlAttributes + 1) + ">]><r/>"
        << "r" << 1 << 14;
    // Every list here defines one attribute for a different element, and yet the document is
    // refused: in the document type the definitions are added up over all lists, whether or not
    // the elements are used.
    QByteArray lists;
    for (int i = 0; i < maxXmlAttributes + 1; ++i)
        lists += "<!ATTLIST e" + QByteArray::number(i) + " x CDATA \"1\">";
    // The list that passes the limit is the 257th, for e256. The first starts at column 14, and
    // each takes 25 characters for a one-digit number, 26 for two digits and 27 for three, which
    // puts e256 at column 6816.
    QTest::newRow("document type: many lists, unused elements")
        << "<!DOCTYPE r [" + lists + "]><r/>"
        << "e256" << 1 << 14 + 10 * 25 + 90 * 26 + 156 * 27;
    // The inner quotes are made single, because the entity's value is itself in double quotes and
    // would end at the first one.
    const QByteArray inEntity = "<b" + QByteArray(many).replace('"', '\'') + "/>";
    // The refusal names the entity and points to its declaration, not to the element inside it or
    // to the place where &e; is used.
    QTest::newRow("crowded tag in an entity") << "<!DOCTYPE r [<!ENTITY e \"" + inEntity + "\">]><r>&e;</r>"
                                              << "e" << 1 << 14;
    // Here the value is a bare run of attributes with no tag and no quotes round the values, and
    // it is refused all the same.
    QTest::newRow("crowded tag in a parameter entity")
        << "<!DOCTYPE r [<!ENTITY % p '" + QByteArray(many).replace('"', ' ') + "'>]><r/>"
        << "p" << 1 << 14;
    // The equals signs and opening quotes are written as character references, so the raw text
    // holds neither. The references have to be read as the characters they stand for, or the
    // crowded tag would pass.
    QTest::newRow("entity quotes by character references") << "<!DOCTYPE r [<!ENTITY e \"<b"
            + QByteArray(many).replace("=\"", "&#61;&#34;").replace('"', ' ') + "/>\">]><r>&e;</r>"
                                                           << "e" << 1 << 14;
    QTest::newRow("ordinary entities")
        << QByteArray("<!DOCTYPE r [<!ENTITY nbsp \"&#160;\"><!ENTITY a 'x=y'>]><r>&nbsp;</r>") << QString()
        << 0 << 0;
    // The apostrophe in the comment opens no quoted value. The 13 characters up to "[", the 13 of
    // the comment and "]>" put the root element at column 29.
    QTest::newRow("quote in a subset comment does not hide the document")
        << "<!DOCTYPE r [<!-- it's -->]><r" + many + "/>"
        << "r" << 1 << 29;
    // The "]>" inside the entity's value does not end the document type. Ending it there would
    // leave the scan in the wrong state for the root element.
    QTest::newRow("']' and '>' quoted in an entity") << "<!DOCTYPE r [<!ENTITY e \"]>\">]><r" + many + "/>"
                                                     << "r" << 1 << 32;
}

void TestXmlAttributeLimit::documents()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, element);
    QFETCH(int, line);
    QFETCH(int, column);

    const auto excess = findAttributeExcess(xml);
    // An empty element name in the row means that the document is accepted, and only a refused one
    // has a position to compare.
    QCOMPARE(excess.has_value(), !element.isEmpty());
    if (excess) {
        QCOMPARE(excess->element, element);
        QCOMPARE(excess->line, line);
        QCOMPARE(excess->column, column);
    }
}

void TestXmlAttributeLimit::encodings_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("column");

    // Columns count characters: the Cyrillic text before the tag takes two
    // bytes a character in UTF-8, one in windows-1251. In ISO-2022-JP its
    // codes hold apostrophes, so a byte view would take the quoted value to
    // run on over the crowded tag.
    const QString body = QStringLiteral("<r t='\u0442'>\u0442\u0435\u043a\u0441\u0442<b")
        + QString::fromLatin1(attributes(300)) + QStringLiteral("/></r>");
    // The same name picks the encoder and goes into the declaration, so the two cannot disagree.
    // Without a declaration the encoding has to be found from the first bytes alone.
    auto encoded = [&](const char *name, bool declare, bool bom) {
        QStringEncoder encoder(
            name, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        const QString declaration = declare
            ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(name))
            : QString();
        return QByteArray(encoder.encode(declaration + body));
    };
    // Without a declaration the tag "<b" is at column 15: nine characters for the start tag of r
    // and five for the word after it.
    QTest::newRow("UTF-8") << encoded("UTF-8", false, false) << 15;
    // The declaration adds 38 characters, which makes 53. The byte order mark is not counted as a
    // column.
    QTest::newRow("UTF-8 with a byte order mark") << encoded("UTF-8", true, true) << 53;
    QTest::newRow("windows-1251") << encoded("windows-1251", true, false) << 60;
    QTest::newRow("UTF-16LE with a byte order mark") << encoded("UTF-16LE", false, true) << 15;
    // With neither a mark nor a declaration, only the zero bytes beside the ASCII characters tell
    // what the encoding is.
    QTest::newRow("UTF-16BE without one") << encoded("UTF-16BE", false, false) << 15;
    // The UTF-32LE mark begins with the same two bytes as the UTF-16LE one, so the longer mark has
    // to be tried first.
    QTest::newRow("UTF-32LE") << encoded("UTF-32LE", false, true) << 15;
    QTest::newRow("ISO-2022-JP") << encoded("ISO-2022-JP", true, false) << 59;
}

void TestXmlAttributeLimit::encodings()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, column);
    const auto excess = findAttributeExcess(xml);
    QVERIFY(excess);
    QCOMPARE(excess->element, QStringLiteral("b"));
    QCOMPARE(excess->line, 1);
    QCOMPARE(excess->column, column);
}

void TestXmlAttributeLimit::message()
{
    // The document is a temporary that is gone once this statement ends, so the result has to keep
    // the element name itself for message() to use later.
    const auto excess = findAttributeExcess("<FictionBook" + attributes(1000) + "/>");
    QVERIFY(excess);
    // The message gives the limit and not the number found, which is 1000 here.
    QCOMPARE(excess->message(), QStringLiteral("Element FictionBook has more than 256 attributes"));
}

QTEST_GUILESS_MAIN(TestXmlAttributeLimit)
#include "tst_xmlattributelimit.moc"
