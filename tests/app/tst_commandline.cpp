// The program's command line as a shell user and a script meet it: answers
// that need no display, typos refused with the usage, one table of exit codes
// over every command, output that could not be written reported, file names
// taken as the bytes given, and catalogues only from the program's own place.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What one finished child process left behind. The defaults double as the answer for a program
// that did not start or ran too long: exitCode stays -1, a value no test here expects, so
// comparing the exit code fails even though crashed is still false.
struct Run
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// What differs between runs. An empty field means the default, so a test sets just what it is
// about; the helpers below build the usual variants.
struct RunOptions
{
    QString display;    // none at all unless named
    QString workingDir; // the test's own when empty
    QString stdoutFile; // standard output goes there, e.g. /dev/full
    QString tmpDir;     // TMPDIR
};

RunOptions onDisplay(const QString &display)
{
    RunOptions o;
    o.display = display;
    return o;
}

// Both the folder and TMPDIR can be chosen here: a relative file name in the arguments resolves
// against dir, and an empty tmpDir leaves the inherited TMPDIR in place.
RunOptions inFolder(const QString &dir, const QString &tmpDir = QString())
{
    RunOptions o;
    o.workingDir = dir;
    o.tmpDir = tmpDir;
    return o;
}

RunOptions outputTo(const QString &file)
{
    RunOptions o;
    o.stdoutFile = file;
    return o;
}

