// PDF books through the whole program, each figure one run of the built
// `shelfwise` (best of three), with the machine's load:
//   info        - COUNT small real PDFs with titles (default 1,000), against
//                 the same run over as many FB2 books of the same size;
//   collections - `collections --plan` of a reader with COUNT new PDFs;
//   sort        - `sort --all --force` of a reader of 10,000 books in 500
//                 directories, 5,000 of them PDFs that the database does not
//                 know yet (its own records answer for the FB2 books).
// bench_pdf [COUNT]

#include "readertree.h"
#include "smallpdf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("unknown");
}

// All four values come from one and the same round. The starting time is far above any real run,
// so the first round is taken unless it lasts longer than that.
struct Run
{
    double seconds = 1e9;
    int exitCode = -1;
    QByteArray out, err;
};

// Best of three runs of shelfwise with `args`, in a home of its own.
Run shelfwise(const QStringList &args, const QString &home)
{
    Run best;
    for (int round = 0; round < 3; ++round) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home and config directory both move, so the user's own settings neither steer the
        // figures nor get changed. The three rounds share this home, so the later ones meet
        // whatever the first left there.
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.remove(QStringLiteral("SHELFWISE_PDFPROBE")); // the probe built beside it
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(SHELFWISE_BINARY), args);
        // -1 lifts the default limit of 30 seconds, which a large COUNT could exceed. The time
        // therefore covers process start, work and exit.
        p.waitForFinished(-1);
        const double s = t.nsecsElapsed() / 1e9;
        if (s < best.seconds) {
            best.seconds = s;
            best.exitCode = p.exitCode();
            best.out = p.readAllStandardOutput();
            best.err = p.readAllStandardError();
        }
    }
    return best;
}

// A short write counts as a failure too, since the number of bytes written must equal the size of
// the data.
bool write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Fills the paragraph with 'x' until the book has `size` bytes: if the markup took 300 bytes and
// `size` were 1000, 700 would be added. When the markup alone is longer, nothing is added and the
// book exceeds `size`.
QByteArray fb2Of(int n, int size)
{
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook><description><title-info><author>"
                      "<last-name>Author "
        + QByteArray::number(n) + "</last-name></author><book-title>Title " + QByteArray::number(n)
        + "</book-title></title-info></description><body><section><p>";
    const QByteArray tail = "</p></section></body></FictionBook>\n";
    return book + QByteArray(qMax(0, size - int(book.size() + tail.size())), 'x') + tail;
}

void info(int count, const QString &home)
{
    QTemporaryDir dir;
    QStringList pdfs, fb2s;
    qint64 pdfBytes = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray pdf = smallPdf("Title " + QByteArray::number(i), "Author " + QByteArray::number(i));
        pdfs << dir.filePath(QStringLiteral("book%1.pdf").arg(i));
        fb2s << dir.filePath(QStringLiteral("book%1.fb2").arg(i));
        // The FB2 takes its size from the PDF just made, so both runs read equally many bytes. A
        // failed write ends the job without a figure.
        if (!write(pdfs.last(), pdf) || !write(fb2s.last(), fb2Of(i, int(pdf.size()))))
            return;
        pdfBytes += pdf.size();
    }
    // All paths go into one command line, so the cost of starting the program is paid once and not
    // per book.
    const Run pdf = shelfwise(QStringList {QStringLiteral("info")} + pdfs, home);
    const Run fb2 = shelfwise(QStringList {QStringLiteral("info")} + fb2s, home);
    // Counts titles in the output by the tab before them. File names such as book7.pdf do not
    // match, so a book whose title was not read lowers the count.
    const auto titled = [](const QByteArray &out) { return int(out.count("\tTitle ")); };
    // qMax keeps a COUNT of 0 from dividing by zero.
    std::printf("info, %d PDFs of %lld bytes:  %.3f s (exit %d, %d titles read)\n", count,
        qlonglong(pdfBytes / qMax(1, count)), pdf.seconds, pdf.exitCode, titled(pdf.out));
    std::printf("info, %d FB2 of that size:    %.3f s (exit %d, %d titles read)\n", count, fb2.seconds,
        fb2.exitCode, titled(fb2.out));
    std::printf("  PDF / FB2: %.2f (goal: PDF <= 3 s and <= 5 times FB2)\n", pdf.seconds / fb2.seconds);
}

