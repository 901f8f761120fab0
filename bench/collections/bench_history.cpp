// What the history costs: the copy kept before a write against a plain copy
// of the same file, a whole save with and without the history, and the
// look for lost reader state that comes before an update's plan.
// usage: bench_history [BOOKS]   (default 10000)

#include "benchprompt.h"
#include "readertree.h"

#include "core/logsink.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/databasesave.h"
#include "readerdb/history/historykeeper.h"
#include "readerdb/history/historystore.h"
#include "readerdb/history/statetransfer.h"
#include "readerdb/media.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double seconds(QElapsedTimer &t)
{
    const double s = t.nsecsElapsed() / 1e9;
    t.restart();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int books = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    generateReader(tree, books, books / 10);
    const QString file = tree.databaseFile();
    const double mb = QFileInfo(file).size() / 1048576.0;

    QElapsedTimer t;
    t.start();
    QFile::copy(file, dir.filePath(QStringLiteral("plain-copy.xml")));
    const double plainCopy = seconds(t);

    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    NullLogSink sink;
    BenchPrompt prompt;
    media.loadMediaXml(tree.root(), tree.booksRoot(), file, error);
    t.restart();
    HistoryKeeper::keepBeforeWrite(media, prompt, QStringLiteral("bench"));
    const double keep = seconds(t);

    // The update's plan with the look for lost state before it: the first
    // time the newest copy is read once to describe it, then not again.
    double look[2] = {0, 0};
    double plan = 0;
    for (double &l : look) {
        media.reload(error);
        t.restart();
        StateTransfer::find(media, HistoryStore());
        l = seconds(t);
    }
    updateCollections(media, sink);
    plan = seconds(t);

    // The whole save, history included: the file equals the copy kept
    // above, so it is copied, compared and dropped.
    t.restart();
    saveDatabase(media, prompt);
    const double save = seconds(t);

    std::printf("%d books, media.xml %.1f MB\n", books, mb);
    std::printf("  plain file copy              %.4fs\n", plainCopy);
    std::printf("  history copy before a write  %.4fs  (%.2f x the plain copy)\n", keep, keep / plainCopy);
    std::printf("  save with its history copy   %.4fs\n", save);
    std::printf("  update's plan                %.4fs\n", plan);
    std::printf("  look for lost state: first %.4fs (describes the new copy), then %.4fs\n", look[0], look[1]);
    return 0;
}
