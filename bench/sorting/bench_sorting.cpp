// Times "Sort all collections" on a generated reader: BOOKS FB2 books (default
// 10,000) in DIRS directories (default 500, two levels), every book known to
// the database. Three runs over the same tree:
//   cold   - an empty book-info cache: every book file is read once;
//   panel  - the cache as the reader panel holds it after loading the database;
//   warm   - the cache the cold run filled, as a second Sort all would find it.
//
// bench_sorting [BOOKS [DIRS]]

#include "readertree.h"

#include "benchprompt.h"
#include "core/logsink.h"
#include "core/settings.h"
#include "readerdb/media.h"
#include "sorting/directorysorter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

class CountingSink : public LogSink
{
public:
    qint64 lines = 0;
    void appendHtml(const QString &) override { ++lines; }
    void appendText(const QString &) override { ++lines; }
    void report(const QString &, const QString &) override { ++lines; }
    void pump() override { }
    bool isCancelled() const override { return false; }
    void finish(bool) override { }
};

double sortAll(const QString &root, BookInfoCache &cache, qint64 *dirs)
{
    CountingSink log;
    BenchPrompt prompt;
    DirectorySorter sorter(SortCriteria::fromSettings(Settings()), cache, prompt);
    QElapsedTimer t;
    t.start();
    sorter.sortTree(root, root, log);
    const double s = t.nsecsElapsed() / 1e9;
    *dirs = sorter.written();
    if (sorter.failed() || !prompt.boxes.isEmpty())
        std::fprintf(stderr, "%d directories failed\n", sorter.failed());
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int books = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int dirCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;

    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    QElapsedTimer t;
    t.start();
    // Two levels: top directories holding subdirectories, books spread evenly.
    const int top = qMax(1, int(std::sqrt(double(dirCount))));
    QStringList dirs;
    for (int i = 0; dirs.size() < dirCount; ++i) {
        const QString parent = QStringLiteral("/Shelf %1").arg(i % top);
        if (i < top)
            dirs.append(parent);
        else
            dirs.append(parent + QStringLiteral("/Series %1").arg(i));
    }
    QList<ReaderTree::Record> records;
    for (int n = 0; n < books; ++n) {
        const QString file
            = tree.booksRootRelative() + dirs.at(n % dirs.size()) + QStringLiteral("/book%1.fb2").arg(n);
        const QString author = QStringLiteral("The Author %1").arg((n * 7919) % 613);
        const QString title = QStringLiteral("Title %1").arg((n * 104729) % 10007);
        tree.addBook(file, author, title);
        records.append(ReaderTree::Record(file, n + 1, author, title));
    }
    tree.writeDatabase(records, books + 1);
    std::printf(
        "generated %d books in %d directories: %.2fs\n", books, int(dirs.size()), t.nsecsElapsed() / 1e9);

    qint64 written = 0;
    BookInfoCache cold;
    const double coldTime = sortAll(tree.booksRoot(), cold, &written);
    std::printf("cold   (every book read once)          %7.3fs  %lld order files\n", coldTime, written);

    BookInfoCache panelCache;
    QList<BookInfo> recordList;
    Media media(panelCache, recordList);
    QString error;
    if (!media.loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
        return 1;
    }
    const qsizetype known = panelCache.size();
    const double panelTime = sortAll(tree.booksRoot(), panelCache, &written);
    std::printf(
        "panel  (cache from the loaded database) %7.3fs  %lld order files, %lld books read from files\n",
        panelTime, written, qint64(panelCache.size() - known));

    const double warmTime = sortAll(tree.booksRoot(), cold, &written);
    std::printf("warm   (cache filled by the cold run)   %7.3fs  %lld order files\n", warmTime, written);
    std::printf("goal: under 3 s\n");
    return 0;
}
