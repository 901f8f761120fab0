// `shelfwise convert` run as a user would run it: target names, -o, --force,
// exit codes and one reason per failed book.

#include "commandline.h"
#include "fifotrap.h"
#include "processes.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "zip/unzip.h"
#include "zip/zip.h"

#include <QBuffer>
#include <QDateTime>

#include <csignal>

namespace {

// Unlike a helper bound to one folder, this takes the subfolder as part of the name, because the
// tests draw on both convert/ and books/.
QString fixture(const QString &name)
{
    return QStringLiteral(SHELFWISE_TEST_DATA "/") + name;
}

using Run = CommandLineRun;

// Adds the subcommand, so callers pass only what follows it. Tests that need settings of their own
// call runCommandLine directly and hand it an XDG_CONFIG_HOME.
Run run(const QStringList &args)
{
    return runCommandLine(QStringLiteral(SHELFWISE_BINARY), QStringList(QStringLiteral("convert")) + args);
}

} // namespace

// Each test starts the built program as a separate process and judges it by how it exits, what it
// prints and which files it leaves in temporary folders. The tests share no fields, so any of them
// can run alone. A slot with a _data partner runs once for each row that partner adds.
class TestCliConvert : public QObject
{
    Q_OBJECT

private slots:
    void intoDirectoryWithTargetNames();
    void existingTargetsAndForce();
    void failuresGiveOneLineEach();
    void archiveOfSeveralBooks();
    void archiveMembersOfOneName();
    void usageErrors_data();
    void usageErrors();
    void specialFileRefused();
    void workDirectoryNamedBySetting_data();
    void workDirectoryNamedBySetting();
    void lrfFailuresSayWhy_data();
    void lrfFailuresSayWhy();
    void outputLinkNotFollowed_data();
    void outputLinkNotFollowed();
    void stopSignalEndsToolAndWork_data();
    void stopSignalEndsToolAndWork();
    void ctrlCStopsAnEpubConversion();
};

// The target name drops the folder and the whole book ending, also a double one:
// convert/notes.fb2.zip becomes notes.epub.
void TestCliConvert::intoDirectoryWithTargetNames()
{
    QTemporaryDir out;
    const Run r = run({fixture(QStringLiteral("convert/notes.fb2.zip")),
        fixture(QStringLiteral("books/cp1251.fb2")), QStringLiteral("-o"), out.path()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.errLines().isEmpty(), qPrintable(r.errLines().join(QLatin1Char('\n'))));
    // Hidden entries and folders are listed too, so a leftover work folder would make the
    // comparison fail. The expected names stand in the sorted order that entryList returns.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
        (QStringList {"cp1251.epub", "notes.epub"}));
    QCOMPARE(r.out.count(QLatin1String("    OK")), 2);

    // One book to a file name of the user's choice.
    const QString named = QDir(out.path()).filePath(QStringLiteral("Chosen Name.epub"));
    QCOMPARE(run({fixture(QStringLiteral("convert/nested9.fb2")), QStringLiteral("-o"), named}).exitCode, 0);
    QVERIFY(QFile::exists(named));
}

void TestCliConvert::existingTargetsAndForce()
{
    QTemporaryDir out;
    const QString book = fixture(QStringLiteral("convert/notes.fb2"));
    const QString target = QDir(out.path()).filePath(QStringLiteral("notes.epub"));
    {
        // The enclosing block closes the file, which puts its bytes on disk before the program
        // looks at the target.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const Run refused = run({book, QStringLiteral("-o"), out.path()});
    // A refused target is a job that could not be done, hence 1; the code 2 is kept for a wrong
    // command line.
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.errLines(),
        QStringList {
            QStringLiteral("shelfwise convert: %1: %2 exists; --force replaces it").arg(book, target)});
    // Three bytes are the "old" written above, so the refused run left the file alone.
    QCOMPARE(QFileInfo(target).size(), 3);

    const Run forced = run({book, QStringLiteral("-o"), out.path(), QStringLiteral("--force")});
    QCOMPARE(forced.exitCode, 0);
    // The placeholder had 3 bytes, so a size above 1000 shows that a book has taken its place.
    QVERIFY(QFileInfo(target).size() > 1000);
    // Nothing of the staging area stays beside the book.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
        QStringList {"notes.epub"});
}

