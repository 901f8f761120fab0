// Times the collection update on generated readers of 1,000, 10,000 and
// 50,000 books in nested directories, 10% of them new (small FB2 files to
// read), the rest known to the database along with last update's collections.
//
// bench_collections [--sd | --internal] [--x50] [SIZES...]   e.g. bench_collections 1000 10000 50000
//   --x50: 10% of the known books carry a cacheExt.xml entry and a thumbnail
//   folder, as books the reader has opened; 1% of all were numbered by
//   Enumerate since, so that their entries and folders follow them
//   one kind of storage only with --sd or --internal: each kind's first
//   size then runs in a fresh process, as the other kind's does otherwise
// bench_collections --memory SIZE [--sd]
//   peak memory of load, update and save (with its backup) of one reader,
//   above what the process held before the load (Linux: VmHWM, reset
//   through /proc/self/clear_refs).

#include "peakmemory.h"
#include "readertree.h"

#include "benchprompt.h"
#include "core/logsink.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/media.h"
#include "readerdb/pathkeyedfiles.h"
#include "readerdb/xmlsave.h"
#include "readerdb/xmltext.h"

#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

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

// CPU seconds of this process so far, in user space and in the kernel: the
// update's file system work (a stat and an open per book) is the kernel's.
struct CpuTime
{
    double user = 0, system = 0;
    static CpuTime now()
    {
        CpuTime t;
#ifdef Q_OS_UNIX
        rusage usage {};
        if (getrusage(RUSAGE_SELF, &usage) == 0) {
            t.user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
            t.system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
        }
#endif
        return t;
    }
};

// Returns how many books were renamed.
int addX50Files(const ReaderTree &tree, const QStringList &paths)
{
    const PathKeyedLayout layout = PathKeyedLayout::forStorage(tree.sdCard());
    QByteArray ext = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<cacheExt xmlns=\"http://www.sony.com/xmlns/product/prs/device/1\">\n";
    int known = 0, renamed = 0;
    for (const QString &path : paths) {
        if (!path.endsWith(QLatin1String(".txt")) || known++ % 10 != 0)
            continue;
        ext += "<text path=\"" + path.toHtmlEscaped().toUtf8()
            + "\"><thumbnail width=\"167\" height=\"217\">main_thumbnail.jpg</thumbnail></text>\n";
        tree.writeFile(layout.thumbnails + QLatin1Char('/') + path + QLatin1String("/main_thumbnail.jpg"), "jpeg");
        if (known % 100 == 1) {
            const int slash = int(path.lastIndexOf(QLatin1Char('/')));
            QFile::rename(tree.path(path), tree.path(path.left(slash + 1) + QLatin1String("01-") + path.mid(slash + 1)));
            ++renamed;
        }
    }
    ext += "</cacheExt>\n";
    tree.writeFile(layout.cacheExt, ext);
    return renamed;
}

bool x50Files = false;

struct Figures
{
    double generate = 0, load = 0, update = 0, serialize = 0;
    double updateUser = 0, updateSystem = 0;
    qint64 newBooks = 0, collections = 0;
    int renamed = 0, followers = 0;
};

Figures run(int books, bool sdCard)
{
    Figures f;
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), sdCard);
    QElapsedTimer t;
    t.start();
    const QStringList paths = generateReader(tree, books, books / 10, 20, 5, x50Files);
    if (x50Files)
        f.renamed = addX50Files(tree, paths);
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
    const CpuTime before = CpuTime::now();
    t.restart();
    UpdatePlan plan;
    if (!updateCollections(media, sink, nullptr, {}, &plan))
        std::fprintf(stderr, "update stopped\n");
    f.update = t.nsecsElapsed() / 1e9;
    for (const UpdatePlan::Move &m : plan.moved)
        f.followers += int(m.follow.size());
    const CpuTime after = CpuTime::now();
    f.updateUser = after.user - before.user;
    f.updateSystem = after.system - before.system;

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

int memory(int books, bool sdCard)
{
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), sdCard);
    generateReader(tree, books, books / 10);
    const qint64 fileBytes = QFileInfo(tree.databaseFile()).size();

    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    const qint64 base = PeakMemory::reset();
    const bool loaded = sdCard
        ? media.loadCacheXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error)
        : media.loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error);
    if (!loaded) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 afterLoad = PeakMemory::peakKb();
    CountingSink sink;
    if (!updateCollections(media, sink)) {
        std::fprintf(stderr, "update stopped\n");
        return 1;
    }
    const qint64 afterUpdate = PeakMemory::peakKb();
    BenchPrompt prompt(std::nullopt);
    if (!saveXml(media, prompt)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(prompt.boxes.join(QLatin1Char('\n'))));
        return 1;
    }
    const qint64 afterSave = PeakMemory::peakKb();
    const double mb = 1024.0;
    std::printf("%s, %d books, database %.1f MB before the update\n", sdCard ? "cache.xml" : "media.xml",
        books, fileBytes / 1048576.0);
    std::printf("  peak above the start (%.1f MB resident): load %.1f MB, update %.1f MB, save %.1f MB\n",
        base / mb, (afterLoad - base) / mb, (afterUpdate - base) / mb, (afterSave - base) / mb);
    std::printf("  %.0f bytes per book at the peak, %.1f times the database file\n",
        (afterSave - base) * 1024.0 / books, (afterSave - base) * 1024.0 / double(fileBytes));
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--memory") == 0)
        return memory(QString::fromLocal8Bit(argv[2]).toInt(), argc > 3 && qstrcmp(argv[3], "--sd") == 0);
    QList<int> sizes;
    QList<bool> kinds {false, true};
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--sd") == 0)
            kinds = {true};
        else if (qstrcmp(argv[i], "--internal") == 0)
            kinds = {false};
        else if (qstrcmp(argv[i], "--x50") == 0)
            x50Files = true;
        else
            sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000};

    for (bool sdCard : kinds) {
        std::printf("%s\n", sdCard ? "cache.xml (SD card)" : "media.xml (internal memory)");
        std::printf("%8s %10s %8s %8s %10s %8s %8s %12s\n", "books", "generate", "load", "update",
            "serialize", "whole", "new", "collections");
        double tenKUpdate = 0, tenKWhole = 0, tenKUser = 0, tenKSystem = 0;
        for (int n : sizes) {
            const Figures f = run(n, sdCard);
            const double whole = f.load + f.update + f.serialize;
            std::printf("%8d %9.3fs %7.3fs %7.3fs %9.3fs %7.3fs %8lld %12lld\n", n, f.generate, f.load,
                f.update, f.serialize, whole, f.newBooks, f.collections);
            std::printf("         update CPU: %.3fs user, %.3fs system\n", f.updateUser, f.updateSystem);
            if (x50Files)
                std::printf("         x50 files: %d books renamed, %d entries and folders follow them\n", f.renamed,
                    f.followers);
            if (n == 10000) {
                tenKUpdate = f.update;
                tenKWhole = whole;
                tenKUser = f.updateUser;
                tenKSystem = f.updateSystem;
                std::printf("         10k whole: %.3fs (goal < 0.3s)\n", whole);
            }
            if (n == 50000 && tenKUpdate > 0) {
                std::printf("         50k / 10k: update %.2f, whole %.2f (goal <= 5.5)\n",
                    f.update / tenKUpdate, whole / tenKWhole);
                if (tenKUser > 0 && tenKSystem > 0)
                    std::printf("         50k / 10k update CPU: user %.2f, system %.2f\n",
                        f.updateUser / tenKUser, f.updateSystem / tenKSystem);
            }
            std::fflush(stdout);
        }
    }
    return 0;
}
