// The reader database's own tree: what a parse keeps and writes back (the
// expected texts are what the generic DOM with the same writer gave, so a
// database is written byte for byte as before; only a document type is now
// kept, which that writer lost), how a parse fails, and what edits do to
// the tree and to handles held across them.

#include "readerdb/xmltext.h"
#include "readerdb/xmltree.h"

#include <QTest>

// Most tests drive XmlTree through setContent and check the result either as text from
// XmlText::toText or through node handles. Each test has its own tree, so no state passes between
// them.
class TestXmlTree : public QObject
{
    Q_OBJECT

private slots:
    void writtenAsBefore_data();
    void writtenAsBefore();
    void parseErrors_data();
    void parseErrors();
    void edits();
    void handlesAfterAnotherParse();
};

// Each row gives the input, the exact text expected back, and the names of the external entities
// that the tree must report.
void TestXmlTree::writtenAsBefore_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("externalEntities");

    // Several writing rules meet in this row. Attributes come out sorted by name, so author
    // precedes id. Decimal references turn into hex, &#10; into &#xa;. A '>' is written bare in an
    // attribute but stays escaped after "]]" in text. Text of blanks alone is dropped, so <w>
    // becomes an empty tag, while the same blanks inside CDATA are kept.
    QTest::newRow("every kind of node around and inside the root")
        << QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n<!-- head -->\n"
               "<?app some data?>\n<xdbLite nextID=\"5\" xmlns:cache=\"u\">\n<!--in-->\n<records>\n"
               "<cache:text id=\"1\" path=\"a &amp; b\" title=\"q&quot;t&#10;x&#9;y&#13;\" "
               "author=\"&lt;A&gt;\"/>\n"
               "<note>mixed <b>bold</b> tail]]&gt; <![CDATA[raw <x> ]]> end</note>\n<e/>\n"
               "<c><![CDATA[  ]]></c>\n<w>   </w>\n</records>\n</xdbLite>\n<!-- tail- -->\n<?pi x?>\n")
        << QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n<!-- head -->\n"
               "<?app some data?>\n<xdbLite nextID=\"5\" xmlns:cache=\"u\">\n    <!--in-->\n    <records>\n"
               "        <cache:text author=\"&lt;A>\" id=\"1\" path=\"a &amp; b\" "
               "title=\"q&quot;t&#xa;x&#x9;y&#xd;\"/>\n"
               "        <note>mixed <b>bold</b> tail]]&gt; <![CDATA[raw <x> ]]> end</note>\n"
               "        <e/>\n        <c><![CDATA[  ]]></c>\n        <w/>\n    </records>\n</xdbLite>\n"
               "<!-- tail- -->\n<?pi x?>\n")
        << QStringList();
    // Builds twelve nested elements, d0 to d11, around a single 'x'; the second loop runs
    // backwards so that the end tags match. Indentation grows by four spaces a level up to d6,
    // which sits at 28, and everything from d7 inwards is written on that line.
    QString deep = QStringLiteral("<r>");
    for (int i = 0; i < 12; ++i)
        deep += QStringLiteral("<d%1 a=\"%1\">").arg(i);
    deep += QLatin1Char('x');
    for (int i = 11; i >= 0; --i)
        deep += QStringLiteral("</d%1>").arg(i);
    // A text beside the comments matters here: no break or indent is put directly before or after
    // 't', since that would become part of the text.
    deep += QStringLiteral("<d><!--c--><e/>t<!--c2--></d></r>");
    QTest::newRow("past the indented depth, and comments beside text")
        << deep
        << QStringLiteral(
               "<r>\n    <d0 a=\"0\">\n        <d1 a=\"1\">\n            <d2 a=\"2\">\n"
               "                <d3 a=\"3\">\n                    <d4 a=\"4\">\n"
               "                        <d5 a=\"5\">\n                            <d6 a=\"6\"><d7 "
               "a=\"7\"><d8 "
               "a=\"8\"><d9 a=\"9\"><d10 a=\"10\"><d11 a=\"11\">x</d11></d10></d9></d8></d7></d6>\n"
               "                        </d5>\n                    </d4>\n                </d3>\n"
               "            </d2>\n        </d1>\n    </d0>\n    <d>\n        <!--c-->\n        "
               "<e/>t<!--c2-->\n"
               "    </d>\n</r>\n")
        << QStringList();
    // The reference &in; is replaced by its value during the parse, so the element is written with
    // "inner" as plain text even though the declaration stays.
    QTest::newRow("internal entity replaced, document type kept as written")
        << QStringLiteral("<!DOCTYPE cache [<!ENTITY in \"inner\">]>\n<cache><t>&in; x</t></cache>")
        << QStringLiteral(
               "<!DOCTYPE cache [<!ENTITY in \"inner\">]>\n<cache>\n    <t>inner x</t>\n</cache>\n")
        << QStringList();
    // The reference leaves nothing behind, so the text " x" keeps its leading blank. The entity's
    // name is reported through externalEntities, which lets a caller know that content was left
    // out.
    QTest::newRow("external entity never read, document type dropped")
        << QStringLiteral(
               "<!DOCTYPE cache [<!ENTITY ext SYSTEM \"/etc/hostname\">]>\n<cache><t>&ext; x</t></cache>")
        << QStringLiteral("<cache>\n    <t> x</t>\n</cache>\n") << QStringList {QStringLiteral("ext")};
    // The document type stays: without it the references could not be read back.
    QTest::newRow("reference to an entity declared outside the file")
        << QStringLiteral("<!DOCTYPE cache SYSTEM \"foo.dtd\">\n<cache>&und;<a/>&und2; t</cache>")
        << QStringLiteral("<!DOCTYPE cache SYSTEM \"foo.dtd\">\n<cache>\n&und;    <a/>\n&und2; t</cache>\n")
        << QStringList();
    // The parser takes a target it would refuse with data after it.
    QTest::newRow("processing instruction without data")
        << QStringLiteral("<r/>\n<?p\u2014x?>") << QStringLiteral("<r/>\n<?p\u2014x?>\n") << QStringList();
    // Before, each save put one more line break into the text after it.
    QTest::newRow("processing instruction between texts")
        << QStringLiteral("<r><n>a -->\n<?pi x?>\nb</n></r>")
        << QStringLiteral("<r>\n    <n>a -->\n<?pi x?>\nb</n>\n</r>\n") << QStringList();
    // U+1F600 takes two QChar units in a QString, so this row fails if a character is split or
    // counted as one unit. The namespace declaration is sorted like an ordinary attribute and
    // lands after nextID.
    QTest::newRow("default namespace, letters outside the first plane")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<cache xmlns=\"http://www.kinoma.com/FskCache/1\" nextID=\"3\">\n"
                          "  <text id=\"1\" path=\"x\"><info>\u00e9 \U0001F600</info></text>\n"
                          "\t<playlist id=\"2\" title=\"T\"><item id=\"1\"/></playlist>\n</cache>\n")
        << QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<cache nextID=\"3\" xmlns=\"http://www.kinoma.com/FskCache/1\">\n"
               "    <text id=\"1\" path=\"x\">\n        <info>\u00e9 \U0001F600</info>\n    </text>\n"
               "    <playlist id=\"2\" title=\"T\">\n        <item id=\"1\"/>\n    </playlist>\n"
               "</cache>\n")
        << QStringList();
}

