// `shelfwise devices`: one line per drive holding a reader database, and an
// exit code that tells whether any of them loaded.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts the built shelfwise program as a child process on drives made in a temporary directory,
// and checks its exit code, its output lines and its error text. put writes the database files,
// and runDevices passes the directories as --device options and returns a Run for the test to
// compare. For the devices command, 0 means that at least one storage loaded, 1 that none did, and
// 2 a wrong command line.
struct Run
{
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

Run runDevices(const QStringList &dirs, const QStringList &extra = {}, const QString &command = QStringLiteral("devices"))
{
    // The command comes first, then the extra words, then one --device pair per directory, in the
    // order given, which is also the order of the output lines.
    QStringList args = QStringList{command} + extra;
    for (const QString &d : dirs)
        args << QStringLiteral("--device") << d;
    QProcess p;
    p.start(QStringLiteral(SHELFWISE_BIN), args);
    p.waitForFinished(60000);
    Run r;
    // An exit code means something only after a normal exit. A crash gives -1, which no test
    // expects.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Dropping empty parts removes the one after the last newline, so the size is the number of
    // lines printed.
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void put(const QString &file, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    // put returns nothing a test could check, so a file that cannot be written ends the whole
    // program.
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    f.write(content);
}

} // namespace

class TestDevicesCli : public QObject
{
    Q_OBJECT
private slots:
    void listsEachDatabaseInSearchOrder();
    void exitCode_data();
    void exitCode();
    void extraWordIsAUsageError();
    void unreadableLibraryIsNamed();
};

void TestDevicesCli::listsEachDatabaseInSearchOrder()
{
    QTemporaryDir dir;
    const QString sd = dir.filePath(QStringLiteral("card"));
    const QString internal = dir.filePath(QStringLiteral("reader"));
    const QString empty = dir.filePath(QStringLiteral("usb stick"));
    // This root has no nextID and still loads, while the internal database below is refused for
    // lacking it. The two together give one loaded and one failed storage.
    put(sd + QStringLiteral("/Sony Reader/database/cache.xml"), "<cache><text id=\"1\" path=\"a.fb2\"/></cache>");
    put(internal + QStringLiteral("/database/cache/media.xml"), "<xdbLite><records/></xdbLite>");
    QDir().mkpath(empty);

    // The empty directory in the middle gives no line, and one loaded storage is enough for exit
    // code 0.
    const Run r = runDevices({sd, empty, internal});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines.size(), 2);
    // The five fields are the drive, the kind, the database file, the book root and the status.
    // The book root is printed though it was never created, and the storage still counts as
    // loaded.
    QCOMPARE(r.lines.at(0).split(QLatin1Char('\t')),
             (QStringList{sd, QStringLiteral("SD card"), sd + QStringLiteral("/Sony Reader/database/cache.xml"),
                          sd + QStringLiteral("/Sony Reader/database/media/books"), QStringLiteral("loaded")}));
    QCOMPARE(r.lines.at(1).split(QLatin1Char('\t')),
             (QStringList{internal, QStringLiteral("Internal memory"),
                          internal + QStringLiteral("/database/cache/media.xml"),
                          internal + QStringLiteral("/database/media/books"),
                          QStringLiteral("not loaded: Tag \"xdbLite\" should have \"nextID\" attribute.")}));
}

void TestDevicesCli::exitCode_data()
{
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("status");
    // A null array means that no file is written. The last row uses an empty array that is not
    // null, which means an empty books.db, so the two must not be swapped.
    QTest::newRow("no database") << QByteArray() << 1 << QString();
    QTest::newRow("truncated") << QByteArray("<xdbLite nextID=\"3\"><rec") << 1
                               << QStringLiteral("not loaded: File: %1; Line: 1, Column: ");
    QTest::newRow("good") << QByteArray("<xdbLite nextID=\"3\"><records/></xdbLite>") << 0 << QStringLiteral("loaded");
    // The loader's message is rich text for the window; here it is plain.
    QTest::newRow("books.db without tables")
        << QByteArray("") << 1
        << QStringLiteral("not loaded: Can't read %1: it has no table \"books\"");
}

