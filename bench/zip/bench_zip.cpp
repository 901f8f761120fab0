// Times UnZip and Zip against Info-ZIP on the same ~50 MB tree of mixed
// files, generated at run time: extract every member (against `unzip -p`),
// write the tree at level 9 and 12 (against `zip -r -9`). Prints each time
// and our time / Info-ZIP's, in wall-clock and CPU seconds (the machine may
// be busy with other work); the best of a few alternating rounds counts.
//
// Usage: bench_zip [megabytes] [rounds]

#include "zip/unzip.h"
#include "zip/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <cstdio>
#include <functional>

namespace {

// Prose-like text over a vocabulary of a few thousand made-up words.
QByteArray textBlock(QRandomGenerator &rng, qint64 size)
{
    // Built once, on the first call, from a generator of its own with a fixed seed. The words are
    // thus the same in every run and take no numbers from the caller's `rng`.
    static const QList<QByteArray> vocabulary = [] {
        static const char *const syllables[] = {"ka", "lo", "mir", "ten", "sha", "vo", "ril", "an", "dre",
            "po", "su", "ne", "gor", "li", "ba", "tho", "e", "ust", "ma", "ki"};
        QRandomGenerator words(7);
        QList<QByteArray> list;
        for (int i = 0; i < 3000; ++i) {
            QByteArray word;
            // One to four syllables; `n` is drawn once, in the initialiser, and not again at each
            // test.
            for (int s = 0, n = 1 + words.bounded(4); s < n; ++s)
                word += syllables[words.bounded(int(std::size(syllables)))];
            list.append(word);
        }
        return list;
    }();
    QByteArray text;
    // The last word and its separator may run past `size` before the cut below; the 64 spare bytes
    // hold them without reallocation.
    text.reserve(size + 64);
    while (text.size() < size) {
        // Common words come up far more often than rare ones, as in prose.
        const int r = rng.bounded(3000);
        // Squaring favours low indexes: r = 1500 gives 750, so half of all draws fall in the first
        // quarter of the list. The highest, r = 2999, gives 2998 and stays inside it.
        text += vocabulary.at(r * r / 3000);
        const int p = rng.bounded(16);
        text += p == 0 ? QByteArray(".\n") : p == 1 ? QByteArray(", ") : QByteArray(" ");
    }
    text.resize(size);
    return text;
}

// Random bytes hardly compress, which makes them a fair likeness of the already compressed images
// they are used for.
QByteArray noiseBlock(QRandomGenerator &rng, qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    rng.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    return data;
}

// Machine-code-like data: repeated short patterns with noise between them.
QByteArray binaryBlock(QRandomGenerator &rng, qint64 size)
{
    QByteArray data;
    data.reserve(size);
    const QByteArray pattern = noiseBlock(rng, 64);
    while (data.size() < size) {
        // Every repeat starts at the pattern's first byte and is 8 to 63 bytes long, so a
        // compressor finds matches of varying length. The noise after it is 4 to 32 bytes, in
        // steps of four.
        data += pattern.left(8 + rng.bounded(56));
        data += noiseBlock(rng, 4 * (1 + rng.bounded(8)));
    }
    data.resize(size);
    return data;
}

// The fixed seed yields the same tree for the same target, which keeps separate runs comparable.
// The total passes the target by less than the size of the last file.
qint64 generateTree(const QString &root, qint64 targetBytes)
{
    QRandomGenerator rng(20261215);
    qint64 total = 0;
    int n = 0;
    while (total < targetBytes) {
        // 7 and 3 share no factor, so the files spread over 21 directories: file 10 goes to
        // part3/sub1.
        const QString dir = root + QStringLiteral("/part%1/sub%2").arg(n % 7).arg(n % 3);
        QDir().mkpath(dir);
        QByteArray content;
        QString name;
        // Of five files in a row, two are large texts and one each is noise, binary and a small
        // note. The notes bring in the cost per member, which large files hide.
        switch (n % 5) {
        case 0:
        case 1:
            content = textBlock(rng, 1000 + rng.bounded(400000));
            name = QStringLiteral("text%1.xml").arg(n);
            break;
        case 2:
            content = noiseBlock(rng, 20000 + rng.bounded(600000));
            name = QStringLiteral("image%1.jpg").arg(n);
            break;
        case 3:
            content = binaryBlock(rng, 20000 + rng.bounded(500000));
            name = QStringLiteral("program%1.exe").arg(n);
            break;
        default:
            content = textBlock(rng, 30 + rng.bounded(4000));
            name = QStringLiteral("note%1.txt").arg(n);
            break;
        }
        QFile file(dir + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        total += content.size();
        ++n;
    }
    std::printf("generated %d files, %.1f MB\n", n, total / 1048576.0);
    return total;
}

struct Timing
{
    double wall = 0;
    double cpu = 0; // user + system, of this process and of finished child processes
};

#ifdef Q_OS_UNIX
double cpuSeconds()
{
    double total = 0;
    // Our jobs run in this process and Info-ZIP's in children, so the sum measures both alike. The
    // system adds a child's time only once it has been waited for, as runQuiet does.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage {};
        getrusage(who, &usage);
        total += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
            + usage.ru_stime.tv_usec / 1e6;
    }
    return total;
}
#else
double cpuSeconds()
{
    return 0;
}
#endif

// A negative wall time marks a failed job.
Timing timed(const std::function<bool()> &job)
{
    QElapsedTimer timer;
    const double cpuBefore = cpuSeconds();
    timer.start();
    const bool ok = job();
    // Braces evaluate from left to right, so the wall time is taken before cpuSeconds runs again.
    Timing t {timer.nsecsElapsed() / 1e9, cpuSeconds() - cpuBefore};
    if (!ok)
        t.wall = -1;
    return t;
}

bool runQuiet(const QString &program, const QStringList &args, const QString &workDir)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    // The output of `unzip -p` goes straight to the null device instead of through a pipe into
    // this process, matching extractOurs, which also writes there.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    // A program that cannot start makes waitForFinished return false. The exit status is tested
    // first because the exit code means nothing after a crash.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

void report(const char *job, const Timing &ours, const Timing &theirs)
{
    // Failed jobs leave here, before a negative time could enter a ratio.
    if (ours.wall < 0 || theirs.wall < 0) {
        std::printf("%-28s failed\n", job);
        return;
    }
    std::printf(
        "%-28s wall: ours %7.3f s  Info-ZIP %7.3f s  ratio %.2f | cpu: ours %7.3f s  Info-ZIP %7.3f s  "
        "ratio %.2f\n",
        job, ours.wall, theirs.wall, ours.wall / theirs.wall, ours.cpu, theirs.cpu, ours.cpu / theirs.cpu);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        std::fprintf(stderr, "zip and unzip (Info-ZIP) are needed for the comparison\n");
        return 2;
    }
    QTemporaryDir tmp;
    const QString work = tmp.path();
    generateTree(work + QStringLiteral("/tree"), megabytes * 1024 * 1024);

