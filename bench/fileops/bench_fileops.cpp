// Copy and move against the system's own copy, side by side:
//   bench_fileops [DIR] [FILES] [TREE_MB] [BIG_MB]   (defaults: temp dir, 2000, 500, 1024)
// Builds a tree of FILES files holding TREE_MB megabytes and one file of
// BIG_MB megabytes under DIR, then times: the tree copied by us and by
// "cp -a", the big file copied by both, and the tree moved within the file
// system by us. Each copy goes to a fresh target; the page cache is warm for
// both sides alike, as the source is read once before timing. Each copy is
// timed five times per side, alternating which side goes first; the median
// and the best time are printed.

#include "benchprompt.h"
#include "core/settings.h"
#include "fileops/transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using NullLog = NullLogSink;

bool writeBytes(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, 'x');
    for (int i = 0; i < block.size(); i += 4096)
        block[i] = char(i / 4096 + size);
    for (qint64 left = size; left > 0; left -= block.size())
        if (f.write(block.constData(), qMin<qint64>(left, block.size())) < 0)
            return false;
    return true;
}

double ours(const QString &from, const QStringList &names, const QString &to, bool move)
{
    NullLog log;
    BenchPrompt prompt;
    RememberedAnswers answers;
    Transfer::Options o;
    o.move = move;
    QElapsedTimer t;
    t.start();
    const bool ok = Transfer(prompt, log, answers, o).run(from, names, to, {});
    const double s = t.nsecsElapsed() / 1e9;
    if (!ok)
        std::fprintf(stderr, "our run reported a failure\n");
    return s;
}

double cpA(const QStringList &sources, const QString &to)
{
    QElapsedTimer t;
    t.start();
    QProcess::execute(QStringLiteral("cp"), QStringList {QStringLiteral("-a")} + sources + QStringList {to});
    return t.nsecsElapsed() / 1e9;
}

// Writes out what earlier runs left dirty, so the next run starts level.
void settle()
{
    QProcess::execute(QStringLiteral("sync"), {});
}

void warm(const QString &dir)
{
    QProcess::execute(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("find \"$0\" -type f -exec cat {} + > /dev/null"), dir});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const int files = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    const qint64 treeMb = argc > 3 ? QString::fromLocal8Bit(argv[3]).toLongLong() : 500;
    const qint64 bigMb = argc > 4 ? QString::fromLocal8Bit(argv[4]).toLongLong() : 1024;
    QTextStream out(stdout);
    settings().conf_overwrite = false;

    QTemporaryDir tmp(base + QStringLiteral("/bench-fileops-XXXXXX"));
    const QString src = tmp.filePath(QStringLiteral("src"));
    const qint64 perFile = treeMb * 1024 * 1024 / files;
    for (int i = 0; i < files; ++i) {
        const QString dir = src + QStringLiteral("/tree/d%1").arg(i / 100, 2, 10, QLatin1Char('0'));
        QDir().mkpath(dir);
        if (!writeBytes(dir + QStringLiteral("/book %1.fb2").arg(i), perFile)) {
            out << "cannot write under " << dir << "\n";
            return 1;
        }
    }
    if (!writeBytes(src + QStringLiteral("/big.bin"), bigMb * 1024 * 1024)) {
        out << "cannot write the big file\n";
        return 1;
    }
    warm(src + QStringLiteral("/tree"));
    out << QStringLiteral("tree: %1 files, %2 MB; big file: %3 MB; in %4\n")
               .arg(files)
               .arg(treeMb)
               .arg(bigMb)
               .arg(base);
    out.flush();

    const auto fresh = [&](const QString &name) {
        const QString d = tmp.filePath(name);
        QDir(d).removeRecursively();
        QDir().mkpath(d);
        return d;
    };

    // Each side runs five times, alternating which goes first, each run into
    // a fresh target made (and the previous one removed) before the dirty
    // pages are written out, so that no run pays for another's write-back.
    // The median and the best time of each side are shown.
    struct Side
    {
        std::function<QString()> prepare; // returns the fresh target
        std::function<double(const QString &)> run;
        QList<double> times;
    };
    const auto compare = [&](const char *what, Side &a, Side &b) {
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 2; ++i) {
                Side &side = (i == 0) == (round % 2 == 0) ? a : b;
                const QString target = side.prepare();
                settle();
                side.times.append(side.run(target));
            }
        }
        const auto median = [](QList<double> t) {
            std::sort(t.begin(), t.end());
            return t.at(t.size() / 2);
        };
        const double ma = median(a.times), mb = median(b.times);
        const double ba = *std::min_element(a.times.cbegin(), a.times.cend());
        const double bb = *std::min_element(b.times.cbegin(), b.times.cend());
        out << QStringLiteral(
            "%1  median: ours %2 s, cp -a %3 s, ratio %4;  best: ours %5 s, cp -a %6 s, ratio %7\n")
                   .arg(QLatin1String(what), -14)
                   .arg(ma, 0, 'f', 3)
                   .arg(mb, 0, 'f', 3)
                   .arg(ma / mb, 0, 'f', 2)
                   .arg(ba, 0, 'f', 3)
                   .arg(bb, 0, 'f', 3)
                   .arg(ba / bb, 0, 'f', 2);
        out.flush();
    };
    Side treeOurs {[&] { return fresh(QStringLiteral("ours1")); },
        [&](const QString &to) { return ours(src, {QStringLiteral("tree")}, to, false); }, {}};
    Side treeCp {[&] { return fresh(QStringLiteral("cp1")); },
        [&](const QString &to) { return cpA({src + QStringLiteral("/tree")}, to); }, {}};
    compare("tree copy", treeOurs, treeCp);
    QDir(tmp.filePath(QStringLiteral("cp1"))).removeRecursively();

    Side bigOurs {[&] { return fresh(QStringLiteral("ours2")); },
        [&](const QString &to) { return ours(src, {QStringLiteral("big.bin")}, to, false); }, {}};
    Side bigCp {[&] { return fresh(QStringLiteral("cp2")); },
        [&](const QString &to) { return cpA({src + QStringLiteral("/big.bin")}, to); }, {}};
    compare("big file copy", bigOurs, bigCp);
    QDir(tmp.filePath(QStringLiteral("cp2"))).removeRecursively();
    QDir(tmp.filePath(QStringLiteral("ours2"))).removeRecursively();
    settle();

    const double move = ours(tmp.filePath(QStringLiteral("ours1")), {QStringLiteral("tree")},
        fresh(QStringLiteral("moved")), true);
    out << QStringLiteral("%1  ours %2 s\n").arg(QLatin1String("tree move"), -16).arg(move, 0, 'f', 3);
    return 0;
}