// The good book stands between two bad ones, which shows both that a failure does not stop the run
// and that the error lines follow the order of the arguments.
void TestCliConvert::failuresGiveOneLineEach()
{
    QTemporaryDir out;
    const QString broken = QDir(out.path()).filePath(QStringLiteral("broken.fb2"));
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a book: no markup at all"); // unreadable even when repaired
    }
    const QString missing = QDir(out.path()).filePath(QStringLiteral("missing.fb2"));
    const Run r = run(
        {broken, fixture(QStringLiteral("convert/notes.fb2")), missing, QStringLiteral("-o"), out.path()});
    // One failed book is enough for exit code 1, although notes.fb2 succeeds.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errLines().size(), 2);
    // Only the start is compared, which leaves the column number and the parser's wording after it
    // open.
    QVERIFY2(r.errLines().at(0).startsWith(
                 QStringLiteral("shelfwise convert: %1: Parse error -- Line: 1, Column: ").arg(broken)),
        qPrintable(r.errLines().at(0)));
    QCOMPARE(r.errLines().at(1), QStringLiteral("shelfwise convert: %1: no such file").arg(missing));
    // The good book in between is converted all the same.
    QVERIFY(QFile::exists(QDir(out.path()).filePath(QStringLiteral("notes.epub"))));
    // A failed conversion must not leave a partial EPUB under the target name.
    QVERIFY(!QFile::exists(QDir(out.path()).filePath(QStringLiteral("broken.epub"))));
}

// Each book of an archive becomes an EPUB: the first under the archive's
// name, the others under their members' names.
void TestCliConvert::archiveOfSeveralBooks()
{
    QTemporaryDir out;
    const QString archive = QDir(out.path()).filePath(QStringLiteral("set.zip"));
    {
        // The archive is built in a block of its own and closed there, because the program can
        // read it only once it is complete.
        Zip zip;
        QCOMPARE(zip.create(archive), ZipResult::Ok);
        for (const char *name : {"notes.fb2", "nested9.fb2"}) {
            QFile book(fixture(QStringLiteral("convert/") + QLatin1String(name)));
            QVERIFY(book.open(QIODevice::ReadOnly));
            // The members lie in a folder inside the archive, and the targets must drop it:
            // books/nested9.fb2 becomes nested9.epub directly in the output directory.
            QCOMPARE(zip.addData(QStringLiteral("books/") + QLatin1String(name), book.readAll(), 6), ZipResult::Ok);
        }
        QCOMPARE(zip.close(), ZipResult::Ok);
    }
    const QString first = QDir(out.path()).filePath(QStringLiteral("set.epub"));
    const QString second = QDir(out.path()).filePath(QStringLiteral("nested9.epub"));
    const Run r = run({archive, QStringLiteral("-o"), out.path()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.errLines().isEmpty(), qPrintable(r.errLines().join(QLatin1Char('\n'))));
    QVERIFY(r.out.contains(QLatin1String("the archive holds 2 books")));
    QVERIFY(r.out.contains(QStringLiteral("%1 -> %2\n").arg(archive, first)));
    QVERIFY(r.out.contains(QStringLiteral("%1 -> %2\n").arg(archive, second)));
    // set.zip is in this list because the test built the archive in the output directory itself.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
        (QStringList {"nested9.epub", "set.epub", "set.zip"}));

    // The report names the final file of each book, never a work folder.
    QVERIFY2(r.out.contains(QStringLiteral("Book 2: books/nested9.fb2 -> %1\n").arg(second)), qPrintable(r.out));
    QCOMPARE(r.out.count(QLatin1String("    OK")), 2);

    // The further book is an existing target too: kept without --force, and
    // nothing says it was written.
    QVERIFY(QFile::remove(first));
    // The time is taken before the second run and compared after it; an equal time shows that the
    // existing book was not rewritten.
    const QDateTime kept = QFileInfo(second).lastModified();
    const Run again = run({archive, QStringLiteral("-o"), out.path()});
    QCOMPARE(again.exitCode, 1);
    // The error names the archive, which is what the user typed, and the target that is in the
    // way, but not the member.
    QCOMPARE(again.errLines(),
        QStringList {QStringLiteral("shelfwise convert: %1: %2 exists; --force replaces it").arg(archive, second)});
    QVERIFY(QFile::exists(first));
    QCOMPARE(QFileInfo(second).lastModified(), kept);
    QCOMPARE(again.out.count(QLatin1String("    OK")), 1);
    // Any report line that names a target has an arrow, so a single arrow means that the refused
    // book is not announced anywhere, not even as "Book 2".
    QCOMPARE(again.out.count(QLatin1String(" -> ")), 1);
    QVERIFY(again.out.contains(QStringLiteral("%1 -> %2\n").arg(archive, first)));
    const Run forced = run({archive, QStringLiteral("-o"), out.path(), QStringLiteral("--force")});
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(forced.out.count(QLatin1String("    OK")), 2);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
        (QStringList {"nested9.epub", "set.epub", "set.zip"}));
}