void TestDevicesCli::exitCode()
{
    QFETCH(QByteArray, media);
    QFETCH(int, expected);
    QFETCH(QString, status);
    QTemporaryDir dir;
    // Empty but not null selects the PRS-T library; any other value, null included, selects
    // media.xml, which is then written only if the array is not null.
    const QString file = dir.path()
        + (media.isEmpty() && !media.isNull() ? QStringLiteral("/Sony_Reader/database/books.db")
                                              : QStringLiteral("/database/cache/media.xml"));
    if (!media.isNull())
        put(file, media);
    const Run r = runDevices({dir.path()});
    QCOMPARE(r.exitCode, expected);
    // With no storage at all, nothing goes to standard output, and the message goes to standard
    // error.
    if (status.isEmpty()) {
        QVERIFY(r.lines.isEmpty());
        QVERIFY2(r.errors.startsWith(QStringLiteral("shelfwise devices: no reader database (")), qPrintable(r.errors));
    } else {
        // A books.db without rows may be either storage of a PRS-T: a line each.
        QVERIFY(!r.lines.isEmpty());
        // Only some rows hold a %1, and QString::arg warns when there is no mark to replace. The
        // comparison uses startsWith because the truncated row stops before the column number.
        const QString expectedStatus = status.contains(QLatin1String("%1")) ? status.arg(file) : status;
        for (const QString &line : r.lines)
            QVERIFY2(line.section(QLatin1Char('\t'), 4).startsWith(expectedStatus), qPrintable(line));
    }
}

void TestDevicesCli::extraWordIsAUsageError()
{
    QTemporaryDir dir;
    // A good database, so that only the extra word can make the run fail.
    put(dir.path() + QStringLiteral("/database/cache/media.xml"), "<xdbLite nextID=\"3\"><records/></xdbLite>");
    const Run r = runDevices({dir.path()}, {QStringLiteral("extra")});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.lines.isEmpty());
    QCOMPARE(r.errors, QStringLiteral("shelfwise devices: unexpected argument extra\n"
                                      "Try 'shelfwise devices --help' for more information.\n"));
}

// A PRS-T library that cannot be read is one storage wherever storages are
// listed, named with the reason, and alone it fails with that reason.
void TestDevicesCli::unreadableLibraryIsNamed()
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("prst"));
    const QString good = dir.filePath(QStringLiteral("reader"));
    const QString library = bad + QStringLiteral("/Sony_Reader/database/books.db");
    put(library, QByteArray("not a library\n").repeated(500));
    // The book directory exists, so the library is the only thing wrong with this storage.
    QVERIFY(QDir().mkpath(bad + QStringLiteral("/Sony_Reader/media/books")));
    put(good + QStringLiteral("/database/cache/media.xml"), "<xdbLite nextID=\"3\"><records/></xdbLite>");
    const QString reason = QStringLiteral("file is not a database");

    const Run devices = runDevices({bad, good});
    // The good reader loads, so the unreadable library next to it does not change the exit code.
    QCOMPARE(devices.exitCode, 0);
    QCOMPARE(devices.lines.size(), 2);
    const QStringList fields = devices.lines.at(0).split(QLatin1Char('\t'));
    QCOMPARE(fields.mid(0, 3), (QStringList {bad, QStringLiteral("PRS-T storage"), library}));
    // value gives an empty string when a field is missing, so a short line fails the check and is
    // printed instead of stopping the program.
    QVERIFY2(fields.value(4).startsWith(QStringLiteral("not loaded: ")) && fields.value(4).endsWith(reason),
        qPrintable(devices.lines.at(0)));

    const Run both = runDevices({bad, good}, {QStringLiteral("--plan")}, QStringLiteral("collections"));
    QCOMPARE(both.exitCode, 3); // choose a storage
    // The unreadable storage gets a number in the choice like any other, and the reason stands
    // behind its path.
    QVERIFY2(both.errors.contains(QStringLiteral("  1  PRS-T storage  %1  (its library cannot be read: %2)\n")
                                      .arg(library, reason)),
        qPrintable(both.errors));

    // With one storage there is nothing to choose, so the code is 1 instead of 3 and the error
    // gives the reason without speaking of several storages.
    const Run alone = runDevices({bad}, {QStringLiteral("--plan")}, QStringLiteral("collections"));
    QCOMPARE(alone.exitCode, 1);
    QVERIFY2(alone.errors.contains(reason) && !alone.errors.contains(QStringLiteral("several"), Qt::CaseInsensitive),
        qPrintable(alone.errors));
}

QTEST_GUILESS_MAIN(TestDevicesCli)
#include "tst_devicescli.moc"