void TestXmlTree::writtenAsBefore()
{
    QFETCH(QString, input);
    QFETCH(QString, written);
    QFETCH(QStringList, externalEntities);
    XmlTree tree;
    QString message;
    // On failure the parser's own message is printed, which a plain QVERIFY would hide.
    QVERIFY2(tree.setContent(input, &message), qPrintable(message));
    const QString text = XmlText::toText(tree, XmlText::declaredEncoding(tree));
    QCOMPARE(text, written);
    QCOMPARE(tree.externalEntities(), externalEntities);
    // What is written reads back to the same text.
    XmlTree again;
    // Writing must be stable: parsing the output and writing it again gives the same text, so
    // repeated saves of a database do not drift.
    QVERIFY(again.setContent(text));
    QCOMPARE(XmlText::toText(again, XmlText::declaredEncoding(again)), written);
}

// Lines and columns count from 1, and the column is where the parser stopped, not where the
// mistake began. In the first row the second line reads <a></b>, seven characters, so column 7 is
// the '>' that completes the wrong end tag.
void TestXmlTree::parseErrors_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");
    QTest::newRow("end tags swapped") << "<r>\n<a></b></r>" << 2 << 7 << "Opening and ending tag mismatch.";
    // Column 16 is the final '>' of the tag, not the second 'a' at column 10.
    QTest::newRow("attribute twice") << "<r a=\"1\" a=\"2\"/>" << 1 << 16 << "Attribute 'a' redefined.";
    // The declaration takes 21 characters and <r/> four more, so <r2/> covers columns 26 to 30 and
    // the error is placed at its end.
    QTest::newRow("two roots") << "<?xml version=\"1.0\"?><r/><r2/>" << 1 << 30
                               << "Extra content at end of document.";
    QTest::newRow("not XML") << "text" << 1 << 1 << "Start tag expected.";
    // About a million '<' characters, yet the error must come at the second one: the parser has to
    // give up at once and not recurse or scan on.
    QTest::newRow("nothing but '<'") << QString(1 << 20, QLatin1Char('<')) << 1 << 2
                                     << "Expected '?', '!', or '[a-zA-Z]', but got '<'.";
    QTest::newRow("cut short") << "<r><a>" << 1 << 6 << "Premature end of document.";
}

void TestXmlTree::parseErrors()
{
    QFETCH(QString, input);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, message);
    XmlTree tree;
    // A good document is loaded first, so that the checks at the end show a failed parse empties
    // the tree and does not leave the old content in place.
    QVERIFY(tree.setContent(QStringLiteral("<old/>")));
    QString why;
    int l = 0, c = 0;
    QVERIFY(!tree.setContent(input, &why, &l, &c));
    QCOMPARE(why, message);
    QCOMPARE(l, line);
    QCOMPARE(c, column);
    QVERIFY(tree.firstChild().isNull());
    QVERIFY(tree.elementsByTagName(QStringLiteral("old")).isEmpty());
}