// Members of one name, in two folders or twice the same, are each converted,
// under names of their own.
void TestCliConvert::archiveMembersOfOneName()
{
    QTemporaryDir out;
    const QString archive = QDir(out.path()).filePath(QStringLiteral("a.zip"));
    // All four share the base name a.fb2, and the last two agree in the full path as well, so a
    // member's name alone cannot tell them apart.
    const QStringList members {"x/a.fb2", "y/a.fb2", "a.fb2", "a.fb2"};
    {
        Zip zip;
        QCOMPARE(zip.create(archive), ZipResult::Ok);
        for (int i = 0; i < members.size(); ++i) {
            // The title carries the member's position, so each EPUB can be traced to its source:
            // y/a.fb2 is at index 1, gets "Book 2" and must end up in "a (2).epub".
            const QByteArray title = "Book " + QByteArray::number(i + 1);
            const QByteArray fb2 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook "
                                   "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><description><title-info>"
                                   "<book-title>" + title + "</book-title></title-info></description><body><p>"
                + title + "</p></body></FictionBook>";
            QCOMPARE(zip.addData(members.at(i), fb2, 6), ZipResult::Ok);
        }
        QCOMPARE(zip.close(), ZipResult::Ok);
    }
    // Without -o the books are written beside the archive, which is why they are looked for in the
    // same folder below.
    const Run r = run({archive});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.errLines().isEmpty(), qPrintable(r.errLines().join(QLatin1Char('\n'))));
    // The order matters, since the index is matched with the titles: made.at(i) must hold "Book
    // i+1".
    const QStringList made {"a.epub", "a (2).epub", "a (3).epub", "a (4).epub"};
    for (int i = 0; i < made.size(); ++i) {
        const QString epub = QDir(out.path()).filePath(made.at(i));
        QVERIFY(r.out.contains(QStringLiteral("%1 -> %2\n").arg(archive, epub)));
        UnZip unzip;
        QCOMPARE(unzip.open(epub), UnZipResult::Ok);
        QBuffer opf;
        opf.open(QIODevice::WriteOnly);
        QCOMPARE(unzip.extractEntry(QStringLiteral("OEBPS/content.opf"), &opf), UnZipResult::Ok);
        // Four files alone would not prove much, as the same member could have been converted
        // twice; the title in the package document shows which one was used.
        QVERIFY2(opf.data().contains(QByteArray("<dc:title>Book " + QByteArray::number(i + 1) + "</dc:title>")),
            qPrintable(made.at(i)));
    }
}