// Starts the program directly, with no shell in between, so an argument with spaces or odd
// characters arrives as one word. Blocks until the process ends, for 60 seconds at most.
Run runProgram(const QString &program, const QStringList &args, const RunOptions &options = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The session running the tests must not leak in: an inherited platform name or display could
    // let a window open in the tests that expect none. The rest of the environment is passed on
    // unchanged.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    if (!options.display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), options.display);
    if (!options.tmpDir.isEmpty())
        env.insert(QStringLiteral("TMPDIR"), options.tmpDir);
    QProcess process;
    process.setProcessEnvironment(env);
    if (!options.workingDir.isEmpty())
        process.setWorkingDirectory(options.workingDir);
    // With the output sent to a file, readAllStandardOutput() below has nothing to return and out
    // stays empty. Append keeps what the file already holds.
    if (!options.stdoutFile.isEmpty())
        process.setStandardOutputFile(options.stdoutFile, QIODevice::Append);
    process.start(program, args);
    Run result;
    // False also when the program could not be started at all. The second wait lets a killed child
    // be collected before QProcess is destroyed; the untouched defaults are then returned.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Runs the program under test. SHELFWISE_BINARY must be a string literal defined by the build,
// since QStringLiteral works on literals alone; the same holds for the other SHELFWISE_ macros
// used here.
Run run(const QStringList &args, const RunOptions &options = {})
{
    return runProgram(QStringLiteral(SHELFWISE_BINARY), args, options);
}

QString fixture(const QString &name)
{
    return QStringLiteral(SHELFWISE_TEST_DATA "/") + name;
}

// Creates missing parent folders first, because opening a QFile for writing does not. QVERIFY
// returns from the function it stands in, so a failed open marks the test as failed but the caller
// carries on after put(); the macro also requires this function to return void.
void put(const QString &file, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A PRS-650 internal memory with one book in one folder.
void makeReader(const QString &root)
{
    // This path is one of the three databases that the "devices: none found" row expects to be
    // looked for, and it is what sets this folder apart from m_books. The library inside is empty;
    // the book exists just as a file.
    put(root + QStringLiteral("/database/cache/media.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xdbLite nextID=\"10\"><records><library/></records></xdbLite>\n");
    // QFile::copy does not create folders, so the shelf has to exist before the book is copied
    // into it.
    QDir().mkpath(root + QStringLiteral("/database/media/books/Shelf"));
    QFile::copy(fixture(QStringLiteral("books/utf8.fb2")), root + QStringLiteral("/database/media/books/Shelf/a.fb2"));
}

// The commands the top-level help lists.
QStringList listedCommands()
{
    const QString help = run({QStringLiteral("--help")}).out;
    // The list runs from its heading to the first blank line after it. Text beyond that, such as
    // the exit codes, must stay out, or its words would be taken for commands.
    const qsizetype from = help.indexOf(QStringLiteral("\nCommands:\n"));
    const qsizetype to = help.indexOf(QStringLiteral("\n\n"), from + 1);
    QStringList commands;
    // Exactly two spaces, a word, then a space. A line like "  info   ..." yields "info"; the
    // heading has no indent, and a continuation line indented further has a third space where \S
    // is required, so neither matches.
    static const QRegularExpression entry(QStringLiteral("^  (\\S+) "));
    for (const QString &line : help.mid(from, to - from).split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = entry.match(line); m.hasMatch())
            commands.append(m.captured(1));
    }
    return commands;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // Holds what the tests share and is deleted with the test object. The three paths below are
    // empty until initTestCase() fills them; the _data functions may use them because Qt Test
    // calls initTestCase() first.
    QTemporaryDir m_dir;
    QString m_reader;      // one storage
    QString m_otherReader; // a second one, for the choice of storage
    QString m_books;       // a folder of books outside any reader

private slots:
    // Runs once before the other slots; if it fails, Qt Test runs none of them. The books are
    // needed under the names b.fb2 and c.fb2, as later rows build their paths from m_books.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_reader = m_dir.filePath(QStringLiteral("reader"));
        // The space in the name is carried into the --device arguments, so the rows using this
        // reader also cover a path that would fall apart if split at blanks.
        m_otherReader = m_dir.filePath(QStringLiteral("other reader"));
        m_books = m_dir.filePath(QStringLiteral("books"));
        makeReader(m_reader);
        makeReader(m_otherReader);
        QVERIFY(QDir().mkpath(m_books));
        QVERIFY(QFile::copy(fixture(QStringLiteral("books/utf8.fb2")), m_books + QStringLiteral("/b.fb2")));
        QVERIFY(QFile::copy(fixture(QStringLiteral("books/cp1251.fb2")), m_books + QStringLiteral("/c.fb2")));
    }

    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << QStringList {QStringLiteral("--help")}
                                << QStringLiteral("Usage: shelfwise");
        QTest::newRow("-h") << QStringList {QStringLiteral("-h")} << QStringLiteral("Usage: shelfwise");
        // Help has to win even when another option comes before it.
        QTest::newRow("help after an option") << QStringList {QStringLiteral("--demo"),
            QStringLiteral("--help")} << QStringLiteral("Commands:");
        QTest::newRow("--version") << QStringList {QStringLiteral("--version")}
                                   << QStringLiteral("shelfwise " SHELFWISE_VERSION "\n");
        QTest::newRow("-v") << QStringList {QStringLiteral("-v")}
                            << QStringLiteral("shelfwise " SHELFWISE_VERSION);
    }
    // The default RunOptions name no display, so runProgram() removes DISPLAY and these answers
    // must come without a window. Standard error must stay empty, which also catches stray
    // warnings from libraries.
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

    void helpListsEveryCommandAndTheExitCodes()
    {
        const Run r = run({QStringLiteral("--help")});
        // The digits carry two leading spaces and a trailing one so that they match entries of the
        // exit code table rather than a number elsewhere in the help. The missing text is itself
        // the failure message.
        for (const char *text : {"info", "devices", "collections", "--device DIR", "--version", "Exit status:",
                 "  0 ", "  1 ", "  2 ", "  3 ", "--storage N", "shelfwise.conf"})
            QVERIFY2(r.out.contains(QLatin1String(text)), text);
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
    // Usage printed because of a mistake belongs on standard error, and standard output must be
    // empty, so that a script capturing the output does not take the usage for a result. The
    // common prefix is checked apart, which is why some rows leave it out of their message.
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
        // An empty string leaves DISPLAY unset altogether, while the next row sets it to a value
        // that leads nowhere. The two fail at different points but must end in the same kind of
        // message.
        QTest::newRow("no display named") << QString();
        // A display that nobody serves: the platform plugin itself gives up.
        QTest::newRow("display not reachable") << QStringLiteral(":4093");
    }
    void windowWithoutDisplaySaysSoInOneLine()
    {
        QFETCH(QString, display);
        const Run r = run({}, onDisplay(display));
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("shelfwise: cannot open the window: ")), qPrintable(r.err));
        // Exactly one newline: anything a library or platform plugin adds on its own line would
        // make this fail.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    }

    // Whatever command joins the list answers --help, names itself there,
    // and calls an unknown option a usage error.
    void everyListedCommand_data()
    {
        QTest::addColumn<QString>("command");
        const QStringList commands = listedCommands();
        // Two known names show that the help was really parsed. Without this, a changed layout of
        // the help could leave few rows or none, and commands would silently go untested.
        QVERIFY(commands.contains(QStringLiteral("info")) && commands.contains(QStringLiteral("sort")));
        for (const QString &c : commands)
            QTest::newRow(qPrintable(c)) << c;
    }
    void everyListedCommand()
    {
        QFETCH(QString, command);
        const Run help = run({command, QStringLiteral("--help")});
        QVERIFY(!help.crashed);
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: shelfwise %1 [options]").arg(command)),
            qPrintable(help.out));
        // Option descriptions are wrapped by the toolkit, at the column of
        // the descriptions, never by hand at another place.
        const QStringList lines = help.out.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            QVERIFY2(line.size() <= 80, qPrintable(line));

        const Run bad = run({command, QStringLiteral("--no-such-option")});
        QCOMPARE(bad.exitCode, 2);
        // Compared whole, so nothing else may appear on standard error. arg() replaces both places
        // marked %1: for info the lines begin "shelfwise info: unknown option" and "Try 'shelfwise
        // info --help'".
        QCOMPARE(bad.err,
            QStringLiteral("shelfwise %1: unknown option --no-such-option\n"
                           "Try 'shelfwise %1 --help' for more information.\n")
                .arg(command));
        QVERIFY(bad.out.isEmpty());
    }

    // 0 done, 1 the job failed, 2 the command line is wrong, 3 choose a
    // storage: the same table in every command.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // on standard error; empty: nothing there
        // Never created by any test, so it can stand for a missing book as well as for a missing
        // directory.
        const QString missing = m_dir.filePath(QStringLiteral("missing.fb2"));
        const QString book = m_books + QStringLiteral("/b.fb2");
        const QString out = m_dir.filePath(QStringLiteral("converted"));
        // Has to exist before the rows run, so that -o with this path names a directory; out +
        // "/x.epub" in a row below stands for a file instead.
        QDir().mkpath(out);
        // Holds the option for m_reader alone, in spite of its name. Two storages are there only
        // when a row passes `other` as well, and those are the rows that expect code 3 or a range
        // of 1 to 2.
        const QString both = QStringLiteral("--device=%1").arg(m_reader);
        const QString other = QStringLiteral("--device=%1").arg(m_otherReader);
        // The parameter types turn the brace lists and plain literals of the rows into the
        // QStringList and QString the columns were declared with.
        auto row = [](const char *name, const QStringList &args, int code, const QString &message) {
            QTest::newRow(name) << args << code << message;
        };
        row("unknown command", {"bogus"}, 2, "shelfwise: unknown command: bogus");

        row("info: no file", {"info"}, 2, "shelfwise info: no FILE given");
        row("info: dash name", {"info", "-dash.fb2"}, 2,
            "shelfwise info: unknown option -dash.fb2 (a file whose name begins with a dash goes after --: "
            "shelfwise info -- -dash.fb2)");
        row("info: missing file", {"info", missing}, 1, "shelfwise info: " + missing + ": no such file");
        row("info: done", {"info", book}, 0, "");

        row("convert: no book", {"convert"}, 2, "shelfwise convert: no BOOK given");
        row("convert: -o without value", {"convert", book, "-o"}, 2,
            "shelfwise convert: Missing value after '-o'.");
        row("convert: -o FILE for two", {"convert", book, book, "-o", out + "/x.epub"}, 2,
            "shelfwise convert: -o FILE takes one BOOK; give a directory");
        row("convert: missing book", {"convert", missing, "-o", out}, 1,
            "shelfwise convert: " + missing + ": no such file");
        row("convert: done", {"convert", book, "-o", out, "--force"}, 0, "");

        row("devices: extra word", {"devices", "extra"}, 2, "shelfwise devices: unexpected argument extra");
        // m_books holds books but no database, so naming it as a device gives the "none found"
        // case without depending on what is plugged into the machine.
        row("devices: none found", {"devices", "--device", m_books}, 1,
            "shelfwise devices: no reader database (database/cache/media.xml, Sony Reader/database/cache.xml "
            "or Sony_Reader/database/books.db) on: " + m_books);
        row("devices: done", {"devices", both}, 0, "");

        row("collections: --json alone", {"collections", both, "--json"}, 2,
            "shelfwise collections: --json goes with --plan");
        row("collections: extra word", {"collections", both, "extra"}, 2,
            "shelfwise collections: unexpected argument extra");
        row("collections: bad storage kind", {"collections", both, "--storage-kind", "sideways"}, 2,
            "shelfwise collections: --storage-kind must be internal or card");
        // The upper limit in the message is the number of storages found: two --device options
        // give 2, and 3 is the first number outside.
        row("collections: storage out of range", {"collections", both, other, "--storage", "3"}, 2,
            "shelfwise collections: --storage must be a number from 1 to 2");
        row("collections: none found", {"collections", "--device", m_books}, 1, "shelfwise collections: no reader database");
        row("collections: choose a storage", {"collections", both, other, "--plan"}, 3,
            "shelfwise collections: several reader storages found; choose one with --storage N:");
        // The same two readers as in the row before, now with a choice made: --storage 1 turns
        // code 3 into 0.
        row("collections: done", {"collections", both, other, "--storage", "1", "--plan"}, 0, "");

        row("sort: nothing", {"sort"}, 2, "shelfwise sort: nothing to sort: give DIRECTORY... or --all");
        row("sort: bad criteria", {"sort", "--criteria", "bogus", m_books}, 2, "shelfwise sort: --criteria: ");
        row("sort: --all with a directory", {"sort", "--all", m_books}, 2,
            "shelfwise sort: --all sorts the whole books root; give no DIRECTORY with it");
        row("sort: not a directory", {"sort", missing}, 1, "shelfwise sort: " + missing + " is not a directory");
        row("sort: choose a storage", {"sort", "--all", both, other}, 3,
            "shelfwise sort: several reader storages found; choose one with --storage N:");
        // Works on the shared m_books itself. outputThatCannotBeWritten() and
        // closedPipeStaysQuiet() run later and still expect b.fb2 there.
        row("sort: done", {"sort", "--force", m_books}, 0, "");
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = run(args);
        QVERIFY(!r.crashed);
        // QVERIFY2 instead of QCOMPARE, so that a wrong code is reported together with what the
        // program said.
        QVERIFY2(r.exitCode == code, qPrintable(QStringLiteral("%1: %2").arg(r.exitCode).arg(r.err)));
        // A row without a message is a success: standard error must be empty, and the checks of
        // the message below do not apply.
        if (message.isEmpty()) {
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
            return;
        }
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        // Each message once, on standard error only.
        QCOMPARE(r.err.count(message), 1);
        QVERIFY2(!r.out.contains(message), qPrintable(r.out));
        // A usage error says where the usage is told.
        if (code == 2)
            QVERIFY2(r.err.contains(QStringLiteral("--help")), qPrintable(r.err));
    }

    // Output that cannot be written is a failure, said on standard error,
    // as the usual tools do.
    void outputThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("prefix");
        const QString book = m_books + QStringLiteral("/b.fb2");
        QTest::newRow("--help") << QStringList {"--help"} << "shelfwise";
        QTest::newRow("--version") << QStringList {"--version"} << "shelfwise";
        QTest::newRow("info") << QStringList {"info", book} << "shelfwise info";
        QTest::newRow("info --json") << QStringList {"info", "--json", book} << "shelfwise info";
        QTest::newRow("info --help") << QStringList {"info", "--help"} << "shelfwise info";
        QTest::newRow("devices") << QStringList {"devices", "--device", m_reader} << "shelfwise devices";
        QTest::newRow("collections --plan") << QStringList {"collections", "--device", m_reader, "--plan"}
                                            << "shelfwise collections";
    }
    void outputThatCannotBeWritten()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, prefix);
        // /dev/full accepts being opened but refuses each write with "No space left on device", so
        // the failure shows up only when output is written or flushed.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full on this system");
        const Run r = run(args, outputTo(QStringLiteral("/dev/full")));
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 1);
        // The whole of standard error is compared, so the failure is reported once and under the
        // name of the command that was running.
        QCOMPARE(r.err, prefix + QStringLiteral(": write error: No space left on device\n"));
    }

    // A reader that went away (`| head -1`) is no error worth a message.
    void closedPipeStaysQuiet()
    {
        const QString errFile = m_dir.filePath(QStringLiteral("pipe-stderr"));
        // The shell sees the binary as $0, the book as $1 and the error file as $2. The sleep
        // gives `:` time to exit, so the pipe has no reader left when info writes.
        const Run r = runProgram(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("(sleep 0.5; exec \"$0\" info \"$1\" 2>\"$2\") | :"),
                QStringLiteral(SHELFWISE_BINARY), m_books + QStringLiteral("/b.fb2"), errFile});
        // A pipeline's status is that of its last command, here `:`, so this says that the shell
        // ran the script. What speaks for shelfwise is the error file read next.
        QCOMPARE(r.exitCode, 0);
        QFile err(errFile);
        QVERIFY(err.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(err.readAll()), QString());
    }

    // A name that is not UTF-8 is opened as the bytes given: info reads the
    // book, convert writes its EPUB beside it; the links that carried the
    // names are gone afterwards.
    void nameThatIsNotUtf8()
    {
        // Declared before the guard that unlinks the book, and so destroyed after it: by the time
        // the folder is removed, the oddly named file is gone.
        QTemporaryDir work;
        QTemporaryDir tmp;
        // The bytes ff and fe occur nowhere in valid UTF-8. A hex escape takes in every hex digit
        // that follows, so \xfe ends here only because "n" is not one; a name going on with a to f
        // or a digit would need the literal split.
        const QByteArray name = QByteArray("bad\xff\xfename.fb2");
        QFile source(fixture(QStringLiteral("books/utf8.fb2")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray content = source.readAll();
        const QByteArray path = QFile::encodeName(work.path()) + '/' + name;
        // POSIX open() takes the raw bytes, whereas a QString name would be re-encoded on the way
        // to the disk. O_EXCL makes sure that the file is a new one.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        // The toolkit cannot name the file to remove it with the folder.
        const auto removeBook = qScopeGuard([&path] { ::unlink(path.constData()); });
        QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
        ::close(fd);

        // The shell hands the program the bytes of the name, as a user's does.
        const QString shown = QStringLiteral("bad\uFFFD\uFFFDname.fb2");
        // A private TMPDIR, empty at the start, makes anything left behind visible in the last
        // check.
        const RunOptions in = inFolder(work.path(), tmp.path());
        // The glob is unquoted so that the shell expands it to the real bytes; $0 is the binary
        // and $1 the command. With exec the exit code is the program's own.
        const QString script = QStringLiteral("exec \"$0\" \"$1\" bad*name.fb2");
        const Run info = runProgram(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), script, QStringLiteral(SHELFWISE_BINARY), QStringLiteral("info")}, in);
        QVERIFY2(info.exitCode == 0, qPrintable(info.err));
        QVERIFY2(info.out.startsWith(shown + QStringLiteral("\tfb2\t")), qPrintable(info.out));
        // section() counts from 0, so this is the fifth tab-separated field, the size of the book
        // in bytes. The name and "fb2" are fields 0 and 1.
        QCOMPARE(info.out.section(QLatin1Char('\t'), 4, 4), QString::number(content.size()));

        const Run convert = runProgram(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), script, QStringLiteral(SHELFWISE_BINARY), QStringLiteral("convert")}, in);
        QVERIFY2(convert.exitCode == 0, qPrintable(convert.err));
        // Unlike the book, the EPUB really carries the two replacement characters in its name on
        // disk: the size check below looks it up under this very path.
        const QString epub = work.filePath(QStringLiteral("bad\uFFFD\uFFFDname.epub"));
        QVERIFY2(convert.out.contains(shown + QStringLiteral(" -> ") + epub), qPrintable(convert.out));
        QVERIFY(QFileInfo(epub).size() > 0);
        // Hidden is included because a leftover whose name begins with a dot would otherwise go
        // unnoticed.
        QVERIFY2(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            qPrintable(QDir(tmp.path()).entryList().join(QLatin1Char(' '))));
    }

    // "-dash.fb2" is a file after "--".
    void fileNameWithADash()
    {
        QTemporaryDir work;
        QVERIFY(QFile::copy(fixture(QStringLiteral("books/utf8.fb2")), work.filePath(QStringLiteral("-dash.fb2"))));
        // The name has to be relative to begin with a dash, so the program is run inside the
        // folder; a full path would begin with a slash and test nothing.
        const Run r = run({QStringLiteral("info"), QStringLiteral("--"), QStringLiteral("-dash.fb2")},
            inFolder(work.path()));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("-dash.fb2\tfb2\t")), qPrintable(r.out));
    }

    // A catalogue put in the working directory by someone else does not
    // speak for the program: the output is the same as in a clean folder.
    void catalogueInTheWorkingDirectoryIsIgnored()
    {
        const QString russian = QStringLiteral(SHELFWISE_QM_DIR "/shelfwise_ru.qm");
        QTranslator forged;
        QVERIFY(forged.load(russian));
        // The forged catalogue would change what convert says.
        QCOMPARE(forged.translate("Fb2EpubReport", "\n    Parse FB2"), QStringLiteral("\n    Разбор FB2"));

        QTemporaryDir clean;
        QTemporaryDir planted;
        // Copies under the names for two languages and under the bare name, so that a search by
        // any of these would find Russian text.
        for (const QString &name : {QStringLiteral("shelfwise_en.qm"), QStringLiteral("shelfwise_ru.qm"),
                 QStringLiteral("shelfwise.qm")})
            QVERIFY(QFile::copy(russian, planted.filePath(name)));
        // Both runs write to the same folder, so paths in their output are equal and the planted
        // files remain the difference between them.
        const QString out = m_dir.filePath(QStringLiteral("catalogue"));
        QVERIFY(QDir().mkpath(out));
        const QStringList args {QStringLiteral("convert"), fixture(QStringLiteral("books/utf8.fb2")),
            QStringLiteral("-o"), out, QStringLiteral("--force")};
        const Run expected = run(args, inFolder(clean.path()));
        // The clean run must itself speak English; otherwise two runs that were both Russian, or
        // both silent, would compare as equal.
        QVERIFY2(expected.out.contains(QStringLiteral("    Parse FB2")), qPrintable(expected.out));
        const Run r = run(args, inFolder(planted.path()));
        QCOMPARE(r.exitCode, expected.exitCode);
        QCOMPARE(r.out, expected.out);
        QCOMPARE(r.err, expected.err);
    }
};

// Creates a QCoreApplication, so the test itself needs no display either. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