void TestXmlTree::edits()
{
    XmlTree tree;
    QVERIFY(tree.setContent(QStringLiteral("<r>\n<a id=\"1\"><x/></a>\n<b id=\"2\"/>\n</r>")));
    XmlElement root = tree.documentElement();
    XmlElement a = root.firstChildElement(QStringLiteral("a"));
    XmlElement b = root.firstChildElement(QStringLiteral("b"));
    QCOMPARE(a.lineNumber(), 2);
    QCOMPARE(b.lineNumber(), 3);

    // Attributes: replaced in place, added, removed; names are exact.
    b.setAttribute(QStringLiteral("id"), QStringLiteral("7"));
    // Names differ by case, so "Id" is a second attribute beside "id", and both appear in the
    // written text below.
    b.setAttribute(QStringLiteral("Id"), QStringLiteral("8"));
    a.removeAttribute(QStringLiteral("id"));
    // Removing an attribute that is not there must change nothing.
    a.removeAttribute(QStringLiteral("never"));
    QVERIFY(!a.hasAttribute(QStringLiteral("id")));
    QCOMPARE(a.attribute(QStringLiteral("id"), QStringLiteral("none")), QStringLiteral("none"));
    QCOMPARE(b.attribute(QStringLiteral("id")), QStringLiteral("7"));

    // New nodes, insertion before a sibling, a move, a removal.
    XmlElement c = tree.createElement(QStringLiteral("c"));
    // A created element can be given attributes before it has a parent; it joins the document only
    // with insertBefore.
    c.setAttribute(QStringLiteral("id"), QStringLiteral("3"));
    root.insertBefore(c, a);
    root.insertBefore(tree.createComment(QStringLiteral(" note ")), b);
    // Appending a node that already has a parent moves it and makes no copy, which is why the
    // search for "x" below still finds just one.
    b.appendChild(a.firstChild()); // <x/> moves from a to b
    QVERIFY(!a.hasChildNodes());
    root.removeChild(a);
    QVERIFY(a.parentNode().isNull());
    QCOMPARE(a.tagName(), QStringLiteral("a")); // a removed node stays readable
    // A null node is the sign of a refused removal; the tree stays as it was.
    QVERIFY(root.removeChild(a).isNull()); // no longer a child
    QCOMPARE(tree.elementsByTagName(QStringLiteral("a")).size(), 0);
    QCOMPARE(tree.elementsByTagName(QStringLiteral("x")).size(), 1);
    // The edited tree is written with fresh indentation, and the line breaks of the source do not
    // come through. "Id" is sorted before "id" because capitals precede small letters.
    QCOMPARE(XmlText::toText(tree),
        QStringLiteral("<r>\n    <c id=\"3\"/>\n    <!-- note -->\n"
                       "    <b Id=\"8\" id=\"7\">\n        <x/>\n    </b>\n</r>\n"));
    // Put back at the end, it is found again, in document order.
    root.appendChild(a);
    QList<XmlElement> found;
    // One search per name: the count shows that each element is found exactly once, and the two
    // checks after it fix the place of <a> as last, right after <b>.
    for (const QString &name : {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")})
        found += tree.elementsByTagName(name);
    QCOMPARE(found.size(), 3);
    QCOMPARE(root.lastChild(), XmlNode(a));
    QCOMPARE(a.previousSibling(), XmlNode(b));
    // A node cannot go inside itself or its own descendant.
    XmlNode x = b.firstChild();
    // <x> is a child of <b>, so this would make a ring of parents and any walk through the tree
    // would never end. The refused calls return a null node and leave <b> under the root.
    QVERIFY(x.appendChild(b).isNull());
    QVERIFY(b.appendChild(b).isNull());
    QVERIFY(x.insertBefore(root, XmlNode()).isNull());
    QCOMPARE(b.parentNode(), XmlNode(root));
}

// A handle is tied to the parse it came from. Here <book> is the root's first child in the first
// document and <other> in the second, so a handle that merely remembered a position would now
// silently read the wrong element.
void TestXmlTree::handlesAfterAnotherParse()
{
    XmlTree tree;
    QVERIFY(tree.setContent(QStringLiteral("<r><book id=\"1\"/></r>")));
    const XmlElement old = tree.documentElement().firstChildElement();
    QCOMPARE(old.attribute(QStringLiteral("id")), QStringLiteral("1"));
    QVERIFY(tree.setContent(QStringLiteral("<r><other id=\"2\"/><book id=\"3\"/></r>")));
    // The old handle must not read whatever node now sits at its place.
    QVERIFY(old.isNull());
    // A null handle still answers calls, with empty strings, so callers need not test it before
    // each read.
    QCOMPARE(old.attribute(QStringLiteral("id")), QString());
    QCOMPARE(old.tagName(), QString());
}

QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_xmltree.moc"
