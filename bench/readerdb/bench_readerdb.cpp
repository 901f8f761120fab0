// Loading a generated media.xml of 5,000 and 50,000 books into Media and the
// panel's cache. Goal: 50,000 books under 1 s, and the 50,000 time at most
// 12 times the 5,000 time. Usage: bench_readerdb [BOOKS...]

#include "readerdb/media.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// A reader database as the reader writes it: books in a few directories,
// one collection per directory listing its books.
QByteArray generate(int books)
{
    QByteArray out;
    // About 330 bytes per book is an estimate that spares repeated reallocation, not a limit. The
    // cast comes first so that the product is not computed in int.
    out.reserve(qsizetype(books) * 330);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xdbLite xmlns=\"http://xscool.net/xdb/1\" xmlns:cache=\"http://www.kinoma.com/FskCache/1\" "
           "nextID=\"";
    // nextID must lie above every id handed out below. With 5,000 books, the books use 2 to 5001
    // and the playlists 5002 to 5051, while nextID is 10100.
    out += QByteArray::number(books * 2 + 100)
        + "\">\n  <indexes/>\n  <records>\n"
          "    <cache:library id=\"0\" title=\"Library\"/>\n    <cache:watchSpecial id=\"1\"/>\n";
    const int perDir = 100;
    for (int i = 0; i < books; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Ids start at 2 because the library and watchSpecial records hold 0 and 1. The playlist
        // items below repeat the same i + 2 and must change along with it.
        out += "    <cache:text id=\"" + QByteArray::number(i + 2) + "\" path=\"database/media/books/Dir"
            + QByteArray::number(i / perDir) + "/Book " + n + ".fb2\" author=\"Author " + n
            + "\" title=\"Title of book " + n
            + "\" date=\"Sat, 4 Dec 2010 14:03:22 UTC\" mime=\"\" size=\"123456\" page=\""
            + QByteArray::number(i % 700) + "\" sourceid=\"1\" status=\"0\"/>\n";
    }
    // Runs once per started hundred: 250 books give three playlists, the last with 50 items, where
    // std::min stops the inner loop.
    for (int d = 0; d * perDir < books; ++d) {
        out += "    <cache:playlist title=\"Dir" + QByteArray::number(d) + "\" sourceid=\"0\" id=\""
            + QByteArray::number(books + 2 + d) + "\">\n";
        for (int i = d * perDir; i < std::min(books, (d + 1) * perDir); ++i)
            out += "      <cache:item id=\"" + QByteArray::number(i + 2) + "\"/>\n";
        out += "    </cache:playlist>\n";
    }
    out += "  </records>\n</xdbLite>\n";
    return out;
}

// The two minima are kept separately, so they may come from different runs. Both start far above
// any real time.
struct Timing
{
    double wallMs = 1e18;
    double cpuMs = 1e18;
};

// Best of three loads, wall-clock and process CPU time (the CPU figure stays
// meaningful while other jobs share the machine).
Timing timeLoad(const QString &file, int expected)
{
    Timing best;
    for (int run = 0; run < 3; ++run) {
        // Each run begins with an empty cache and list, or later runs would find the books already
        // there. Both are declared before `media` so that they outlive it.
        BookInfoCache cache;
        QList<BookInfo> records;
        Media media(cache, records);
        QString error;
        QElapsedTimer t;
        const std::clock_t c0 = std::clock();
        t.start();
        // The books root is the made-up root "/R" joined with the directory that the generated
        // paths start with.
        const bool ok = media.loadMediaXml(
            QStringLiteral("/R"), QStringLiteral("/R/database/media/books"), file, error);
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpu = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
        // Both containers must hold exactly the generated number of books, so a load that drops or
        // merges records cannot pass as a fast one.
        if (!ok || cache.size() != expected || records.size() != expected) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
            std::exit(2);
        }
        best.wallMs = std::min(best.wallMs, ms);
        best.cpuMs = std::min(best.cpuMs, cpu);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString &a : app.arguments().mid(1))
        sizes.append(a.toInt());
    if (sizes.isEmpty())
        sizes = {5000, 50000};

    QTemporaryDir dir;
    QList<Timing> times;
    for (int books : sizes) {
        const QString file = dir.filePath(QStringLiteral("media-%1.xml").arg(books));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        const QByteArray data = generate(books);
        f.write(data);
        // Closing flushes the buffered data, so the loader finds the complete file.
        f.close();
        const Timing t = timeLoad(file, books);
        times.append(t);
        // Milliseconds times 1000 over books: 150 ms for 50,000 books is 3.0 us each.
        std::printf("load media.xml  %6d books  %5.1f MB  wall %7.1f ms  cpu %7.1f ms  %5.1f us/book (cpu)\n",
            books, data.size() / 1e6, t.wallMs, t.cpuMs, t.cpuMs * 1000.0 / books);
    }
    // Compares the last size with the first, so sizes are best given in ascending order. The goal
    // allows 20% over linear growth: 1.2 * 50000 / 5000 is 12.
    if (times.size() >= 2)
        std::printf("ratio %d/%d books: wall %.2f, cpu %.2f (goal <= %.1f)\n", sizes.last(), sizes.first(),
            times.last().wallMs / times.first().wallMs, times.last().cpuMs / times.first().cpuMs,
            1.2 * sizes.last() / sizes.first());
    return 0;
}
