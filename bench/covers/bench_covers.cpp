// Moving the cursor down a folder of books with covers:
//   bench_covers [BOOKS] [STEP_MS]     (defaults 1000 and 30, a key repeat)
//   bench_covers BOOKS STEP_MS hanging-pdf
//                                      the same walk over small PDFs whose probe
//                                      never answers: the interface thread's
//                                      longest stall (goal <= 100 ms)
// Writes BOOKS FB2 books, each with a 600 x 800 JPEG cover, then steps the
// information frame through them as a held Down key would: one request every
// STEP_MS milliseconds, events processed in between. Prints the interface
// thread's time per step (median, 99th percentile, worst), how many covers
// were shown on the way, and the same walk with each cover read and decoded
// on the interface thread, for comparison.

#include "books/bookinfo.h"
#include "books/pdfprobeclient.h"
#include "smallpdf.h"
#include "ui/covers.h"
#include "ui/info.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

double percentile(QList<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(qMin<qsizetype>(v.size() - 1, qsizetype(v.size() * p)));
}

QByteArray book(int i, const QByteArray &cover)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook "
           "xmlns:l=\"http://www.w3.org/1999/xlink\">"
           "<description><title-info><author><last-name>Author "
        + QByteArray::number(i) + "</last-name></author><book-title>Book " + QByteArray::number(i)
        + "</book-title><coverpage><image l:href=\"#c.jpg\"/></coverpage></title-info></description>"
          "<body><section><p>"
        + QByteArray(20000, 'x') + "</p></section></body><binary id=\"c.jpg\" content-type=\"image/jpeg\">"
        + cover.toBase64() + "</binary></FictionBook>\n";
}

void report(const char *what, const QList<double> &steps, int shown)
{
    std::printf("%-34s median %.3f ms  p99 %.3f ms  worst %.3f ms  covers shown %d\n", what,
        percentile(steps, 0.5), percentile(steps, 0.99), percentile(steps, 1.0), shown);
}

// The cursor over PDFs whose probe hangs on every file: each step's request,
// and each pass of the event loop in between, is timed.
int hangingPdfWalk(QApplication &app, int books, int stepMs)
{
    QTemporaryDir dir;
    const QString probe = dir.filePath(QStringLiteral("hanging-probe"));
    QFile script(probe);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexec sleep 600\n") < 0)
        return 1;
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("SHELFWISE_PDFPROBE", probe.toLocal8Bit());
    QStringList names;
    for (int i = 0; i < books; ++i) {
        names << QStringLiteral("book%1.pdf").arg(i, 5, 10, QLatin1Char('0'));
        QFile f(dir.filePath(names.last()));
        if (!f.open(QIODevice::WriteOnly) || f.write(smallPdf("Title " + QByteArray::number(i), "Author")) < 0)
            return 1;
    }
    std::printf("%d PDFs, a probe that never answers, one step every %d ms\n", books, stepMs);
    Info info;
    static_cast<QWidget &>(info).show();
    BookInfoCache cache;
    CoverCache covers;
    QList<double> steps, passes;
    QElapsedTimer clock, pass;
    for (const QString &name : names) {
        clock.start();
        info.infoReq(&cache, &covers, dir.path(), name);
        steps << clock.nsecsElapsed() / 1e6;
        while (clock.elapsed() < stepMs) {
            pass.start();
            app.processEvents(QEventLoop::AllEvents, 5);
            passes << pass.nsecsElapsed() / 1e6;
        }
    }
    report("requests, probe hanging:", steps, 0);
    report("event loop passes, probe hanging:", passes, 0);
    std::printf("%-34s %.3f ms (goal <= 100 ms)\n", "longest stall:",
        qMax(percentile(steps, 1.0), percentile(passes, 1.0)));
    // As quitting the window does: whoever waits on the probe is let go.
    PdfProbeClient::instance().stop();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int books = argc > 1 ? atoi(argv[1]) : 1000;
    const int stepMs = argc > 2 ? atoi(argv[2]) : 30;
    if (argc > 3 && qstrcmp(argv[3], "hanging-pdf") == 0)
        return hangingPdfWalk(app, books, stepMs);
    QTemporaryDir dir;
    QImage image(600, 800, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QByteArray cover;
    QBuffer buffer(&cover);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    QStringList names;
    for (int i = 0; i < books; ++i) {
        names << QStringLiteral("book%1.fb2").arg(i, 5, 10, QLatin1Char('0'));
        QFile f(dir.filePath(names.last()));
        if (!f.open(QIODevice::WriteOnly) || f.write(book(i, cover)) < 0)
            return 1;
    }
    std::printf("%d books of %lld bytes, cover %lld bytes, one step every %d ms\n", books,
        qlonglong(book(0, cover).size()), qlonglong(cover.size()), stepMs);

    Info info;
    static_cast<QWidget &>(info).show(); // Info has a show() of its own for rows
    int shown = 0;
    QObject::connect(&info, &Info::coverShown, [&] { ++shown; });
    for (int pass = 0; pass < 2; ++pass) {
        BookInfoCache cache; // the metadata read anew on each pass, as in a new folder
        CoverCache covers;
        if (pass == 1) {
            // Second pass over a warm cache (16 MB holds them all at this size).
            for (const QString &name : names) {
                const int before = shown;
                info.infoReq(&cache, &covers, dir.path(), name);
                while (shown == before)
                    app.processEvents(QEventLoop::AllEvents, 50);
            }
        }
        QList<double> steps;
        shown = 0;
        QElapsedTimer clock;
        for (const QString &name : names) {
            clock.start();
            info.infoReq(&cache, &covers, dir.path(), name);
            steps << clock.nsecsElapsed() / 1e6;
            while (clock.elapsed() < stepMs)
                app.processEvents(QEventLoop::AllEvents, stepMs);
        }
        report(
            pass == 0 ? "covers on a worker, cold cache:" : "covers on a worker, warm cache:", steps, shown);
        std::printf("%-34s %lld KB\n", "cache holds:", covers.totalBytes() / 1024);
    }

    QList<double> inline_;
    BookInfoCache cache;
    QElapsedTimer clock;
    for (const QString &name : names) {
        clock.start();
        info.infoReq(&cache, dir.path(), name);
        loadCover(dir.filePath(name), Fb2, Info::coverBox());
        inline_ << clock.nsecsElapsed() / 1e6;
    }
    report("same, decoded on the UI thread:", inline_, books);
    return 0;
}
