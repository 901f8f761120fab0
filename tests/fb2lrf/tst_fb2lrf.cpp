// The FB2LRF runner: command line, environment, output and results, with a
// fake converter script, and one real conversion where calibre is installed.

#include "faketool.h"
#include "processes.h"
#include "recordinglogsink.h"

#include "books/getbookinfo.h"
#include "convert/fb2lrf.h"
#include "convert/fb2lrfcommand.h"
#include "core/settings.h"
#include "ui/logwidget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <csignal>

namespace {

// Points the settings at the fake converter, converts into a recording log sink and compares the
// log, the destination file and, in the `args` and `env` modes, what the tool noted about its own
// call. init() resets the shared settings before each test and data row, so a test sets just the
// fields it is about and then calls convertFb2ToLrf(). The word after %FB2LRF in a template picks
// the fake's mode. Script and source book are made once and shared, so no test may change them.
// Command building and environment merging are also tested alone, without starting a process.
QString readAll(const QString &path)
{
    QFile f(path);
    // A missing file reads as an empty string, just like an empty one;
    // temporaryDirectoryKeepsWhatIsNotOurs() uses this where no book is expected.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestFb2Lrf : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_tool;
    QString m_source; // has a blank in its name
    // Set anew by init(); its directory and its file name both contain a blank.
    QString m_dest;

    void useTemplate(const QString &t) { settings().fb2lrf_cmd = t; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The blank in the tool's own path shows up any splitting of the command after the
        // place-holders are filled in.
        m_tool = m_dir.filePath(QStringLiteral("fake fb2lrf"));
        QVERIFY(writeFakeTool(m_tool));
        m_source = m_dir.filePath(QStringLiteral("my book.fb2"));
        // This exact content is compared later, to tell a copied book from a stale file and to
        // show that a failed run left the source alone.
        QVERIFY(writeFile(m_source, "<FictionBook/>"));
    }

    void init()
    {
        // Assigning a fresh object puts back the defaults, the command template among them;
        // missingProgramIsNotStarted() and calibreStandsInForAMissingConverter() rely on that
        // template.
        settings() = Settings();
        Settings &s = settings();
        s.html_report = false;
        s.fb2lrf = m_tool;
        s.fb2lrf_usetmp = false;
        s.fb2lrf_show_cmd = true;
        s.fb2lrf_show_on_error = false;
        s.fb2lrf_env.clear();
        m_dest = m_dir.filePath(QStringLiteral("out dir/my book.lrf"));
        QDir(m_dir.path()).mkpath(QStringLiteral("out dir"));
        // Tests check that the book exists or is absent, so one left by an earlier row would
        // falsify them.
        QFile::remove(m_dest);
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QStringList>("words");
        // The input path itself contains "%OUT". It must come out unchanged, which shows that text
        // put in for one place-holder is not searched for others.
        QTest::newRow("default template, blanks in paths")
            << QStringLiteral("%FB2LRF -p -x %INP %OUT")
            << QStringList {"/opt/fb 2 lrf", "-p", "-x", "/in %OUT.fb2", "/out.lrf"};
        // A place-holder may occur twice in a word, and a blank in its value does not split the
        // word: "%INP:%INP" stays one argument.
        QTest::newRow("every place-holder, inside words")
            << QStringLiteral("%FB2LRF --css=%STYLES --tmp=%TEMP/x %INP:%INP %OUT")
            << QStringList {"/opt/fb 2 lrf", "--css=/s.css", "--tmp=/tmp dir/x", "/in %OUT.fb2:/in %OUT.fb2",
                   "/out.lrf"};
        QTest::newRow("runs of blanks and tabs") << QStringLiteral("  %FB2LRF \t %INP    %OUT  ")
                                                 << QStringList {"/opt/fb 2 lrf", "/in %OUT.fb2", "/out.lrf"};
        // Quotes are plain characters and group nothing: the quoted title falls apart at its
        // blanks, and each quote stays on the word it touches.
        QTest::newRow("quotes kept, even unbalanced")
            << QStringLiteral("%FB2LRF --title \"My Book %INP' %OUT\"")
            << QStringList {"/opt/fb 2 lrf", "--title", "\"My", "Book", "/in %OUT.fb2'", "/out.lrf\""};
        // A place-holder needs no word end after it, so "%OUTPUT" turns into "/out.lrf" followed
        // by "PUT".
        QTest::newRow("case-sensitive place-holders")
            << QStringLiteral("%fb2lrf %Inp %INP %OUT %OUTPUT")
            << QStringList {"%fb2lrf", "%Inp", "/in %OUT.fb2", "/out.lrf", "/out.lrfPUT"};
        QTest::newRow("empty template") << QString() << QStringList();
    }

    void commandLine()
    {
        QFETCH(QString, templ);
        QFETCH(QStringList, words);
        // The values stand in the order program, styles file, temporary directory, input, output,
        // as the expected words show.
        const Fb2LrfCommand c = buildFb2LrfCommand(templ,
            {QStringLiteral("/opt/fb 2 lrf"), QStringLiteral("/s.css"), QStringLiteral("/tmp dir"),
                QStringLiteral("/in %OUT.fb2"), QStringLiteral("/out.lrf")});
        // An empty template gives an empty program and no arguments. The left side is then a list
        // of one empty string, not an empty list, hence the special case.
        QCOMPARE(QStringList(c.program) + c.arguments, words.isEmpty() ? QStringList(QString()) : words);
        // The display text joins the words with single blanks and adds no quotes, so it cannot be
        // split back into the arguments when a path has a blank.
        QCOMPARE(c.displayText(), words.join(QLatin1Char(' ')));
    }

    void environment_data()
    {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("override");
        QTest::addColumn<QStringList>("merged");
        // "NOEQUALS" is missing from all the merged lists below: system entries without "=" are
        // dropped, while "EMPTY=" is kept as a variable with an empty value. The merged lists are
        // sorted.
        const QStringList sys {"PATH=/bin", "LANG=C", "NOEQUALS", "EMPTY="};
        // Without override the user's LANG loses to the system's, but LC_ALL is added because the
        // system has none.
        QTest::newRow("kept without override")
            << sys << QStringLiteral("LANG=ru_RU.UTF-8\nLC_ALL=ru_RU.UTF-8") << false
            << QStringList {"EMPTY=", "LANG=C", "LC_ALL=ru_RU.UTF-8", "PATH=/bin"};
        QTest::newRow("replaced with override")
            << sys << QStringLiteral("LANG=ru_RU.UTF-8\nLC_ALL=ru_RU.UTF-8") << true
            << QStringList {"EMPTY=", "LANG=ru_RU.UTF-8", "LC_ALL=ru_RU.UTF-8", "PATH=/bin"};
        // The name ends at the first "=", so "A=b=c" sets A to "b=c", and "=x" passes with an
        // empty name. LANG=C stays in spite of the override, since the user text does not name it.
        QTest::newRow("lines without '=' and empty lines ignored, '=' in values kept")
            << sys << QStringLiteral("\nJUNK\nA=b=c\n\n=x") << true
            << QStringList {"=x", "A=b=c", "EMPTY=", "LANG=C", "PATH=/bin"};
        // "Lang" and "LANG" are two variables, so both are kept even without override.
        QTest::newRow("names compared case-sensitively") << QStringList {"Lang=x"} << QStringLiteral("LANG=y")
                                                         << false << QStringList {"LANG=y", "Lang=x"};
    }

    void environment()
    {
        QFETCH(QStringList, system);
        QFETCH(QString, user);
        QFETCH(bool, override);
        QFETCH(QStringList, merged);
        QCOMPARE(mergeFb2LrfEnvironment(system, user, override), merged);
    }

    void badTemplateStartsNothing_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("log");
        // Either missing place-holder is enough for a refusal; the two rows leave out one each,
        // and also cover the plain and the HTML wording.
        QTest::newRow("no %OUT") << QStringLiteral("%FB2LRF args %INP") << false
                                 << QStringLiteral(
                                        "\n    Invalid FB2LRF command line: both %INP and %OUT should be "
                                        "present\nFAIL\n");
        QTest::newRow("no %INP, HTML")
            << QStringLiteral("%FB2LRF args %OUT") << true
            << QStringLiteral(
                   "&nbsp;&nbsp;&nbsp;&nbsp;<br><b><font color=#ff0000>Invalid FB2LRF command line:</font> "
                   "both %INP and %OUT should be present</b><br><b><font color=#ff0000>FAIL</font></b><br>");
    }