// Spreads the PDFs over 50 shelves by remainder: book 73 lands in "Shelf 23".
void collections(int count, const QString &home)
{
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    for (int i = 0; i < count; ++i)
        tree.writeFile(tree.booksRootRelative() + QStringLiteral("/Shelf %1/book%2.pdf").arg(i % 50).arg(i),
            smallPdf("Title " + QByteArray::number(i), "Author " + QByteArray::number(i)));
    // An empty record list is what makes every PDF new to the program.
    tree.writeDatabase({}, 1);
    const Run r = shelfwise({QStringLiteral("collections"), QStringLiteral("--device"), tree.root(),
                                QStringLiteral("--plan")},
        home);
    std::printf("collections --plan, %d new PDFs: %.3f s (exit %d, %lld PDFs in the plan) (goal <= 3 s)\n",
        count, r.seconds, r.exitCode, qlonglong(r.out.count(".pdf")));
}

void sort(const QString &home)
{
    const int books = 10000, dirCount = 500;
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    // The root of 500 cut to an integer gives 22 top directories; the other 478 lie one level
    // below them.
    const int top = int(std::sqrt(double(dirCount)));
    QList<ReaderTree::Record> records;
    for (int n = 0; n < books; ++n) {
        // Directory 45 becomes "Shelf 1/Series 45", as 45 % 22 is 1. Each directory gets 20 books,
        // and because dirCount is even they are all of one format: odd directories hold PDFs, even
        // ones FB2.
        const int d = n % dirCount;
        const QString folder = d < top ? QStringLiteral("/Shelf %1").arg(d)
                                       : QStringLiteral("/Shelf %1/Series %2").arg(d % top).arg(d);
        const QString author = QStringLiteral("The Author %1").arg((n * 7919) % 613);
        // 10007 is prime and larger than the number of books, so the titles are all different yet
        // far from sorted: book 1 gets "Title 4659".
        const QString title = QStringLiteral("Title %1").arg((n * 104729) % 10007);
        if (n % 2) {
            tree.writeFile(tree.booksRootRelative() + folder + QStringLiteral("/book%1.pdf").arg(n),
                smallPdf(title.toUtf8(), author.toUtf8()));
        } else {
            const QString file = tree.booksRootRelative() + folder + QStringLiteral("/book%1.fb2").arg(n);
            tree.addBook(file, author, title);
            // Only the FB2 branch adds a record; doing so for PDFs would take away the work this
            // job measures.
            records.append(ReaderTree::Record(file, n + 1, author, title));
        }
    }
    // The second argument lies above every record id used, the highest being 9999.
    tree.writeDatabase(records, books + 1);
    const Run r = shelfwise({QStringLiteral("sort"), QStringLiteral("--device"), tree.root(),
                                QStringLiteral("--all"), QStringLiteral("--force")},
        home);
    std::printf("sort --all, %d books (%d PDFs new to the database): %.3f s (exit %d) (goal < 3 s)\n", books,
        books / 2, r.seconds, r.exitCode);
    if (r.exitCode != 0)
        std::printf("%s\n", r.err.left(2000).constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    // One temporary home serves all three jobs and is removed when main returns.
    QTemporaryDir home;
    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    info(count, home.path());
    // Flushing shows each figure as soon as it is known, even when the output goes to a pipe or
    // file.
    std::fflush(stdout);
    collections(count, home.path());
    std::fflush(stdout);
    sort(home.path());
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
