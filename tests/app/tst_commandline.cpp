// The program's command line as a shell user meets it: answers that need no
// display, typos refused with the usage, and no abort without a display.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// Runs the program with no display at all unless `display` names one.
Run run(const QStringList &args, const QString &display = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SHELFWISE_BINARY), args);
    Run result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << QStringList {QStringLiteral("--help")}
                                << QStringLiteral("Usage: shelfwise");
        QTest::newRow("-h") << QStringList {QStringLiteral("-h")} << QStringLiteral("Usage: shelfwise");
        QTest::newRow("help after an option") << QStringList {QStringLiteral("--demo"),
            QStringLiteral("--help")} << QStringLiteral("Commands:");
        QTest::newRow("--version") << QStringList {QStringLiteral("--version")}
                                   << QStringLiteral("shelfwise " SHELFWISE_VERSION "\n");
        QTest::newRow("-v") << QStringList {QStringLiteral("-v")}
                            << QStringLiteral("shelfwise " SHELFWISE_VERSION);
    }
    void answersWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const Run r = run(args);
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(expected), qPrintable(r.out));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    void helpListsEveryCommand()
    {
        const Run r = run({QStringLiteral("--help")});
        for (const char *command : {"info", "devices", "collections", "--device DIR", "--version"})
            QVERIFY2(r.out.contains(QLatin1String(command)), command);
    }

    void refusesUnknownWords_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("typo of a command") << QStringList {QStringLiteral("colections")}
                                           << QStringLiteral("shelfwise: unknown command: colections\n");
        QTest::newRow("word after an option") << QStringList {QStringLiteral("--demo"),
            QStringLiteral("books")} << QStringLiteral("unknown command: books\n");
        QTest::newRow("long option") << QStringList {QStringLiteral("--frobnicate")}
                                     << QStringLiteral("unknown option: --frobnicate\n");
        QTest::newRow("short option")
            << QStringList {QStringLiteral("-x")} << QStringLiteral("unknown option: -x\n");
        QTest::newRow("option without its value")
            << QStringList {QStringLiteral("--device")} << QStringLiteral("Missing value after '--device'");
    }
    void refusesUnknownWords()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(QStringLiteral("shelfwise: ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Usage: shelfwise")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    void windowWithoutDisplaySaysSoInOneLine_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display named") << QString();
        // A display that nobody serves: the platform plugin itself gives up.
        QTest::newRow("display not reachable") << QStringLiteral(":4093");
    }
    void windowWithoutDisplaySaysSoInOneLine()
    {
        QFETCH(QString, display);
        const Run r = run({}, display);
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("shelfwise: cannot open the window: ")), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    }

    // Each subcommand's help names it as typed, not by the binary's path.
    void subcommandHelp_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"info", "convert", "collections", "sort", "devices"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void subcommandHelp()
    {
        QFETCH(QString, command);
        const Run r = run({command, QStringLiteral("--help")});
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Usage: shelfwise %1 [options]").arg(command)),
            qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
