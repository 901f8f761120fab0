// Title and author of RTF books from their info group.

#include "books/bookinfo.h"
#include "books/getbookinfo.h"
#include "books/rtfinfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks how title and author are taken from RTF, at two levels. The infoGroup test hands
// parseRtfInfo byte strings held in memory; Qt Test runs it once per row that infoGroup_data adds,
// and the columns are fetched by name. The bookRecord test writes real files to a temporary
// directory and goes through getBookInfo, so it also covers what a book gets when the info group
// names no title or author.
class TestRtfInfo : public QObject
{
    Q_OBJECT

private slots:
    void infoGroup_data();
    void infoGroup();
    void bookRecord();
};

void TestRtfInfo::infoGroup_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::newRow("plain") << QByteArray("{\\rtf1\\ansi{\\info{\\title Dune}{\\author Frank Herbert}}text}")
                           << "Dune" << "Frank Herbert";
    // Each \'hh is one byte in the code page that \ansicpg names: 0xC2 is "В" in 1251 but "Â" in
    // 1252, so this row fails if the declared page is ignored.
    QTest::newRow("code page 1251") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1251{\\info{\\title \\'c2\\'ee\\'e9\\'ed\\'e0 \\'e8 \\'ec\\'e8\\'f0}"
        "{\\author \\'cb\\'e5\\'e2 \\'d2\\'ee\\'eb\\'f1\\'f2\\'ee\\'e9}}}")
                                    << QStringLiteral("Война и мир") << QStringLiteral("Лев Толстой");
    QTest::newRow("unicode with a fallback character")
        << QByteArray("{\\rtf1\\ansi\\uc1{\\info{\\title \\u1052?\\u1080?\\u1088?}}}") << QStringLiteral("Мир")
        << QString();
    QTest::newRow("unicode, two fallback bytes") << QByteArray(
        "{\\rtf1\\ansi{\\info{\\uc2\\title \\u1052\\'3f\\'3f\\u1080 ??}}}") << QStringLiteral("Ми") << QString();
    QTest::newRow("unicode without fallback")
        << QByteArray("{\\rtf1\\uc0{\\info{\\title \\u8470 5}}}") << QStringLiteral("№5") << QString();
    QTest::newRow("negative code") << QByteArray("{\\rtf1{\\info{\\title A\\u-3913?B}}}")
                                   << QStringLiteral("A\uF0B7B") << QString();
    // A group opened with \* is left out as a whole, but the title goes on after its closing
    // brace, so the d must still arrive.
    QTest::newRow("escaped braces and backslash, bookmark left out")
        << QByteArray("{\\rtf1{\\info{\\title a\\{b\\}c\\\\{\\*\\bkmkstart x}d}}}") << "a{b}c\\d" << QString();
    QTest::newRow("other fields are not the title")
        << QByteArray("{\\rtf1{\\info{\\subject S}{\\operator O}{\\author A}{\\creatim\\yr2001}}}") << QString()
        << "A";
    QTest::newRow("text after the info group is not read")
        << QByteArray("{\\rtf1{\\info{\\title T}}{\\title not this}}") << "T" << QString();
    QTest::newRow("no info group") << QByteArray("{\\rtf1\\ansi Just {\\b text}.}") << QString() << QString();
    QTest::newRow("not RTF") << QByteArray("{\\info{\\title T}}") << QString() << QString();
    // Input that ends before the groups close still yields the text gathered up to that point.
    QTest::newRow("cut off inside the title") << QByteArray("{\\rtf1{\\info{\\title Half a ti")
                                              << "Half a ti" << QString();
    // \par and \tab each come out as one space. The raw CR and LF are not text in RTF and must not
    // add a second one.
    QTest::newRow("line breaks and tabs") << QByteArray("{\\rtf1{\\info{\\title One\\par\r\nTwo\\tab Three}}}")
                                          << "One Two Three" << QString();
}

void TestRtfInfo::infoGroup()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, title);
    QFETCH(QString, author);
    const RtfInfo info = parseRtfInfo(rtf);
    QCOMPARE(info.title, title);
    QCOMPARE(info.author, author);
}

// An RTF book gets the title it names; one naming none keeps its file name.
void TestRtfInfo::bookRecord()
{
    QTemporaryDir dir;
    // A missing author is expected as "Unknown" and a missing title as the file name without its
    // last suffix, so "bare.rtf" gives "bare". The last case opens 100000 groups and closes none;
    // getBookInfo must still return true for it.
    const struct
    {
        const char *name;
        QByteArray content;
        const char *author;
        const char *title;
    } cases[] = {
        {"named.rtf", "{\\rtf1{\\info{\\title Real Title}{\\author Real Author}}x}", "Real Author", "Real Title"},
        {"title.only.rtf", "{\\rtf1{\\info{\\title Only}}x}", "Unknown", "Only"},
        {"bare.rtf", "{\\rtf1 x}", "Unknown", "bare"},
        {"garbage.rtf", QByteArray(100000, '{'), "Unknown", "garbage"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closing flushes the buffered bytes; getBookInfo reads the file by its path and has to
        // find them on disk.
        f.close();
        // A new cache and record for each case keep one file's result from showing up in the next.
        BookInfoCache cache;
        BookInfo info;
        QVERIFY(getBookInfo(info, cache, path, Rtf));
        QCOMPARE(info.author, QLatin1String(c.author));
        QCOMPARE(info.title, QLatin1String(c.title));
    }
}

// The test needs no GUI application. The .moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRtfInfo)
#include "tst_rtfinfo.moc"