    void badTemplateStartsNothing()
    {
        QFETCH(QString, templ);
        QFETCH(bool, html);
        QFETCH(QString, log);
        useTemplate(templ);
        settings().html_report = html;
        RecordingLogSink sink;
        QVERIFY(!convertFb2ToLrf(m_source, m_dest, sink));
        QCOMPARE(sink.screen, log);
        QVERIFY(!QFile::exists(m_dest));
    }

    void argumentsAndEnvironmentReachTheTool()
    {
        // The lone quote belongs to the argument: the tool must get the quote and the styles path,
        // blank included, as one word.
        useTemplate(QStringLiteral("%FB2LRF args \"%STYLES %INP %OUT"));
        settings().fb2lrf_styles_file = QStringLiteral("/styles/my style.css");
        RecordingLogSink sink;
        QVERIFY(convertFb2ToLrf(m_source, m_dest, sink));
        // The script shifts its mode away before it lists the arguments, so "args" appears in the
        // logged command but not in this file.
        QCOMPARE(
            readAll(m_dest), QStringLiteral("[\"/styles/my style.css]\n[%1]\n[%2]\n").arg(m_source, m_dest));
        QCOMPARE(sink.screen,
            QStringLiteral("\n    %1 args \"/styles/my style.css %2 %3\nOK\n").arg(m_tool, m_source, m_dest));

        // A LANG the system has stays without override; a missing variable is added.
        qputenv("LANG", "C.UTF-8");
        // With LC_ALL gone from the test's own environment, the value the tool reports can come
        // only from the settings.
        qunsetenv("LC_ALL");
        // The `env` mode uses just its first argument, so %OUT comes first; %INP is there because
        // a template without it is refused.
        useTemplate(QStringLiteral("%FB2LRF env %OUT %INP"));
        settings().fb2lrf_env
            = QStringLiteral("LANG=ru_RU.UTF-8\nLC_ALL=ru_RU.UTF-8\nno equals\nSHELFWISE_FAKE=a=b");
        settings().fb2lrf_override_env = false;
        // Removed so that the next comparison reads what the new run wrote, not the file of the
        // run before.
        QFile::remove(m_dest);
        QVERIFY(convertFb2ToLrf(m_source, m_dest, sink));
        QCOMPARE(readAll(m_dest), QStringLiteral("LANG=C.UTF-8\nLC_ALL=ru_RU.UTF-8\nSHELFWISE_FAKE=a=b\n"));
        settings().fb2lrf_override_env = true;
        QFile::remove(m_dest);
        QVERIFY(convertFb2ToLrf(m_source, m_dest, sink));
        QCOMPARE(
            readAll(m_dest), QStringLiteral("LANG=ru_RU.UTF-8\nLC_ALL=ru_RU.UTF-8\nSHELFWISE_FAKE=a=b\n"));
    }

