// F3 and the outside viewer: which program opens which book, what an
// abnormal end reports, and the box for a viewer that is not there.

#include "scriptedprompt.h"

#include "convert/viewer.h"
#include "core/settings.h"
#include "panels/fpanel.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Puts the shell line in front of the body and makes the file executable, returning false if
// either opening or changing permissions fails. f3PicksTheViewer() also uses it with an empty body
// to create a plain book file.
bool writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/sh\n" + body);
    // close() flushes the buffered text, so the script is complete in the file before anything can
    // run it.
    f.close();
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A file that cannot be opened reads as an empty string, which lets a test poll for a file that a
// viewer has yet to create.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Collects what a Viewer reports; titles[i] and texts[i] belong to the same report. function()
// captures this object's address, so the object must outlive every viewer that was given the
// function.
struct Reported
{
    QStringList titles, texts;
    Viewer::Report function()
    {
        return [this](const QString &title, const QString &text) {
            titles << title;
            texts << text;
        };
    }
};

} // namespace

// The tests change state of the whole process, the settings and PATH. initTestCase() saves PATH
// once, and init() restores both before each test and row.
class TestViewer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;

    // Returns an empty path if the script could not be written, so the test that uses it fails on
    // its report instead of running something else.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        return writeScript(path, body) ? path : QString();
    }

    // Runs a viewer to its end; true when it deleted itself.
    static bool runToEnd(Viewer *viewer)
    {
        // A Viewer deletes itself when it is done, and the QPointer notices. After a true result
        // the caller's pointer dangles and may not be used; after 20 seconds the wait gives up
        // with false.
        QPointer<Viewer> guard(viewer);
        return QTest::qWaitFor([&] { return guard.isNull(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldPath = qgetenv("PATH");
    }

    void init()
    {
        settings() = Settings();
        qputenv("PATH", m_oldPath);
    }

    void abnormalEndsAreReported_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // empty: nothing reported
        QTest::newRow("quiet success") << QByteArray("exit 0\n") << QString();
        QTest::newRow("chatty success") << QByteArray("echo loading\nexit 0\n") << QString();
        // The message names the viewer and the book, and ends with the last
        // lines the viewer printed, where it says why.
        QTest::newRow("exit code with output")
            << QByteArray("printf abc\nexit 1\n")
            << QStringLiteral("could not show /books/a.fb2: it ended with exit code 1.\n\nIts last lines of output:\nabc");
        QTest::newRow("exit code, nothing printed")
            << QByteArray("exit 3\n") << QStringLiteral("could not show /books/a.fb2: it ended with exit code 3.");
        // $$ is the process id of the shell itself, so the script dies from a signal instead of
        // ending with an exit code.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$\n") << QStringLiteral("crashed while showing /books/a.fb2.");
        QTest::newRow("stderr is part of the output")
            << QByteArray("echo oops >&2\nexit 4\n")
            << QStringLiteral("exit code 4.\n\nIts last lines of output:\noops");
        QTest::newRow("only the last lines")
            << QByteArray("for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo line $i; done\n"
                          "echo 'Refusing to run as root' >&2\nexit 1\n")
            << QStringLiteral("Its last lines of output:\nline 6\nline 7\nline 8\nline 9\nline 10\nline 11\n"
                              "line 12\nRefusing to run as root");
    }

    void abnormalEndsAreReported()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The row's name becomes part of the file name, so rows do not overwrite each other's
        // scripts, and paths with spaces and commas are tried as well.
        const QString program = script(QStringLiteral("viewer-%1").arg(QTest::currentDataTag()), body);
        QObject context;
        Reported reported;
        QVERIFY(runToEnd(new Viewer(program, QStringLiteral("/books/a.fb2"), &context, reported.function())));
        // An empty expected message means that the viewer must end without any report, even if it
        // printed something.
        if (message.isEmpty()) {
            QCOMPARE(reported.texts, QStringList());
            return;
        }
        QCOMPARE(reported.titles, QStringList {QStringLiteral("Viewer status")});
        // The start and the end of the message are checked separately, because the path in between
        // depends on the temporary directory and some rows expect only the tail of the sentence.
        QVERIFY2(reported.texts.value(0).startsWith(QStringLiteral("The viewer %1 ").arg(program)),
            qPrintable(reported.texts.value(0)));
        QVERIFY2(reported.texts.value(0).endsWith(message), qPrintable(reported.texts.value(0)));
    }

    void aViewerThatCannotStartSaysSo()
    {
        QObject context;
        Reported reported;
        const QString missing = m_dir.filePath(QStringLiteral("no-such-viewer"));
        QVERIFY(runToEnd(new Viewer(missing, QStringLiteral("/books/a.fb2"), &context, reported.function())));
        // One failed start must give exactly one report, and the viewer must still delete itself
        // although its process never ran.
        QCOMPARE(reported.texts.size(), 1);
        QVERIFY2(reported.texts[0].contains(missing), qPrintable(reported.texts[0]));
    }

    void aViewerOutlivesItsPanel()
    {
        Reported reported;
        auto *context = new QObject;
        // The script sleeps for 0.3 seconds so that the context is gone before it ends. Its exit
        // code 1 would be reported if the context were still there.
        auto *viewer = new Viewer(script(QStringLiteral("late"), "sleep 0.3\nexit 1\n"),
            QStringLiteral("/a.fb2"), context, reported.function());
        delete context;
        QVERIFY(runToEnd(viewer));
        QCOMPARE(reported.texts, QStringList());
    }

    void outputIsBounded()
    {
        QObject context;
        Reported reported;
        // Prints three million x characters without a line break, so keeping only the last lines
        // does not bound the text; the amount itself must be limited. The viewer also has to keep
        // reading, or the script would block on a full pipe and never end.
        const QString program
            = script(QStringLiteral("flood"), "head -c 3000000 /dev/zero | tr '\\0' x\nexit 1\n");
        QVERIFY(runToEnd(new Viewer(program, QStringLiteral("/a.fb2"), &context, reported.function())));
        QCOMPARE(reported.texts.size(), 1);
        QVERIFY(reported.texts[0].size() < 70 * 1024);
    }

    void f3PicksTheViewer_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("opened"); // which fake viewer ran; empty: none
        QTest::addColumn<QString>("setting"); // "path": full paths; "none": lrf_viewer empty;
                                              // "name": fb2_viewer without its directory
        QTest::newRow("FB2") << QStringLiteral("book.fb2") << QStringLiteral("fb2") << QStringLiteral("path");
        QTest::newRow("zipped FB2, by fb2_pattern")
            << QStringLiteral("book.fb2.zip") << QStringLiteral("fb2") << QStringLiteral("path");
        QTest::newRow("LRF") << QStringLiteral("book.lrf") << QStringLiteral("lrf") << QStringLiteral("path");
        QTest::newRow("EPUB: calibre's viewer from the PATH")
            << QStringLiteral("book.epub") << QStringLiteral("ebook-viewer") << QStringLiteral("path");
        QTest::newRow("LRF without a setting: calibre's viewer, not its broken lrfviewer")
            << QStringLiteral("book.lrf") << QStringLiteral("ebook-viewer") << QStringLiteral("none");
        QTest::newRow("FB2 viewer named without its directory: found in the PATH")
            << QStringLiteral("book.fb2") << QStringLiteral("fb2") << QStringLiteral("name");
        QTest::newRow("PDF") << QStringLiteral("book.pdf") << QString() << QStringLiteral("path");
        // The directory's name ends in .fb2 like a book's, so it is its kind and not its name that
        // must keep a viewer from starting.
        QTest::newRow("directory") << QStringLiteral("dir.fb2") << QString() << QStringLiteral("path");
        QTest::newRow("parent entry") << QStringLiteral("..") << QString() << QStringLiteral("path");
    }

    void f3PicksTheViewer()
    {
        QFETCH(QString, file);
        QFETCH(QString, opened);
        QFETCH(QString, setting);
        QTemporaryDir books;
        QVERIFY(books.isValid());
        // Creates sub and the directory inside it. The panel is opened in sub, so it has a parent
        // entry to select, and the log of opened books can lie outside the listing.
        QVERIFY(QDir(books.path()).mkpath(QStringLiteral("sub/dir.fb2")));
        const QString dir = books.filePath(QStringLiteral("sub"));
        if (file != QLatin1String("dir.fb2") && file != QLatin1String(".."))
            QVERIFY(writeScript(dir + QLatin1Char('/') + file, "")); // any content will do
        const QString log = books.filePath(QStringLiteral("opened"));
        const QByteArray record = "printf '%s %s' \"${0##*/}\" \"$1\" > '" + log.toUtf8() + "'\n";
        QTemporaryDir bin;
        QVERIFY(writeScript(bin.filePath(QStringLiteral("fb2")), record));
        QVERIFY(writeScript(bin.filePath(QStringLiteral("lrf")), record));
        QVERIFY(writeScript(bin.filePath(QStringLiteral("ebook-viewer")), record));
        settings().fb2_viewer
            = setting == QLatin1String("name") ? QStringLiteral("fb2") : bin.filePath(QStringLiteral("fb2"));
        // A decoy that can be found in the PATH: with no LRF viewer set, ebook-viewer must be
        // chosen although lrfviewer is there.
        QVERIFY(writeScript(bin.filePath(QStringLiteral("lrfviewer")), record));
        settings().lrf_viewer
            = setting == QLatin1String("none") ? QString() : bin.filePath(QStringLiteral("lrf"));
        // Replaces PATH instead of adding to it, so a viewer installed on the machine cannot be
        // picked in place of the fakes.
        qputenv("PATH", QFile::encodeName(bin.path()));

        ScriptedPrompt prompt;
        FPanel panel;
        panel.setPrompt(&prompt);
        panel.wire(PanelControls());
        QVERIFY(panel.cd(dir, true));
        const auto items = panel.findItems(file, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        panel.setCurrentItem(items[0]);
        panel.viewCurrentFile();
        if (opened.isEmpty()) {
            QTest::qWait(300); // a viewer, had one started, would have written by now
            QVERIFY(!QFile::exists(log));
        } else {
            // The viewer is a separate process, so its record is polled until complete; until then
            // it may be absent or half written.
            QTRY_COMPARE_WITH_TIMEOUT(
                readAll(log), opened + QLatin1Char(' ') + dir + QLatin1Char('/') + file, 20000);
        }
        // Holds for every row: an entry that no viewer opens is passed over without a message box.
        QCOMPARE(prompt.boxes.size(), 0);
    }

    void f3NamesAMissingViewer()
    {
        QTemporaryDir books;
        // The temporary QFile creates the empty book when it opens and closes it at the end of the
        // statement.
        QVERIFY(QFile(books.filePath(QStringLiteral("a.lrf"))).open(QIODevice::WriteOnly));
        QVERIFY(QFile(books.filePath(QStringLiteral("b.epub"))).open(QIODevice::WriteOnly));
        // The space and the angle brackets are deliberate. The box must show the path with < and >
        // escaped, as checked below, or they would be taken for a tag.
        settings().lrf_viewer = QStringLiteral("/opt/my viewer/lrf<view>");
        // No program can be found here, so the EPUB has no fallback viewer and must lead to a
        // message that names no program.
        qputenv("PATH", "/nonexistent");

        ScriptedPrompt prompt;
        FPanel panel;
        panel.setPrompt(&prompt);
        panel.wire(PanelControls());
        QVERIFY(panel.cd(books.path(), true));
        panel.setCurrentItem(panel.findItems(QStringLiteral("a.lrf"), Qt::MatchExactly).value(0));
        panel.viewCurrentFile();
        panel.setCurrentItem(panel.findItems(QStringLiteral("b.epub"), Qt::MatchExactly).value(0));
        panel.viewCurrentFile();
        QCOMPARE(prompt.titles(),
            (QStringList {QStringLiteral("Viewer status"), QStringLiteral("Viewer status")}));
        QVERIFY2(prompt.boxes[0].text.contains(QStringLiteral("/opt/my viewer/lrf&lt;view&gt;")),
            qPrintable(prompt.boxes[0].text));
        QCOMPARE(
            prompt.boxes[1].text, QStringLiteral("No viewer for EPUB books is installed or configured."));
    }
};

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