void TestCliConvert::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code"); // 2: the command line is wrong; 1: the job could not be done
    const QString book = fixture(QStringLiteral("convert/notes.fb2"));
    // The empty list leaves run() with nothing but the subcommand itself.
    QTest::newRow("no book") << QStringList() << "shelfwise convert: no BOOK given" << 2;
    // The same book given twice still counts as two, and both would land in the one named file.
    QTest::newRow("one file for two books") << QStringList {book, book, QStringLiteral("-o"),
        QStringLiteral("/tmp/x.epub")} << "shelfwise convert: -o FILE takes one BOOK; give a directory" << 2;
    QTest::newRow("output directory missing") << QStringList {book, QStringLiteral("-o"),
        QStringLiteral("/nonexistent/dir")} << "shelfwise convert: /nonexistent/dir: no such directory" << 1;
    QTest::newRow("unknown option") << QStringList {QStringLiteral("--bogus"), book}
                                    << "shelfwise convert: unknown option --bogus" << 2;
}

void TestCliConvert::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(int, code);
    const Run r = run(args);
    QCOMPARE(r.exitCode, code);
    // value(0) gives an empty string when nothing was printed, so the comparison fails with a
    // message where at(0) would stop the test program with an assertion.
    QCOMPARE(r.errLines().value(0), message);
    // A usage error says where to read more; a failure is one line.
    QCOMPARE(r.errLines().size(), code == 2 ? 2 : 1);
}

// A work directory the settings name wrongly: said once, with the key a
// command-line user changes, on standard error only, before any book.
void TestCliConvert::workDirectoryNamedBySetting_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray()
                           << "the setting \"epub_tmp_dir\" names no work directory; set it to an existing folder";
    QTest::newRow("missing") << QByteArray("/nonexistent/work")
                             << "the work directory /nonexistent/work of the setting \"epub_tmp_dir\" does not "
                                "exist; create it, or set the setting to an existing folder";
}

void TestCliConvert::workDirectoryNamedBySetting()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, reason);
    QTemporaryDir home;
    // QFile does not create folders, so the settings folder has to exist before the file is
    // opened.
    QDir().mkpath(home.filePath(QStringLiteral(".config/Tallowby")));
    QFile conf(home.filePath(QStringLiteral(".config/Tallowby/shelfwise.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[Config]\nepub_tmp_dir=" + value + "\n");
    // Closing flushes the text; the program started below would otherwise find an empty or partial
    // settings file.
    conf.close();
    QTemporaryDir out;
    // Two books are given so that a message repeated per book would show up as a second line.
    // XDG_CONFIG_HOME leads the program to the settings written above and away from those of the
    // user running the tests.
    const Run r = runCommandLine(QStringLiteral(SHELFWISE_BINARY),
        {QStringLiteral("convert"), fixture(QStringLiteral("convert/notes.fb2")), fixture(QStringLiteral("books/utf8.fb2")),
            QStringLiteral("-o"), out.path()},
        {}, {QStringLiteral("XDG_CONFIG_HOME=") + home.filePath(QStringLiteral(".config"))});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errLines(), QStringList {QStringLiteral("shelfwise convert: %1 (see shelfwise --help)").arg(reason)});
    QCOMPARE(r.out, QString());
    QVERIFY(QDir(out.path()).isEmpty());
}

// A FIFO named like a book is refused before either converter opens it.
void TestCliConvert::specialFileRefused()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.fb2"));
    // Opening a FIFO for reading normally blocks until a writer appears, so a converter that
    // opened this one could hang. The check must therefore rest on the file's type and come before
    // any open.
    FifoTrap trap(fifo);
    QVERIFY(trap.created());
    // The empty list exercises the default EPUB conversion, the other one the LRF conversion; both
    // must give the same message.
    for (const QStringList &extra : {QStringList(), QStringList {QStringLiteral("--lrf")}}) {
        const Run r = run(extra + QStringList {fifo, QStringLiteral("-o"), dir.path()});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.errLines(),
            QStringList {QStringLiteral("shelfwise convert: %1: not a regular file").arg(fifo)});
    }
    // Asked after both runs, so one trap covers the two converters.
    QVERIFY(!trap.sprung());
}