    void outputShownAsOnATerminal_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("showCmd");
        QTest::addColumn<QString>("screen"); // %1 the command line
        // The tool prints "10%", "20%" and "30%" parted by carriage returns and ends without a
        // line feed. Only the last one stays, and a line end is added before "OK".
        QTest::newRow("progress overwrites itself")
            << QStringLiteral("progress") << true << QStringLiteral("File: a ... \n    %1\n30%\nOK\n");
        // The output starts on a new line; otherwise the first carriage return would overwrite
        // "File: a ... ".
        QTest::newRow("progress without the command starts its own line")
            << QStringLiteral("progress") << false << QStringLiteral("File: a ... \n30%\nOK\n");
        QTest::newRow("CR LF ends lines")
            << QStringLiteral("crlf") << true << QStringLiteral("File: a ... \n    %1\none\ntwo\nOK\n");
        // With nothing printed in between, the result goes on the line the caller left open.
        QTest::newRow("no output, no command: one line")
            << QStringLiteral("copy") << false << QStringLiteral("File: a ... OK\n");
    }

    void outputShownAsOnATerminal()
    {
        QFETCH(QString, mode);
        QFETCH(bool, showCmd);
        QFETCH(QString, screen);
        useTemplate(QStringLiteral("%FB2LRF ") + mode + QStringLiteral(" %INP %OUT"));
        settings().fb2lrf_show_cmd = showCmd;
        RecordingLogSink sink;
        // Plays the caller's part: the line is left open, as the entry for a book is before its
        // conversion starts.
        sink.appendText(QStringLiteral("File: a ... "));
        QVERIFY(convertFb2ToLrf(m_source, m_dest, sink));
        const QString command = QStringLiteral("%1 %2 %3 %4").arg(m_tool, mode, m_source, m_dest);
        // Only rows that show the command contain %1, and QString::arg() warns when there is no
        // place marker to replace.
        QCOMPARE(sink.screen, showCmd ? screen.arg(command) : screen);
        QVERIFY(QFile::exists(m_dest));
    }

    void progressInTheLogWindow_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("plain report") << false;
        // HTML lines are broken by <br> inside one block: rewriting the
        // progress line must not take the lines before it along.
        QTest::newRow("HTML report") << true;
    }

    void progressInTheLogWindow()
    {
        QFETCH(bool, html);
        useTemplate(QStringLiteral("%FB2LRF progress %INP %OUT"));
        settings().html_report = html;
        LogWidget window;
        // The same entry is given as HTML and as plain text, so both rows can expect one plain
        // text from the window. Its earlier lines must survive the rewriting of the progress line.
        window.report(
            QStringLiteral("Copying<br><br>File: <b>a</b> ... "), QStringLiteral("Copying\n\nFile: a ... "));
        QVERIFY(convertFb2ToLrf(m_source, m_dest, window));
        const QString command = QStringLiteral("%1 progress %2 %3").arg(m_tool, m_source, m_dest);
        QCOMPARE(window.textView()->toPlainText(),
            QStringLiteral("Copying\n\nFile: a ... \n    %1\n30%\nOK\n").arg(command));
    }

    void failuresEndTheEntry_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("showOnError");
        QTest::addColumn<QString>("ending");
        // Shown live, the tool's own line end is followed by an empty line before the result. Held
        // back for the error, the output comes on a new line and the result follows directly.
        QTest::newRow("exit code, output live")
            << QStringLiteral("fail") << false << QStringLiteral("bad book\n\nFAIL, exit code=2\n");
        QTest::newRow("exit code, output on error")
            << QStringLiteral("fail") << true << QStringLiteral("\nbad book\nFAIL, exit code=2\n");
        // A tool killed by a signal has no exit code to report, so the ending differs from that of
        // `fail`.
        QTest::newRow("crash") << QStringLiteral("crash") << false << QStringLiteral("\nFAIL - Crashed\n");
        // Exit code 0 is not enough: the conversion counts as failed when the book is not there.
        // %1 stands for the destination, filled in by the test because init() sets it for each
        // row.
        QTest::newRow("success without a book")
            << QStringLiteral("quiet") << false << QStringLiteral("FAIL, no output file %1\n");
    }

    void failuresEndTheEntry()
    {
        QFETCH(QString, mode);
        QFETCH(bool, showOnError);
        QFETCH(QString, ending);
        useTemplate(QStringLiteral("%FB2LRF ") + mode + QStringLiteral(" %INP %OUT"));
        settings().fb2lrf_show_on_error = showOnError;
        settings().fb2lrf_show_cmd = false;
        RecordingLogSink sink;
        QVERIFY(!convertFb2ToLrf(m_source, m_dest, sink));
        if (ending.contains(QLatin1String("%1")))
            ending = ending.arg(m_dest);
        // Only the ending is compared; what the log holds before it is left open.
        QVERIFY2(sink.screen.endsWith(ending), qPrintable(sink.screen));
        QVERIFY(!QFile::exists(m_dest));
        QCOMPARE(readAll(m_source), QStringLiteral("<FictionBook/>"));
    }

    void missingProgramIsNotStarted()
    {
        settings().fb2lrf = m_dir.filePath(QStringLiteral("no such fb2lrf"));
        settings().fb2lrf_show_cmd = false;
        const QByteArray oldPath = qgetenv("PATH");
        // The template stays the default one, which is where the "-p" and "-x" in the expected
        // parameters come from.
        qputenv("PATH", "/nonexistent"); // no calibre to stand in
        RecordingLogSink sink;
        const bool ok = convertFb2ToLrf(m_source, m_dest, sink);
        // PATH is put back before the checks, because a failed QVERIFY returns from the function
        // and would leave the changed value to later tests.
        qputenv("PATH", oldPath);
        QVERIFY(!ok);
        // The start and the end of the message are checked apart; the text between them may vary.
        QVERIFY2(
            sink.screen.startsWith(QStringLiteral("\n    Can't start process:")), qPrintable(sink.screen));
        QVERIFY2(sink.screen.endsWith(
                     QStringLiteral("\n    Command: %1\n    Param #0: <b>-p</b>\n    Param #1: <b>-x</b>"
                                    "\n    Param #2: <b>%2</b>\n    Param #3: <b>%3</b>\nFAIL\n")
                         .arg(settings().fb2lrf, m_source, m_dest)),
            qPrintable(sink.screen));
    }

    void calibreStandsInForAMissingConverter()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // Called as ebook-convert IN OUT, the fake copies like calibre converts.
        const QString wrapper = bin.filePath(QStringLiteral("ebook-convert"));
        // The wrapper needs quotes around the tool's path, which has a blank. It runs the `args`
        // mode, so the "book" lists exactly what ebook-convert was called with.
        QVERIFY(writeFile(wrapper, "#!/bin/sh\nexec \"" + m_tool.toUtf8() + "\" args \"$@\"\n"));
        QVERIFY(QFile::setPermissions(wrapper, QFile::permissions(wrapper) | QFileDevice::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        // The wrapper's directory comes first, ahead of an installed calibre; the system
        // directories stay because the script needs programs such as mv.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        settings().fb2lrf.clear();
        RecordingLogSink sink;
        const bool ok = convertFb2ToLrf(m_source, m_dest, sink);
        // A template of the user's own is never rewritten for another program.
        useTemplate(QStringLiteral("%FB2LRF -x %INP %OUT"));
        RecordingLogSink sink2;
        // Another destination keeps the first result for the check below.
        const bool ok2 = convertFb2ToLrf(m_source, m_dest + QStringLiteral("2"), sink2);
        qputenv("PATH", oldPath);
        QVERIFY(ok);
        // Two lines only: the default template's "-p" and "-x" are not passed on to calibre.
        QCOMPARE(readAll(m_dest), QStringLiteral("[%1]\n[%2]\n").arg(m_source, m_dest));
        QVERIFY(!ok2);
        QVERIFY(sink2.screen.contains(QStringLiteral("Can't start process")));
    }

    void temporaryDirectory()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        settings().fb2lrf_usetmp = true;
        settings().fb2lrf_tmp_dir = tmp.path();
        settings().fb2lrf_show_cmd = false;
        // The `args` mode makes the finished book tell which output path the tool was given, even
        // after the move.
        useTemplate(QStringLiteral("%FB2LRF args %INP %OUT"));
        RecordingLogSink sink;
        QVERIFY(convertFb2ToLrf(m_source, m_dest, sink));
        // The tool wrote into a directory of its run inside the temporary
        // directory; the book was moved from there and the directory went.
        const QStringList args = readAll(m_dest).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(args.size(), 2);
        QCOMPARE(args[0], QStringLiteral("[%1]").arg(m_source));
        // Takes off the brackets: in "[/t/run/my book.lrf]" this drops the first and the last
        // character.
        const QString inTmp = args[1].mid(1, args[1].size() - 2);
        QCOMPARE(QFileInfo(inTmp).fileName(), QStringLiteral("my book.lrf"));
        // The parent of the parent is the configured directory, so exactly one level, the run's
        // own directory, lies between it and the book.
        QCOMPARE(QFileInfo(QFileInfo(inTmp).path()).path(), tmp.path());
        QCOMPARE(sink.screen, QStringLiteral("OK, move %1 to %2\nOK\n").arg(inTmp, m_dest));
        // Hidden entries are counted too, so a leftover with a leading dot would also fail the
        // test.
        QVERIFY(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

        // A temporary directory that is not there: said so, nothing started.
        settings().fb2lrf_tmp_dir = tmp.filePath(QStringLiteral("gone"));
        QFile::remove(m_dest);
        RecordingLogSink sink2;
        QVERIFY(!convertFb2ToLrf(m_source, m_dest, sink2));
        QCOMPARE(sink2.screen,
            QStringLiteral("\n    Temporary directory for LRF creation does not exist: %1\nFAIL\n")
                .arg(settings().fb2lrf_tmp_dir));
        QVERIFY(!QFile::exists(m_dest));
    }

    void temporaryDirectoryKeepsWhatIsNotOurs_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("tool ends well and writes nothing") << QStringLiteral("quiet");
        QTest::newRow("tool fails") << QStringLiteral("fail");
        QTest::newRow("tool writes the book") << QStringLiteral("copy");
    }

    // A file of the book's name that was in the temporary directory before
    // (an earlier run, another program) is never taken for the book, never
    // overwritten and never removed; the run itself leaves nothing there.
    void temporaryDirectoryKeepsWhatIsNotOurs()
    {
        QFETCH(QString, mode);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The name equals the one the book gets, so a run that wrote straight into the temporary
        // directory would collide with it.
        const QString stale = tmp.filePath(QStringLiteral("my book.lrf"));
        QVERIFY(writeFile(stale, "stale"));
        settings().fb2lrf_usetmp = true;
        settings().fb2lrf_tmp_dir = tmp.path();
        useTemplate(QStringLiteral("%FB2LRF ") + mode + QStringLiteral(" %INP %OUT"));
        RecordingLogSink sink;
        const bool ok = convertFb2ToLrf(m_source, m_dest, sink);
        // `quiet` is the telling case: the tool reports success and a file of the right name lies
        // in the temporary directory, yet the run must fail.
        QCOMPARE(ok, mode == QLatin1String("copy"));
        QCOMPARE(readAll(m_dest), ok ? QStringLiteral("<FictionBook/>") : QString());
        QCOMPARE(readAll(stale), QStringLiteral("stale"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList {QStringLiteral("my book.lrf")});
    }

    void copyOutOfTemporaryDirectoryFails()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        settings().fb2lrf_usetmp = true;
        settings().fb2lrf_tmp_dir = tmp.path();
        settings().fb2lrf_show_cmd = false;
        useTemplate(QStringLiteral("%FB2LRF copy %INP %OUT"));
        // The destination's directory is missing, so the conversion itself succeeds and only the
        // step out of the temporary directory fails.
        const QString dest = m_dir.filePath(QStringLiteral("no such dir/book.lrf"));
        RecordingLogSink sink;
        QVERIFY(!convertFb2ToLrf(m_source, dest, sink));
        QVERIFY2(sink.screen.contains(QStringLiteral("\nCopy failed: ")), qPrintable(sink.screen));
        QVERIFY(sink.screen.endsWith(QLatin1Char('\n')));
        // The converted book waits where the log says it is.
        const QRegularExpression move(QStringLiteral("^OK, move (.*) to "));
        // The move message opens the log, since the command is hidden and the `copy` mode prints
        // nothing. The capture is the path the user is told.
        const QRegularExpressionMatch m = move.match(sink.screen);
        QVERIFY2(m.hasMatch(), qPrintable(sink.screen));
        QVERIFY(m.captured(1).startsWith(tmp.path() + QLatin1Char('/')));
        // Here the run's directory must outlive the run, unlike after a success, as it holds the
        // only copy of the converted book.
        QCOMPARE(readAll(m.captured(1)), QStringLiteral("<FictionBook/>"));
    }

    // Cancel and the time limit stop the tool with everything it started,
    // a child that ignores SIGTERM too.
    void stopEndsTheToolAndItsChildren_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("time limit") << false;
    }

    void stopEndsTheToolAndItsChildren()
    {
        QFETCH(bool, cancel);
        // Pins the default limit; the test itself passes its own to convertFb2ToLrfWithin() and
        // does not wait for this one.
        QCOMPARE(Settings().fb2lrf_timeout, 10);
        // The flag is written as 1 or 0, so each row has its own file and cannot read the process
        // ids of the other.
        const QString pidFile = m_dir.filePath(QStringLiteral("hang-%1.pid").arg(cancel));
        // `hang` takes the pid file as its first argument; %INP and %OUT follow only because the
        // template must have both.
        useTemplate(QStringLiteral("%FB2LRF hang ") + pidFile + QStringLiteral(" %INP %OUT"));
        RecordingLogSink sink;
        if (cancel)
            sink.cancelAfterPumps = 10;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!convertFb2ToLrfWithin(m_source, m_dest, sink, cancel ? 0 : 1));
        // The children sleep for 1000 seconds, so a runner that waited for them would go far past
        // this bound.
        QVERIFY(timer.elapsed() < 30000);
        const QString end = cancel ? QStringLiteral("FAIL - Cancelled\n")
                                   : QStringLiteral("FAIL - Not finished within 1 second; the converter was stopped\n");
        QVERIFY2(sink.screen.endsWith(end), qPrintable(sink.screen));
        const QStringList pids = readAll(pidFile).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The script, its plain child and the deaf one. An ignored signal stays ignored across
        // exec, so SIGTERM alone cannot end the last.
        QCOMPARE(pids.size(), 3);
        // The guard ends what is left at once; a moment for the system to
        // deliver the signal.
        for (const QString &pid : pids)
            QTRY_VERIFY2_WITH_TIMEOUT(processGone(pid.toLongLong()), qPrintable(pid), 1000);
        QVERIFY(!QFile::exists(m_dest));
    }

    // A book whose name begins with "-", given relative, reaches the tool as
    // an absolute path, never as an option; so does the output.
    void toolGetsAbsolutePaths()
    {
        const QString dashed = m_dir.filePath(QStringLiteral("-x.fb2"));
        QVERIFY(writeFile(dashed, "<FictionBook/>"));
        useTemplate(QStringLiteral("%FB2LRF args %INP %OUT"));
        const QString before = QDir::currentPath();
        // The relative names below resolve against this directory; the old one is set again before
        // the first check on the result.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        RecordingLogSink sink;
        const bool ok = convertFb2ToLrf(QStringLiteral("-x.fb2"), QStringLiteral("-x.lrf"), sink);
        QDir::setCurrent(before);
        QVERIFY2(ok, qPrintable(sink.screen));
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("-x.lrf"))),
            QStringLiteral("[%1]\n[%2]\n").arg(dashed, m_dir.filePath(QStringLiteral("-x.lrf"))));
        // init() removes only m_dest, so this extra book is removed here.
        QFile::remove(m_dir.filePath(QStringLiteral("-x.lrf")));
    }

    void floodIsBounded()
    {
        useTemplate(QStringLiteral("%FB2LRF flood %INP %OUT"));
        RecordingLogSink sink;
        QVERIFY(convertFb2ToLrf(m_source, m_dest, sink));
        // The tool prints 5,000,000 characters and the log may take fewer than 307,200. The book
        // is copied after that output, so success also shows that passing the bound neither stalls
        // nor ends the run.
        QVERIFY2(sink.screen.size() < 300 * 1024, qPrintable(QString::number(sink.screen.size())));
        QVERIFY(sink.screen.contains(QStringLiteral("[further output of the converter is not shown]")));
        QVERIFY(sink.screen.endsWith(QStringLiteral("OK\n")));

        // Kept for an error report: bounded too.
        settings().fb2lrf_show_on_error = true;
        QFile::remove(m_dest);
        RecordingLogSink quiet;
        QVERIFY(convertFb2ToLrf(m_source, m_dest, quiet));
        // A successful run shows none of the output kept for an error, so only the short command
        // and result lines remain.
        QVERIFY(quiet.screen.size() < 1024);
    }

    void realConversionWithCalibre()
    {
        const QString calibre = QStandardPaths::findExecutable(QStringLiteral("ebook-convert"));
        if (calibre.isEmpty())
            QSKIP("calibre's ebook-convert is not installed");
        settings().fb2lrf.clear(); // calibre stands in
        settings().fb2lrf_usetmp = true;
        QTemporaryDir tmp;
        settings().fb2lrf_tmp_dir = tmp.path();
        const QString source = QStringLiteral(SHELFWISE_TEST_DATA "/books/calibre_ru.fb2");
        RecordingLogSink sink;
        QVERIFY2(convertFb2ToLrf(source, m_dest, sink), qPrintable(sink.screen));
        BookInfo info;
        BookInfoCache cache;
        // Reads the LRF back with the program's own reader; the Cyrillic title and author must
        // survive the whole way.
        QVERIFY(getBookInfo(info, cache, m_dest, Lrf));
        QCOMPARE(info.title, QStringLiteral("Каштанка"));
        QCOMPARE(info.author, QStringLiteral("Антон Чехов"));
    }
};

// The log window test builds a real widget, so this needs the main function with a full
// application object.
QTEST_MAIN(TestFb2Lrf)
#include "tst_fb2lrf.moc"
