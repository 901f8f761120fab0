// Times the collection update on generated readers of 1,000, 10,000 and
// 50,000 books in nested directories, 10% of them new (small FB2 files to
// read), the rest known to the database along with last update's collections.
//
// bench_collections [SIZES...]   e.g. bench_collections 1000 10000 50000

#include "readertree.h"

#include "core/logsink.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/media.h"
#include "readerdb/xmltext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Counts what the update reports, as a log window would receive it.
class CountingSink : public LogSink
{
public:
    qint64 lines = 0, pumps = 0;
    void appendHtml(const QString &) override { ++lines; }
    void appendText(const QString &) override { ++lines; }
    void report(const QString &, const QString &) override { ++lines; }
    void pump() override { ++pumps; }
    bool isCancelled() const override { return false; }
    void finish(bool) override { }
};

struct Figures
{
    double generate = 0, load = 0, update = 0, serialize = 0;
    qint64 newBooks = 0, collections = 0;
};

Figures run(int books, bool sdCard)
{
    Figures f;
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), sdCard);
    QElapsedTimer t;
    t.start();
    generateReader(tree, books, books / 10);
    f.generate = t.nsecsElapsed() / 1e9;

    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    t.restart();
    const bool loaded = sdCard
        ? media.loadCacheXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error)
        : media.loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error);
    f.load = t.nsecsElapsed() / 1e9;
    if (!loaded) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
        return f;
    }

    CountingSink sink;
    t.restart();
    if (!updateCollections(media, sink))
        std::fprintf(stderr, "update stopped\n");
    f.update = t.nsecsElapsed() / 1e9;

    t.restart();
    const QByteArray bytes = XmlText::toBytes(media.doc());
    f.serialize = t.nsecsElapsed() / 1e9;
    Q_UNUSED(bytes);
    for (const BookInfo &b : qAsConst(cache))
        f.newBooks += (b.fromFile && !b.inDatabase) ? 1 : 0;
    f.collections = media.collections().size();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000};

    for (bool sdCard : {false, true}) {
        std::printf("%s\n", sdCard ? "cache.xml (SD card)" : "media.xml (internal memory)");
        std::printf("%8s %10s %8s %8s %10s %8s %12s\n", "books", "generate", "load", "update", "serialize",
            "new", "collections");
        double tenK = 0;
        for (int n : sizes) {
            const Figures f = run(n, sdCard);
            std::printf("%8d %9.3fs %7.3fs %7.3fs %9.3fs %8lld %12lld\n", n, f.generate, f.load, f.update,
                f.serialize, f.newBooks, f.collections);
            if (n == 10000)
                tenK = f.update;
            if (n == 50000 && tenK > 0)
                std::printf("         50k / 10k update time: %.2f (goal <= 6)\n", f.update / tenK);
            std::fflush(stdout);
        }
    }
    return 0;
}
