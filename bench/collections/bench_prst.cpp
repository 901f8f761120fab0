// Times the collection update of a PRS-T reader (books.db) on generated
// storages of 1,000, 10,000 and 50,000 books in nested folders: 10% of the
// files new (no row yet), 1% of the rows moved to another folder, one
// collection per folder as the last update left them. Every content table
// holds a row per book, and books has the reader's kind of "recently added"
// trigger. "check s" is the part of the write that verifies the rows it must
// leave alone; "check %" what it adds to the rest of the write.
//
// bench_prst [SIZES...]   e.g. bench_prst 10000 50000

#include "prstlibrary.h"

#include "core/logsink.h"
#include "readerdb/booksdbview.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/media.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Folders of 20 books, five subfolders each, as a real library nests them.
void generate(PrstLibrary &lib, int books)
{
    lib.create();
    SqliteDb db;
    db.open(lib.databaseFile(), false);
    db.exec(QStringLiteral("BEGIN"));
    SqliteDb::Statement row = db.prepare(QStringLiteral(
        "INSERT INTO books (title, author, source_id, added_date, modified_date, file_path, file_name, file_size, "
        "mime_type, corrupted, prevent_delete) VALUES (?, ?, 0, 1, 1, ?, ?, 0, 'text/plain', 0, 0)"));
    db.exec(QStringLiteral("CREATE TABLE recently_added (content_id INTEGER, added_date INTEGER)"));
    db.exec(QStringLiteral("CREATE TRIGGER recently_added AFTER INSERT ON books BEGIN "
                           "INSERT INTO recently_added VALUES (new._id, new.added_date); END"));
    std::vector<SqliteDb::Statement> content;
    for (const QString &table : PrstLibrary::contentTables()) {
        content.push_back(db.prepare(PrstLibrary::hasPath(table)
                ? QStringLiteral("INSERT INTO %1 (content_id, note, file_path) VALUES (?, 'p', ?)").arg(table)
                : QStringLiteral("INSERT INTO %1 (content_id, note) VALUES (?, 'p')").arg(table)));
    }
    SqliteDb::Statement collection = db.prepare(QStringLiteral("INSERT INTO collection (title, source_id) VALUES (?, 0)"));
    SqliteDb::Statement member = db.prepare(
        QStringLiteral("INSERT INTO collections (collection_id, content_id, added_order) VALUES (?, ?, ?)"));
    QStringList dirs {QStringLiteral("d0")};
    int next = 0, made = 0;
    while (made < books) {
        const QString dir = dirs.at(next++);
        for (int k = 0; k < 5; ++k)
            dirs.append(dir + QStringLiteral("/d%1").arg(dirs.size()));
        collection.bind(1, dir.section(QLatin1Char('/'), -1));
        collection.exec();
        collection.reset();
        const qint64 collectionId = db.lastInsertId();
        int order = 0;
        for (int i = 0; i < 20 && made < books; ++i, ++made) {
            const QString name = QStringLiteral("book%1.txt").arg(made);
            lib.writeFile(dir + QLatin1Char('/') + name, QByteArray());
            if (made % 10 == 0)
                continue; // new: no row yet
            // Every hundredth row still names the folder the book was in before.
            const QString recorded = made % 100 == 1 ? QString(QStringLiteral("old/") + name) : QString(dir + QLatin1Char('/') + name);
            row.bind(1, QStringLiteral("book%1").arg(made));
            row.bind(2, QStringLiteral("Unknown"));
            row.bind(3, lib.relative(recorded));
            row.bind(4, name);
            row.exec();
            row.reset();
            const qint64 id = db.lastInsertId();
            for (int t = 0; t < int(content.size()); ++t) {
                content[t].bind(1, id);
                if (PrstLibrary::hasPath(PrstLibrary::contentTables().at(t)))
                    content[t].bind(2, lib.relative(recorded));
                content[t].exec();
                content[t].reset();
            }
            member.bind(1, collectionId);
            member.bind(2, id);
            member.bind(3, qint64(order++));
            member.exec();
            member.reset();
        }
    }
    db.exec(QStringLiteral("COMMIT"));
}

struct Figures
{
    double load = 0, update = 0, write = 0, check = 0;
    int added = 0, moved = 0, changedCollections = 0;
};

Figures run(int books)
{
    Figures f;
    QTemporaryDir dir;
    PrstLibrary lib(dir.path());
    generate(lib, books);

    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    QElapsedTimer t;
    t.start();
    if (!media.loadBooksDb(lib.root(), lib.booksRoot(), lib.databaseFile(), false, error)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
        return f;
    }
    f.load = t.nsecsElapsed() / 1e9;
    NullLogSink sink;
    UpdatePlan plan;
    t.restart();
    if (!updateCollections(media, sink, &error, {}, &plan))
        std::fprintf(stderr, "update stopped: %s\n", qPrintable(error));
    f.update = t.nsecsElapsed() / 1e9;
    f.added = int(plan.added.size());
    f.moved = int(plan.moved.size());
    f.changedCollections = int(plan.collectionsChanged.size());
    const BooksDbChanges changes = media.booksDbView()->changes(media);
    qint64 checkNs = 0;
    BooksDb::WriteOptions options;
    options.checkNs = &checkNs;
    t.restart();
    if (!BooksDb::write(lib.databaseFile(), changes, error, options))
        std::fprintf(stderr, "write failed: %s\n", qPrintable(error));
    f.write = t.nsecsElapsed() / 1e9;
    f.check = checkNs / 1e9;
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
    std::printf("%8s %9s %9s %9s %9s %9s %7s %7s %6s %8s\n", "books", "load s", "update s", "in proc s", "write s",
        "check s", "check %", "added", "moved", "changed");
    QMap<int, double> total;
    for (int books : sizes) {
        const Figures f = run(books);
        total.insert(books, f.load + f.update);
        std::printf("%8d %9.3f %9.3f %9.3f %9.3f %9.3f %7.1f %7d %6d %8d\n", books, f.load, f.update, f.load + f.update,
            f.write, f.check, f.write > f.check ? 100 * f.check / (f.write - f.check) : 0.0, f.added, f.moved, f.changedCollections);
    }
    if (total.contains(10000) && total.contains(50000))
        std::printf("50,000 / 10,000 (load + update): %.2f\n", total.value(50000) / total.value(10000));
    return 0;
}
