// The one filter every text passes on its way into the reader's database.

#include "core/xmlchars.h"

#include <QTest>

// Each row pairs a text with what must be left of it, and both functions of the filter are held to
// that same row.
class TestXmlChars : public QObject
{
    Q_OBJECT
private slots:
    void clean_data();
    void clean();
};

void TestXmlChars::clean_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("PDF title with a bell") << QStringLiteral("Bell\x07") << QStringLiteral("Bell");
    QTest::newRow("tab, line feed, return kept") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
    // DEL stays although it is a control character, because XML 1.0 allows U+007F; of the C0 range
    // only tab, line feed and return are allowed.
    QTest::newRow("C0 controls and DEL") << QStringLiteral("\x01x\x1f\x7f") << QStringLiteral("x\x7f");
    QTest::newRow("noncharacters U+FFFE, U+FFFF")
        << QString(QChar(0xFFFE)) + QStringLiteral("a") + QChar(0xFFFF) << QStringLiteral("a");
    QTest::newRow("lone high surrogate") << QStringLiteral("Half") + QChar(0xD800) + QStringLiteral("moon")
                                         << QStringLiteral("Halfmoon");
    QTest::newRow("lone low surrogate at the end") << QStringLiteral("x") + QChar(0xDC00) << QStringLiteral("x");
    QTest::newRow("reversed pair") << QString(QChar(0xDC00)) + QChar(0xD83D) << QString();
    QTest::newRow("pair kept") << QString::fromUtf8("\xF0\x9F\x93\x9A Books") << QString::fromUtf8("\xF0\x9F\x93\x9A Books");
    // The first unit is followed by another high surrogate, so it alone goes: three units in, two
    // out.
    QTest::newRow("high surrogate before a pair")
        << QString(QChar(0xD800)) + QString::fromUtf8("\xF0\x9F\x93\x9A") << QString::fromUtf8("\xF0\x9F\x93\x9A");
}

void TestXmlChars::clean()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(XmlChars::clean(text), expected);
    // A text is clean exactly when the filter has nothing to take out, so no column for it is
    // needed.
    QCOMPARE(XmlChars::isClean(text), text == expected);
}

QTEST_GUILESS_MAIN(TestXmlChars)
#include "tst_xmlchars.moc"
