// The report window against no window at all: each job is run by the engine
// into a sink that drops every line, and the same job into a shown log
// window (offscreen platform unless QT_QPA_PLATFORM says otherwise), from
// the start of the job to the finished report. Rounds alternate which side
// goes first; the median and the best of each side are printed with the
// window's median over the engine's.
//
// bench_window [--rounds N] [--html] [--lines N] [JOB...]
//   jobs: update-new update-known f5 f9 lines (default: all)
//   --html   the copy runs write their HTML report lines
//   --lines  the size of the "lines" job: a report of N plain lines

#include "readertree.h"

#include "benchprompt.h"
#include "convert/fb2epub.h"
#include "core/logsink.h"
#include "core/settings.h"
#include "fileops/transfer.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/media.h"
#include "ui/logwidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using NullLog = NullLogSink;

// A job run into `log`; returns false when it failed.
using Job = std::function<bool(LogSink &log)>;

// The window as the panel opens it, the job, then the finished report with
// its last lines shown and painted.
double timeWindow(const Job &job, int *lines = nullptr)
{
    QElapsedTimer t;
    t.start();
    auto *log = new LogWidget;
    log->show();
    if (!job(*log))
        std::fprintf(stderr, "window run failed\n");
    log->finish(false);
    auto *view = log->textView();
    QCoreApplication::processEvents();
    const double s = t.nsecsElapsed() / 1e9;
    if (lines)
        *lines = int(view->toPlainText().count(QLatin1Char('\n'))) + 1;
    delete log;
    QCoreApplication::processEvents();
    return s;
}

double timeEngine(const Job &job)
{
    NullLog log;
    QElapsedTimer t;
    t.start();
    if (!job(log))
        std::fprintf(stderr, "engine run failed\n");
    return t.nsecsElapsed() / 1e9;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

void compare(const char *name, int rounds, const Job &job, const std::function<void()> &between = {})
{
    QList<double> engine, window;
    int lines = 0;
    for (int r = 0; r < rounds; ++r) {
        const bool engineFirst = r % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            if (between)
                between();
            if ((side == 0) == engineFirst)
                engine << timeEngine(job);
            else
                window << timeWindow(job, &lines);
        }
    }
    const double e = median(engine), w = median(window);
    std::printf(
        "%-14s engine %7.3fs (best %7.3fs)  window %7.3fs (best %7.3fs)  window/engine %5.2f  (%d lines)\n",
        name, e, *std::min_element(engine.begin(), engine.end()), w,
        *std::min_element(window.begin(), window.end()), e > 0 ? w / e : 0.0, lines);
    std::fflush(stdout);
}

// The update runs on a loaded reader, as the action finds it: each run gets
// a fresh load, outside the time.
struct LoadedReader
{
    BookInfoCache cache;
    QList<BookInfo> records;
    std::unique_ptr<Media> media;

    void load(const ReaderTree &tree)
    {
        media.reset();
        cache.clear();
        records.clear();
        media = std::make_unique<Media>(cache, records);
        QString error;
        if (!media->loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error))
            std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
    }
};

void compareUpdate(const char *name, int rounds, const ReaderTree &tree)
{
    LoadedReader reader;
    compare(
        name, rounds, [&reader](LogSink &log) { return updateCollections(*reader.media, log); },
        [&] { reader.load(tree); });
}

