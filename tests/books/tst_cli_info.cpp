// `shelfwise info` run as a user would run it, on fixture books.

#include "commandline.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

QString dataFile(const QString &name)
{
    return QStringLiteral(SHELFWISE_TEST_DATA "/books/") + name;
}

using Run = CommandLineRun;

Run run(const QStringList &args)
{
    return runCommandLine(QStringLiteral(SHELFWISE_BINARY), QStringList(QStringLiteral("info")) + args);
}

} // namespace

class TestCliInfo : public QObject
{
    Q_OBJECT

private slots:
    void tabSeparatedLines();
    void json();
    void unreadableFilesExitOne();
};

void TestCliInfo::tabSeparatedLines()
{
    const Run r = run({dataFile(QStringLiteral("calibre_ru.lrf")), dataFile(QStringLiteral("cp1251.fb2"))});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.errLines().isEmpty());
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList first = lines[0].split(QLatin1Char('\t'));
    QCOMPARE(first.size(), 6);
    QCOMPARE(first.mid(0, 5),
        QStringList({dataFile(QStringLiteral("calibre_ru.lrf")), "lrf", QStringLiteral("Лев Толстой"),
            QStringLiteral("Война и мир"), "1485"}));
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^[A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} GMT$"))
                 .match(first[5])
                 .hasMatch(),
        qPrintable(first[5]));
    const QStringList second = lines[1].split(QLatin1Char('\t'));
    QCOMPARE(second.mid(1, 3),
        QStringList({"fb2", QStringLiteral("Иван Сергеевич Тургенев"), QStringLiteral("Отцы и дети")}));
}

void TestCliInfo::json()
{
    const Run r = run({QStringLiteral("--json"), dataFile(QStringLiteral("calibre_ru_epub3.epub")),
        dataFile(QStringLiteral("python.fb2.zip"))});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray array = doc.array();
    QCOMPARE(array.size(), 2);
    const QJsonObject epub = array[0].toObject();
    QCOMPARE(epub.value(QStringLiteral("type")).toString(), QStringLiteral("epub"));
    QCOMPARE(epub.value(QStringLiteral("author")).toString(), QStringLiteral("Фёдор Достоевский"));
    QCOMPARE(epub.value(QStringLiteral("title")).toString(), QStringLiteral("Бедные люди"));
    QCOMPARE(epub.value(QStringLiteral("size")).toInt(), 2388);
    QVERIFY(epub.value(QStringLiteral("date")).toString().endsWith(QLatin1String(" GMT")));
    QCOMPARE(array[1].toObject().value(QStringLiteral("file")).toString(),
        dataFile(QStringLiteral("python.fb2.zip")));
}

void TestCliInfo::unreadableFilesExitOne()
{
    const Run r
        = run({dataFile(QStringLiteral("utf8.fb2")), dataFile(QStringLiteral("picture_first.fb2.zip")),
            dataFile(QStringLiteral("no-such-book.epub")), dataFile(QStringLiteral("README.md"))});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out.count(QLatin1Char('\n')), 1);
    QCOMPARE(r.errLines().size(), 3);
    QVERIFY(r.errLines()[0].contains(QLatin1String("picture_first.fb2.zip")));
    QVERIFY(r.errLines()[1].contains(QLatin1String("no-such-book.epub: no such file")));
    QVERIFY(r.errLines()[2].contains(QLatin1String("README.md: not a book file")));

    QCOMPARE(run({}).exitCode, 1);
}

QTEST_GUILESS_MAIN(TestCliInfo)
#include "tst_cli_info.moc"
