// Pairing vanished records with new files after a reorganisation, when many
// books share one size (small generated books often do): every book of a
// folder renumbered by Enumerate and moved, N records against N files of
// the same size. Goal: linear, 5,000 books well under a second.
// Usage: bench_pairing [BOOKS...]

#include "readerdb/bookpairing.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {1000, 5000, 20000};
    for (int books : sizes) {
        QList<BookPairing::Record> records;
        QList<BookPairing::File> files;
        records.reserve(books);
        files.reserve(books);
        for (int i = 0; i < books; ++i) {
            const QString author = QStringLiteral("Author %1").arg(i);
            const QString title = QStringLiteral("Title %1").arg(i);
            records.append(
                {QStringLiteral("books/Old/book%1.fb2").arg(i), QStringLiteral("1000"), author, title});
            BookPairing::File file;
            file.path = QStringLiteral("books/New/%1-book%2.fb2").arg(i + 1).arg(i);
            file.size = 1000;
            file.author = author;
            file.title = title;
            files.append(file);
        }
        QElapsedTimer timer;
        timer.start();
        const auto pairs = BookPairing::pair(records, files);
        std::printf("%6d books of one size: %6lld pairs in %8.3f s\n", books, qlonglong(pairs.size()),
            timer.nsecsElapsed() / 1e9);
    }
    return 0;
}
