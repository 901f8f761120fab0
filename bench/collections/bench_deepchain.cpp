// Times the collection update on a reader whose books root holds one chain
// of nested directories (a runaway copy, or a crafted card), with a book near
// the top. The scan goes down to its depth cap and no further; the time
// should grow with the cap, not with the chain.
//
// bench_deepchain [LEVELS...]   e.g. bench_deepchain 300 1300 10000

#include "readertree.h"

#include "core/logsink.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/media.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class CountingSink : public LogSink
{
public:
    qint64 lines = 0;
    QString capLine;
    void appendHtml(const QString &) override { ++lines; }
    void appendText(const QString &t) override
    {
        ++lines;
        if (t.contains(QLatin1String("nested deeper")))
            capLine = t.trimmed();
    }
    void report(const QString &, const QString &) override { ++lines; }
    void pump() override { }
    bool isCancelled() const override { return false; }
    void finish(bool) override { }
};

// Paths of such a chain pass PATH_MAX long before its end, so it is built
// and removed one relative step at a time.
bool makeChain(const QString &base, int levels)
{
    const QString here = QDir::currentPath();
    bool ok = QDir::setCurrent(base);
    for (int i = 0; ok && i < levels; ++i)
        ok = ::mkdir("d", 0755) == 0 && ::chdir("d") == 0;
    QDir::setCurrent(here);
    return ok;
}

void removeChain(const QString &base, int levels)
{
    const QString here = QDir::currentPath();
    if (!QDir::setCurrent(base))
        return;
    int depth = 0;
    while (depth < levels && ::chdir("d") == 0)
        ++depth;
    for (; depth > 0; --depth) {
        if (::chdir("..") != 0 || ::rmdir("d") != 0)
            break;
    }
    QDir::setCurrent(here);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> levels;
    for (int i = 1; i < argc; ++i)
        levels.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (levels.isEmpty())
        levels = {300, 1300, 10000};

    std::printf("%8s %10s %8s %8s  %s\n", "levels", "generate", "load", "update", "log");
    for (int n : levels) {
        QTemporaryDir dir;
        ReaderTree tree(dir.path(), false);
        QElapsedTimer t;
        t.start();
        const QString b = tree.booksRootRelative();
        tree.addBook(b + "/top.fb2");
        if (!makeChain(tree.booksRoot(), n)) {
            std::fprintf(stderr, "could not build %d levels\n", n);
            return 1;
        }
        tree.writeDatabase({{b + "/top.fb2", 1}}, 10);
        const double generate = t.nsecsElapsed() / 1e9;

        BookInfoCache cache;
        QList<BookInfo> records;
        Media media(cache, records);
        QString error;
        t.restart();
        if (!media.loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error)) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
            return 1;
        }
        const double load = t.nsecsElapsed() / 1e9;
        CountingSink sink;
        t.restart();
        const bool done = updateCollections(media, sink);
        const double update = t.nsecsElapsed() / 1e9;
        std::printf("%8d %9.3fs %7.3fs %7.3fs  %lld lines%s\n", n, generate, load, update, sink.lines,
            done ? "" : " (update stopped)");
        if (!sink.capLine.isEmpty())
            std::printf("         %s\n", qPrintable(sink.capLine.left(110) + QStringLiteral("...")));
        std::fflush(stdout);
        removeChain(tree.booksRoot(), n);
    }
    return 0;
}