// A book of some 40 KB in a few sections: the converter has real work.
QByteArray longBook(int n)
{
    QByteArray body;
    for (int s = 0; s < 8; ++s) {
        body += "<section><title><p>Chapter " + QByteArray::number(s + 1) + "</p></title>";
        for (int p = 0; p < 25; ++p)
            body += "<p>Paragraph " + QByteArray::number(p)
                + " of a generated book, long enough to be wrapped by the reader, with "
                  "<emphasis>some emphasis</emphasis> and <strong>strong words</strong> in it.</p>";
        body += "</section>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook><description><title-info><author>"
           "<first-name>Ivan</first-name><last-name>Petrov</last-name></author><book-title>Book "
        + QByteArray::number(n) + "</book-title><lang>en</lang></title-info></description><body>" + body
        + "</body></FictionBook>\n";
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window stores its place: never in the user's own settings.
    QStandardPaths::setTestModeEnabled(true);

    int rounds = 3, reportLines = 100000;
    bool html = false;
    QStringList jobs;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--lines") && i + 1 < args.size())
            reportLines = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--html"))
            html = true;
        else
            jobs << args.at(i);
    }
    if (jobs.isEmpty())
        jobs = QStringList {QStringLiteral("update-new"), QStringLiteral("update-known"),
            QStringLiteral("f5"), QStringLiteral("f9"), QStringLiteral("lines")};
    settings().conf_overwrite = false;
    settings().html_report = html;
    std::printf("%d rounds, %s reports, platform %s\n", rounds, html ? "HTML" : "plain",
        qPrintable(QGuiApplication::platformName()));

    QTemporaryDir tmp;
    BenchPrompt prompt;

    if (jobs.contains(QLatin1String("update-new"))) {
        ReaderTree tree(tmp.filePath(QStringLiteral("new")), false);
        generateReader(tree, 10000, 10000);
        compareUpdate("update new", rounds, tree);
    }
    if (jobs.contains(QLatin1String("update-known"))) {
        ReaderTree tree(tmp.filePath(QStringLiteral("known")), false);
        generateReader(tree, 10000, 0);
        compareUpdate("update known", rounds, tree);
    }

    const auto transferJob = [&](const QString &from, const QString &name, const QString &to, bool convert) {
        return [&prompt, from, name, to, convert](LogSink &log) {
            RememberedAnswers answers;
            Transfer::Options o;
            o.convert = convert;
            if (convert)
                o.converter = convertFb2ToEpub;
            return Transfer(prompt, log, answers, o).run(from, {name}, to, {});
        };
    };
    const QString to = tmp.filePath(QStringLiteral("to"));
    const auto clearTarget = [to] {
        QDir(to).removeRecursively();
        QDir().mkpath(to);
    };

    if (jobs.contains(QLatin1String("f5"))) {
        const QString from = tmp.filePath(QStringLiteral("f5"));
        QDir().mkpath(from + QStringLiteral("/small"));
        const QByteArray data(1024, 'x');
        for (int i = 0; i < 10000; ++i)
            writeFile(from + QStringLiteral("/small/file%1.txt").arg(i, 5, 10, QLatin1Char('0')), data);
        compare("F5 10000 files", rounds, transferJob(from, QStringLiteral("small"), to, false), clearTarget);
    }
    if (jobs.contains(QLatin1String("f9"))) {
        const QString from = tmp.filePath(QStringLiteral("f9"));
        QDir().mkpath(from + QStringLiteral("/books"));
        for (int i = 0; i < 200; ++i)
            writeFile(
                from + QStringLiteral("/books/book%1.fb2").arg(i, 3, 10, QLatin1Char('0')), longBook(i));
        compare("F9 200 books", rounds, transferJob(from, QStringLiteral("books"), to, true), clearTarget);
    }
    if (jobs.contains(QLatin1String("lines"))) {
        // A long report on its own: what the window costs per line, and
        // whether it is still at ease with all of them.
        const int n = reportLines;
        compare("report lines", rounds, [n, html](LogSink &log) {
            for (int i = 0; i < n; ++i) {
                if (html)
                    log.appendHtml(
                        QStringLiteral("File: <b><font color=#00c0c0>/books/line%1.fb2</font></b> ... "
                                       "<b><font color=#00ff00>OK</font></b><br>")
                            .arg(i));
                else
                    log.appendText(QStringLiteral("File: /books/line%1.fb2 ... OK\n").arg(i));
                log.pump();
            }
            return true;
        });
    }
    return 0;
}
