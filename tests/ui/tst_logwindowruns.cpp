// The log window under the engines that write into it: whatever it keeps
// aside and shows later, the report it ends with is the one the engine wrote,
// the end of it is in view, and Cancel still gets through.

#include "readertree.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "convert/tooloutput.h"
#include "core/settings.h"
#include "fileops/transfer.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/media.h"
#include "ui/logwidget.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

enum class Kind { Text, Html, ReplaceLine };

// What the window showed before it kept lines aside: each call inserted at
// once, on its own.
void insertAtOnce(QPlainTextEdit &view, Kind kind, const QString &text)
{
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    switch (kind) {
    case Kind::Text:
        cursor.insertText(text);
        break;
    case Kind::Html:
        cursor.insertHtml(text);
        break;
    case Kind::ReplaceLine: {
        const QTextBlock block = cursor.block();
        const int lineStart = int(block.text().lastIndexOf(QChar::LineSeparator)) + 1;
        cursor.setPosition(block.position() + lineStart, QTextCursor::KeepAnchor);
        cursor.insertText(text);
        break;
    }
    }
}

// Hands every call of a run to the window, to a recording of the engine's
// text and to a view filled one call at a time. Every `lookEvery` calls it
// looks at the window's view, which brings it up to date there: the runs
// are cut into showings at many different places.
class TeeSink : public LogSink
{
public:
    TeeSink(LogWidget &window, int lookEvery)
        : m_window(window)
        , m_lookEvery(lookEvery)
    {
    }

    RecordingLogSink engine;
    QPlainTextEdit reference;

    void appendHtml(const QString &f) override
    {
        m_window.appendHtml(f);
        engine.appendHtml(f);
        insertAtOnce(reference, Kind::Html, f);
        step();
    }
    void appendText(const QString &t) override
    {
        m_window.appendText(t);
        engine.appendText(t);
        insertAtOnce(reference, Kind::Text, t);
        step();
    }
    void report(const QString &h, const QString &t) override
    {
        m_window.report(h, t);
        engine.report(h, t);
        if (settings().html_report)
            insertAtOnce(reference, Kind::Html, h);
        else
            insertAtOnce(reference, Kind::Text, t);
        step();
    }
    void replaceCurrentLine(const QString &t) override
    {
        m_window.replaceCurrentLine(t);
        engine.replaceCurrentLine(t);
        insertAtOnce(reference, Kind::ReplaceLine, t);
        step();
    }
    void pump() override
    {
        m_window.pump();
        engine.pump();
    }
    bool isCancelled() const override { return m_window.isCancelled(); }
    void finish(bool) override { m_window.finish(false); }
    void progress(const LogProgress &p) override { m_window.progress(p); }

private:
    void step()
    {
        if (m_lookEvery > 0 && ++m_calls % m_lookEvery == 0)
            m_window.textView();
    }

    LogWidget &m_window;
    int m_lookEvery;
    int m_calls = 0;
};

// The text as the view shows it, each run of characters with its look
// (weight, slant, colour, heading size). A paragraph break and a line break
// inside one paragraph show alike, so both read as a line feed.
QString shownText(const QTextDocument *doc)
{
    QString out;
    QString lastLook;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin())
            out += QLatin1Char('\n');
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            const QString look = QStringLiteral("{%1 %2 %3 %4}")
                                     .arg(c.fontWeight())
                                     .arg(c.fontItalic())
                                     .arg(c.foreground().color().name())
                                     .arg(c.intProperty(QTextFormat::FontSizeAdjustment));
            for (QChar ch : f.text()) {
                if (ch == QChar::LineSeparator) {
                    out += QLatin1Char('\n');
                    continue;
                }
                if (look != lastLook)
                    out += look;
                lastLook = look;
                out += ch;
            }
        }
    }
    return out;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A converter run as the copy run shows it: the file's opening, then the