// The one-line reason of a failed LRF run is what went wrong, not the bare
// "FAIL" that ends the runner's entry.
void TestCliConvert::lrfFailuresSayWhy_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    // /bin/true exists and would succeed if it were started, so only the check of the template can
    // make this row fail.
    QTest::newRow("template without %OUT")
        << "/bin/true %INP"
        << "Invalid FB2LRF command line: both %INP and %OUT should be present";
    // Both placeholders are present here, so the template passes its check and the failure comes
    // from starting the program.
    QTest::newRow("program that cannot start") << "/nonexistent/fb2lrf %INP %OUT"
                                               << "Can't start process: execve: No such file or directory";
}

void TestCliConvert::lrfFailuresSayWhy()
{
    QFETCH(QString, command);
    QFETCH(QString, reason);
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral(".config/Tallowby")));
    QFile conf(home.filePath(QStringLiteral(".config/Tallowby/shelfwise.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The command of the row becomes the template in the settings file, which is the way a user
    // would set it.
    conf.write("[Config]\nfb2lrf_cmd=" + command.toUtf8() + "\nfb2lrf_usetmp=false\n");
    conf.close();
    QTemporaryDir out;
    const QString book = fixture(QStringLiteral("convert/notes.fb2"));
    const Run r = runCommandLine(QStringLiteral(SHELFWISE_BINARY),
        {QStringLiteral("convert"), QStringLiteral("--lrf"), book, QStringLiteral("-o"), out.path()}, {},
        {QStringLiteral("XDG_CONFIG_HOME=") + home.filePath(QStringLiteral(".config"))});
    QCOMPARE(r.exitCode, 1);
    // The comparison covers all of standard error, so the reason must appear once, after the name
    // of the book, with nothing around it.
    QCOMPARE(r.errLines(), QStringList {QStringLiteral("shelfwise convert: %1: %2").arg(book, reason)});
}

// A link given as the output, or standing at the target's name, is replaced
// by the book; the file it points to is neither written nor created.
void TestCliConvert::outputLinkNotFollowed_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("force");
    QTest::newRow("dangling link, --force") << true << true;
    // QFile::exists() follows links and reports a dangling one as absent, so a plain existence
    // test on the target would let this run through; the row demands a refusal.
    QTest::newRow("dangling link counts as existing") << true << false;
    QTest::newRow("link to a file, --force") << false << true;
}

void TestCliConvert::outputLinkNotFollowed()
{
    QFETCH(bool, dangling);
    QFETCH(bool, force);
    QTemporaryDir out, elsewhere;
    // The link's destination lies in another temporary folder, so a write through the link would
    // show up outside the output directory.
    const QString outside = elsewhere.filePath(QStringLiteral("victim"));
    if (!dangling) {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString link = QDir(out.path()).filePath(QStringLiteral("dl.epub"));
    // A link can be made before its destination exists, which is how the dangling rows come about.
    QVERIFY(QFile::link(outside, link));
    QStringList args {fixture(QStringLiteral("convert/notes.fb2")), QStringLiteral("-o"), link};
    if (force)
        args << QStringLiteral("--force");
    const Run r = run(args);
    QCOMPARE(r.exitCode, force ? 0 : 1);
    // isSymLink() looks at the entry itself. With --force a regular file must have replaced the
    // link; without it the link must still be there.
    QCOMPARE(QFileInfo(link).isSymLink(), !force);
    // size() follows links, but the line above has ruled a link out, so this is the size of the
    // new book itself.
    if (force)
        QVERIFY(QFileInfo(link).size() > 1000);
    // A dangling link must not cause its destination to be created; an existing destination must
    // still have the 4 bytes of "keep".
    if (dangling)
        QVERIFY(!QFileInfo::exists(outside));
    else
        QCOMPARE(QFileInfo(outside).size(), 4);
}

// Ctrl+C or SIGTERM during an LRF run ends the tool and what it started,
// removes the work folders and ends the program with the signal's exit code.
// Killed outright, the program cannot clean up, but the tool and its children
// end with it all the same.
void TestCliConvert::stopSignalEndsToolAndWork_data()
{
    // The signal number is the row's value because the expected exit code is computed from it:
    // SIGTERM is 15 and gives 143, SIGINT is 2 and gives 130.
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

// A script that hangs stands in for the LRF tool and reports its process ids through a file. The
// test waits for that file, signals the program and then checks that both processes are gone and,
// unless the program was killed outright, that both folders are empty.
void TestCliConvert::stopSignalEndsToolAndWork()
{
    QFETCH(int, sig);
    QTemporaryDir home, out, work;
    const QString pidFile = home.filePath(QStringLiteral("tool.pid"));
    const QString tool = home.filePath(QStringLiteral("hang.sh"));
    {
        QFile f(tool);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script records its own id and that of its background sleep, then waits. Writing to
        // ".part" and renaming makes the pid file appear complete, so the polling test cannot read
        // half a line. The sleep of 1000 seconds outlasts every timeout here, so the processes do
        // not end by themselves.
        f.write("#!/bin/sh\nsleep 1000 &\necho \"$$ $!\" > \"" + pidFile.toUtf8() + ".part\"\nmv \""
            + pidFile.toUtf8() + ".part\" \"" + pidFile.toUtf8() + "\"\nwait\n");
        // Closed before use, since Linux refuses to execute a file that is still open for writing.
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }
    QDir().mkpath(home.filePath(QStringLiteral(".config/Tallowby")));
    QFile conf(home.filePath(QStringLiteral(".config/Tallowby/shelfwise.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // %FB2LRF in the template stands for the script's path. The work folders are directed into a
    // folder of the test's own, so leftovers can be found there.
    conf.write("[Config]\nfb2lrf=" + tool.toUtf8() + "\nfb2lrf_cmd=%FB2LRF %INP %OUT\nfb2lrf_usetmp=true\n"
        "fb2lrf_tmp_dir=" + work.path().toUtf8() + "\n");
    conf.close();

    // Started directly and not through run(), because the test needs the process id while the
    // program is still running.
    QProcess shelfwise;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    shelfwise.setProcessEnvironment(env);
    shelfwise.start(QStringLiteral(SHELFWISE_BINARY),
        {QStringLiteral("convert"), QStringLiteral("--lrf"), fixture(QStringLiteral("convert/notes.fb2")),
            QStringLiteral("-o"), out.path()});
    QVERIFY(shelfwise.waitForStarted());
    // The macro evaluates the expression again on each try and so builds a new QFileInfo, which
    // avoids a cached size. Once the file has content, the tool and its child are both running.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 30000);
    QFile pidText(pidFile);
    QVERIFY(pidText.open(QIODevice::ReadOnly));
    const QList<QByteArray> pids = pidText.readAll().trimmed().split(' ');
    QCOMPARE(pids.size(), 2); // the tool and its child

    // The signal goes to the program alone, whereas Ctrl+C in a terminal reaches the whole
    // foreground process group. The tool therefore gets nothing from the test itself, and its end
    // is due to the program's.
    QCOMPARE(::kill(pid_t(shelfwise.processId()), sig), 0);
    QVERIFY(shelfwise.waitForFinished(30000));
    // Hidden and System add dot names, dangling links and special files, so that leftovers of
    // these kinds are seen as well.
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (sig == SIGKILL) {
        // QProcess reports death by a signal as CrashExit. SIGKILL cannot be caught, so no cleanup
        // is expected: leftovers are accepted in the work folder, and in the output directory as
        // long as no name contains ".lrf".
        QCOMPARE(shelfwise.exitStatus(), QProcess::CrashExit);
        for (const QByteArray &pid : pids)
            QTRY_VERIFY2_WITH_TIMEOUT(processGone(pid.toLongLong()), pid.constData(), 1000);
        QCOMPARE(QDir(out.path()).entryList(all).filter(QStringLiteral(".lrf")), QStringList());
        return;
    }
    // NormalExit means that the program caught the signal and returned by itself, which gives it
    // the chance to clean up first.
    QCOMPARE(shelfwise.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shelfwise.exitCode(), 128 + sig);
    // The processes may need a moment to disappear after the program has ended, so each is polled
    // for up to a second.
    for (const QByteArray &pid : pids)
        QTRY_VERIFY2_WITH_TIMEOUT(processGone(pid.toLongLong()), pid.constData(), 1000);
    QCOMPARE(QDir(out.path()).entryList(all), QStringList());
    QCOMPARE(QDir(work.path()).entryList(all), QStringList());
}

// Ctrl+C during the conversion of a long book stops it where it is: no EPUB,
// finished or not, and no work folder is left, and the book is reported
// cancelled.
void TestCliConvert::ctrlCStopsAnEpubConversion()
{
    QTemporaryDir home, out, work;
    const QString book = home.filePath(QStringLiteral("long.fb2"));
    {
        QFile f(book);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook "
                "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><description><title-info>"
                "<book-title>Long</book-title><lang>en</lang></title-info></description><body>\n");
        // The sentence has 27 bytes; 20 copies and the tags make 548. With 15 paragraphs in each
        // of 1500 chapters the text comes to about 12 MB, which keeps the converter busy long
        // enough for the signal to arrive in the middle.
        const QByteArray paragraph = "<p>" + QByteArray("lorem ipsum dolor sit amet ").repeated(20) + "</p>\n";
        for (int chapter = 0; chapter < 1500; ++chapter) {
            f.write("<section><title><p>Chapter " + QByteArray::number(chapter) + "</p></title>\n");
            f.write(paragraph.repeated(15));
            f.write("</section>\n");
        }
        f.write("</body></FictionBook>\n");
    }
    QDir().mkpath(home.filePath(QStringLiteral(".config/Tallowby")));
    QFile conf(home.filePath(QStringLiteral(".config/Tallowby/shelfwise.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // EPUB work folders have a setting of their own, separate from the one for LRF; pointing it at
    // an empty folder lets the end of the test look for remains.
    conf.write("[Config]\nepub_tmp_dir=" + work.path().toUtf8() + "\n");
    conf.close();

    QProcess shelfwise;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    shelfwise.setProcessEnvironment(env);
    shelfwise.start(QStringLiteral(SHELFWISE_BINARY), {QStringLiteral("convert"), book, QStringLiteral("-o"), out.path()});
    QVERIFY(shelfwise.waitForStarted());
    // The report has begun: the conversion is under way.
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QByteArray said;
    // Reading takes the output out of QProcess, so the pieces are collected in said. That finds
    // the text even if it arrives split over two reads, and keeps it for the check at the end. A
    // signal sent before this point might come before the conversion.
    QTRY_VERIFY_WITH_TIMEOUT((said += shelfwise.readAllStandardOutput()).contains("Parse FB2"), 30000);
    QCOMPARE(::kill(pid_t(shelfwise.processId()), SIGINT), 0);
    QVERIFY(shelfwise.waitForFinished(60000));
    QCOMPARE(shelfwise.exitStatus(), QProcess::NormalExit);
    // 128 plus 2, the number of SIGINT.
    QCOMPARE(shelfwise.exitCode(), 130);
    const QString err = QString::fromUtf8(shelfwise.readAllStandardError());
    // All of standard error is compared, so the cancelled book gives exactly this one line.
    QCOMPARE(err, QStringLiteral("shelfwise convert: %1: cancelled\n").arg(book));
    // Picks up what was printed between the last poll and the end; without it an "OK" written late
    // would go unnoticed.
    said += shelfwise.readAllStandardOutput();
    // "OK" marks a finished book in the report, so finding it would mean the conversion ran to its
    // end.
    QVERIFY2(!said.contains("OK"), said.constData());
    QCOMPARE(QDir(out.path()).entryList(all), QStringList());
    QCOMPARE(QDir(work.path()).entryList(all), QStringList());
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCliConvert)
#include "tst_cli_convert.moc"