    const QString refZip = work + QStringLiteral("/infozip.zip");
    // `zip` updates an archive that already exists, so the old one is removed to make each round
    // write from scratch. Running in `work` lets "tree" be a relative path.
    auto zipRef = [&] {
        QFile::remove(refZip);
        return runQuiet(QStringLiteral("zip"),
            {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-9"), refZip,
                QStringLiteral("tree")},
            work);
    };
    auto writeOurs = [&](int level) {
        // `level` is copied because the returned job outlives this call; `work` belongs to main
        // and may be held by reference. The level also names the archive, so two levels never
        // overwrite each other.
        return [&work, level] {
            Zip zip;
            return zip.create(work + QStringLiteral("/ours%1.zip").arg(level)) == ZipResult::Ok
                && zip.addTree(work + QStringLiteral("/tree"), level) == ZipResult::Ok
                && zip.close() == ZipResult::Ok;
        };
    };
    auto unzipRef = [&] { return runQuiet(QStringLiteral("unzip"), {QStringLiteral("-p"), refZip}, work); };
    auto extractOurs = [&] {
        UnZip unzip;
        // Reads Info-ZIP's archive and not one of ours, so both extractors work on identical
        // input.
        if (unzip.open(refZip) != UnZipResult::Ok)
            return false;
        QFile sink(QProcess::nullDevice());
        if (!sink.open(QIODevice::WriteOnly))
            return false;
        for (const QString &name : unzip.entryNames()) {
            if (unzip.extractEntry(name, &sink) != UnZipResult::Ok)
                return false;
        }
        return true;
    };

    // Rounds alternate between the tools so that load from elsewhere on the
    // machine falls on both sides alike.
    const std::function<bool()> jobs[]
        = {zipRef, writeOurs(9), writeOurs(Zip::AutoLevel), unzipRef, extractOurs};
    Timing best[std::size(jobs)];
    // The default of 0 would win every qMin below, hence the huge starting values.
    for (Timing &t : best)
        t = Timing {1e30, 1e30};
    for (int round = 0; round < rounds; ++round) {
        // The order matters: zipRef must come first because both extraction jobs read its archive,
        // and the indexes are given names after the loop.
        for (size_t j = 0; j < std::size(jobs); ++j) {
            const Timing t = timed(jobs[j]);
            // One failure marks the job for good, so a later good round cannot hide it.
            if (t.wall < 0 || best[j].wall < 0) {
                best[j].wall = -1;
                continue;
            }
            best[j].wall = qMin(best[j].wall, t.wall);
            best[j].cpu = qMin(best[j].cpu, t.cpu);
        }
    }
    // These indexes follow the order of `jobs`; adding or moving a job means changing them too.
    const Timing zip9 = best[0], ours9 = best[1], ours12 = best[2], unzipP = best[3], oursExtract = best[4];

    // The archives measured are those of the last round, since each round replaces them.
    std::printf("archive sizes: Info-ZIP -9 %.1f MB, ours level 9 %.1f MB, level 12 %.1f MB\n",
        QFileInfo(refZip).size() / 1048576.0,
        QFileInfo(work + QStringLiteral("/ours9.zip")).size() / 1048576.0,
        QFileInfo(work + QStringLiteral("/ours12.zip")).size() / 1048576.0);
    report("extract all (unzip -p)", oursExtract, unzipP);
    report("write level 9 (zip -r -9)", ours9, zip9);
    // Level 12 is set against the same `zip -9` time, as 9 is the highest level Info-ZIP offers.
    report("write level 12 (zip -r -9)", ours12, zip9);
    return 0;
}