// tool's output arriving in pieces, carriage returns rewriting its line.
void converterRun(LogSink &log)
{
    log.report(QStringLiteral("File: <b><font color=#00c0c0>/books/a.fb2</font></b> ... "),
        QStringLiteral("File: /books/a.fb2 ..."));
    log.pump();
    ToolOutput out(log, true, false);
    for (const char *piece : {"Reading\n", "page 1", "\rpage 2\rpage", " 3\r", "page 4\r\n", "Done\n",
             "Writing 10%", "\rWriting 50%\r", "Writing 100%"}) {
        out.add(QByteArray(piece));
    }
    out.finish();
    log.report(QStringLiteral("<b><font color=#00ff00>OK</font></b><br>"), QStringLiteral("OK\n"));
    log.pump();
}

// Fragments that would read differently run together: an unclosed tag,
// blanks at the edges, a line rewritten after HTML.
void fragmentRun(LogSink &log)
{
    log.appendHtml(QStringLiteral("<h3>Heading</h3><br>"));
    log.appendHtml(QStringLiteral("<b>bold but unclosed"));
    log.appendText(QStringLiteral(" plain after it"));
    log.appendHtml(QStringLiteral("<font color=#ff0000><i>red, unclosed"));
    log.appendHtml(QStringLiteral(" neither red nor slanted"));
    log.appendHtml(QStringLiteral(" <i>edge</i> "));
    log.appendHtml(QStringLiteral("&nbsp;&nbsp;"));
    log.appendHtml(QStringLiteral("<br>"));
    log.appendText(QStringLiteral("counter 1"));
    log.replaceCurrentLine(QStringLiteral("counter 2"));
    log.appendHtml(QStringLiteral("<font color=#ff0000>red</font>"));
    log.replaceCurrentLine(QStringLiteral("counter 3"));
    log.appendText(QStringLiteral("\nnext\r\nline"));
    log.replaceCurrentLine(QStringLiteral("last"));
    log.pump();
}

} // namespace

class TestLogWindowRuns : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        settings().resetSettingsToDefaults();
    }

    void windowEndsWithTheEnginesReport_data();
    void windowEndsWithTheEnginesReport();
    void linesShowOnceTheEngineReturns();
    void longReportEndsInView_data();
    void longReportEndsInView();
    void cancelGetsThroughAPumpingRun();
};

void TestLogWindowRuns::windowEndsWithTheEnginesReport_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<bool>("html");
    QTest::addColumn<int>("lookEvery");
    for (const char *run : {"copy", "update", "converter", "fragments"}) {
        for (bool html : {false, true}) {
            // The update writes its own mix whatever the setting says.
            if (QByteArray(run) == "update" && html)
                continue;
            for (int look : {0, 1, 2, 3, 7}) {
                QTest::addRow("%s, %s, looked at every %d", run, html ? "HTML" : "plain", look)
                    << QString::fromLatin1(run) << html << look;
            }
        }
    }
}

void TestLogWindowRuns::windowEndsWithTheEnginesReport()
{
    QFETCH(QString, run);
    QFETCH(bool, html);
    QFETCH(int, lookEvery);
    settings().html_report = html;
    settings().conf_overwrite = false;

    QTemporaryDir tmp;
    LogWidget window;
    window.show();
    TeeSink tee(window, lookEvery);

    if (run == QLatin1String("copy")) {
        // A tree with a blank in a name, a nested directory and an existing
        // target: directory lines, padded file lines, overwrites.
        const QString from = tmp.filePath(QStringLiteral("from"));
        const QString to = tmp.filePath(QStringLiteral("to"));
        writeFile(from + QStringLiteral("/shelf/a book.fb2"), "a");
        writeFile(from + QStringLiteral("/shelf/b.txt"), "bb");
        writeFile(from + QStringLiteral("/shelf/inner/longer name.epub"), "ccc");
        writeFile(from + QStringLiteral("/loose.lrf"), "d");
        writeFile(to + QStringLiteral("/loose.lrf"), "old");
        ScriptedPrompt prompt;
        RememberedAnswers answers;
        QVERIFY(Transfer(prompt, tee, answers, {})
                    .run(from, {QStringLiteral("shelf"), QStringLiteral("loose.lrf")}, to, {}));
    } else if (run == QLatin1String("update")) {
        ReaderTree tree(tmp.path(), false);
        generateReader(tree, 60, 20, 6, 3);
        BookInfoCache cache;
        QList<BookInfo> records;
        Media media(cache, records);
        QString error;
        QVERIFY2(media.loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error), qPrintable(error));
        QVERIFY(updateCollections(media, tee));
    } else if (run == QLatin1String("converter")) {
        converterRun(tee);
    } else {
        fragmentRun(tee);
    }
    tee.finish(false);

    QPlainTextEdit *view = window.textView();
    QVERIFY(!view->toPlainText().isEmpty());
    QCOMPARE(view->toPlainText(), tee.reference.toPlainText());
    QCOMPARE(shownText(view->document()), shownText(tee.reference.document()));
    // A plain report is the engine's text itself, line for line.
    if (!html && run != QLatin1String("update") && run != QLatin1String("fragments"))
        QCOMPARE(view->toPlainText(), tee.engine.screen);
}

