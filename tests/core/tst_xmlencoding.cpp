// The one encoding sniffer of XML files, and the limits looked at before parsing.

#include "core/xmlencoding.h"
#include "core/xmllimits.h"

#include <QtTest>

class TestXmlEncoding : public QObject
{
    Q_OBJECT

private slots:
    void ofBytes_data();
    void ofBytes();
    void limits_data();
    void limits();
};

void TestXmlEncoding::ofBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("no declaration") << QByteArray("<a/>") << "UTF-8";
    QTest::newRow("declaration without encoding") << QByteArray("<?xml version=\"1.0\"?><a/>") << "UTF-8";
    QTest::newRow("double quotes") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>")
                                   << "windows-1251";
    QTest::newRow("single quotes, spaces")
        << QByteArray("<?xml version='1.0' encoding = 'KOI8-R' ?>") << "KOI8-R";
    QTest::newRow("not at the start")
        << QByteArray("<a/><?xml version=\"1.0\" encoding=\"KOI8-R\"?>") << "UTF-8";
    QTest::newRow("encoding in a later tag")
        << QByteArray("<?xml version=\"1.0\"?><a encoding=\"KOI8-R\"/>") << "UTF-8";
    // The mark outranks the declaration: the name windows-1251 is there to be read and must be
    // ignored.
    QTest::newRow("UTF-8 mark over the declaration")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?>") << "UTF-8";
    // The length is given because the literal holds zero bytes, at the first of which QByteArray
    // would otherwise stop.
    QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE<\0?\0", 6) << "UTF-16LE";
    QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF\0<\0?", 6) << "UTF-16BE";
    // These four bytes begin with the UTF-16LE mark FF FE, so the longer mark has to win or the
    // answer would be UTF-16LE.
    QTest::newRow("UTF-32LE mark") << QByteArray("\xFF\xFE\0\0<\0\0\0", 8) << "UTF-32LE";
    // With no mark only the place of the zero bytes tells the order: after each character for LE,
    // before it for BE.
    QTest::newRow("UTF-16LE without a mark") << QByteArray("<\0?\0x\0m\0l\0", 10) << "UTF-16LE";
    QTest::newRow("UTF-16BE without a mark") << QByteArray("\0<\0?\0x\0m\0l", 10) << "UTF-16BE";
    QTest::newRow("empty") << QByteArray() << "UTF-8";
}

void TestXmlEncoding::ofBytes()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, encoding);
    QCOMPARE(XmlEncoding::ofBytes(data), encoding);
}

void TestXmlEncoding::limits_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("kind"); // -1: within the limits
    // Where the offending tag starts, counted from 0; unused, like element, when kind is -1.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("element");
    // One level over the limit: the 257th tag follows 256 tags of three characters, so it starts
    // at 256 * 3 = 768.
    const QString deep = QStringLiteral("<a>").repeated(257) + QStringLiteral("</a>").repeated(257);
    QTest::newRow("257 levels") << deep << int(XmlLimits::Excess::TooDeep) << 256 * 3 << "a";
    QTest::newRow("256 levels") << QStringLiteral("<a>").repeated(256) + QStringLiteral("</a>").repeated(256)
                                << -1 << 0 << "";
    QTest::newRow("empty elements open no level")
        << QStringLiteral("<a>").repeated(256) + QStringLiteral("<b/>") + QStringLiteral("</a>").repeated(256)
        << -1 << 0 << "";
    // a0 to a256 make 257 attributes. Each value holds a second '=', so counting those signs would
    // give 514. Offset 3 is the start of the e tag, after the three characters of the r tag.
    QString many = QStringLiteral("<r><e");
    for (int i = 0; i < 257; ++i)
        many += QStringLiteral(" a%1='x=y'").arg(i);
    QTest::newRow("257 attributes") << many + QStringLiteral("/></r>")
                                    << int(XmlLimits::Excess::TooManyAttributes) << 3 << "e";
    QTest::newRow("'=' inside values is no attribute")
        << QStringLiteral("<e a=\"%1\"/>").arg(QStringLiteral("=").repeated(1000)) << -1 << 0 << "";
    // Attribute definitions count against the same limit as attributes. The document type takes 13
    // characters up to and including '[', which puts the ATTLIST at offset 13, and the element
    // reported is the one it names.
    QString definitions;
    for (int i = 0; i < 257; ++i)
        definitions += QStringLiteral(" d%1 CDATA #IMPLIED").arg(i);
    QTest::newRow("crowded attribute list in the document type")
        << QStringLiteral("<!DOCTYPE r [<!ATTLIST r%1>]><r/>").arg(definitions)
        << int(XmlLimits::Excess::TooManyAttributes) << 13 << "r";
    QTest::newRow("comments, CDATA, DOCTYPE skipped") << QStringLiteral(
        "<!DOCTYPE r [<!ENTITY x \"<a>\">]><r><!-- <a><a> --><![CDATA[<a><a>]]><?p <a>?></r>")
                                                      << -1 << 0 << "";
}

void TestXmlEncoding::limits()
{
    QFETCH(QString, xml);
    QFETCH(int, kind);
    QFETCH(int, offset);
    QFETCH(QString, element);
    // Both overloads get the same document. The rows are plain ASCII, so an offset in UTF-16 units
    // equals the offset in UTF-8 bytes.
    const auto found = XmlLimits::find(QStringView(xml), 256, 256);
    const auto foundBytes = XmlLimits::find(QByteArrayView(xml.toUtf8()), 256, 256);
    QCOMPARE(found.has_value(), kind >= 0);
    QCOMPARE(foundBytes.has_value(), kind >= 0);
    // Nothing was found, so there is no value behind found to look into.
    if (kind < 0)
        return;
    QCOMPARE(int(found->kind), kind);
    QCOMPARE(found->offset, offset);
    QCOMPARE(found->element, element);
    QCOMPARE(foundBytes->offset, offset);
}

QTEST_GUILESS_MAIN(TestXmlEncoding)
#include "tst_xmlencoding.moc"