void TestLogWindowRuns::linesShowOnceTheEngineReturns()
{
    // The collection update ends without finish(): what it wrote after its
    // last pump, and the last progress, still reach the screen.
    LogWidget window;
    window.show();
    auto *txt = window.findChild<QPlainTextEdit *>(QStringLiteral("txt"));
    QVERIFY(txt);
    window.appendText(QStringLiteral("first\n"));
    window.pump();
    window.appendText(QStringLiteral("last\n"));
    LogProgress p;
    p.bytesDone = 30;
    p.bytesTotal = 60;
    window.progress(p);
    QTRY_COMPARE(txt->toPlainText(), QStringLiteral("first\nlast\n"));
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QVERIFY(bar);
    QCOMPARE(bar->value(), 500);
}

void TestLogWindowRuns::longReportEndsInView_data()
{
    QTest::addColumn<bool>("html");
    QTest::newRow("plain lines") << false;
    // HTML lines end in <br>: one paragraph of thousands of lines.
    QTest::newRow("HTML lines") << true;
}

void TestLogWindowRuns::longReportEndsInView()
{
    QFETCH(bool, html);
    settings().html_report = html;
    LogWidget window;
    window.show();
    const int lines = 3000;
    for (int i = 0; i < lines; ++i) {
        window.report(QStringLiteral("<b>line</b> %1<br>").arg(i), QStringLiteral("line %1\n").arg(i));
        window.pump();
    }
    window.appendText(QStringLiteral("the end"));
    window.finish(false);

    QPlainTextEdit *view = window.textView();
    const QString text = view->toPlainText();
    QCOMPARE(text.count(QStringLiteral("line ")), lines);
    QVERIFY(text.endsWith(QStringLiteral("line 2999\nthe end")));
    // Laid out bit by bit: the view follows the end until it is complete.
    QScrollBar *bar = view->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    QVERIFY(view->viewport()->rect().contains(view->cursorRect(end)));
}

void TestLogWindowRuns::cancelGetsThroughAPumpingRun()
{
    // A Cancel press that arrives while the run is going, not before its
    // first pump, is seen by a later pump: the events wait a moment, no more.
    LogWidget window;
    window.show();
    QDeadlineTimer giveUp(10000);
    int steps = 0;
    while (!window.isCancelled() && !giveUp.hasExpired()) {
        window.appendText(QStringLiteral("step %1\n").arg(steps));
        window.pump();
        if (++steps == 1)
            QTimer::singleShot(0, &window, [&window] { QTest::mouseClick(window.cancelButton(), Qt::LeftButton); });
    }
    QVERIFY(window.isCancelled());
    // Cancel only asks: the window stays, with everything written shown.
    QVERIFY(window.isVisible());
    QVERIFY(window.textView()->toPlainText().endsWith(QStringLiteral("step %1\n").arg(steps - 1)));
}

QTEST_MAIN(TestLogWindowRuns)
#include "tst_logwindowruns.moc"
