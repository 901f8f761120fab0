// A PRS-T library of any content goes through the load, the update, its plan
// and the write. Input starting with 'S' is an SQL script run on a small
// library made from the reader's schema (rows, schema and triggers mutated
// on valid pages); any other input is the books.db file itself. Nothing may
// crash or hang, a load that fails says why, a write that succeeds leaves a
// sound file, and nothing on the storage outside its database folder changes.

#include "prstlibrary.h"

#include "core/logsink.h"
#include "readerdb/booksdbview.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/media.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray *fixture = nullptr;

void makeBooks(PrstLibrary &lib, bool rows)
{
    const qint64 a = lib.addBook(QStringLiteral("A/a.txt"), "aaaa", 0, QStringLiteral("a"), QStringLiteral("Unknown"), 0, rows);
    if (!rows)
        return;
    const qint64 b = lib.addRow(lib.relative(QStringLiteral("A/b.txt")), 4, 0, QStringLiteral("b"), QStringLiteral("Unknown"), 1);
    const qint64 d = lib.addRow(lib.relative(QStringLiteral("A/d.txt")), 8, 0, QStringLiteral("d"), QStringLiteral("Unknown"), 5);
    lib.addCollection(QStringLiteral("A"), {a, b, d});
    lib.addCollection(QStringLiteral("Gone"), {d});
}

// Every file of the storage outside the database folder, with its size and time.
QStringList outsideDatabase(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The folder itself changes with what is written in it.
        if (path.startsWith(root + QStringLiteral("/Sony_Reader/database/"))
            || path == root + QStringLiteral("/Sony_Reader/database"))
            continue;
        const QFileInfo info = it.fileInfo();
        out.append(QStringLiteral("%1 %2 %3").arg(path).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    out.sort();
    return out;
}

bool runScript(const QString &file, const QByteArray &script)
{
    SqliteDb db;
    if (!db.create(file))
        return false;
    db.setStatementTimeLimit(200);
    for (const QByteArray &statement : script.split(';')) {
        const QByteArray upper = statement.toUpper();
        // The script may only change this file.
        if (upper.contains("ATTACH") || upper.contains("VACUUM") || upper.contains("LOAD_EXTENSION"))
            continue;
        db.exec(QString::fromUtf8(statement));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.*=false"));
    QTemporaryDir dir;
    PrstLibrary lib(dir.path());
    lib.create();
    makeBooks(lib, true);
    QFile f(lib.databaseFile());
    f.open(QIODevice::ReadOnly);
    fixture = new QByteArray(f.readAll());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QTemporaryDir dir;
    PrstLibrary lib(dir.path());
    makeBooks(lib, false);
    lib.writeFile(QStringLiteral("B/b.txt"), "bbbb");
    lib.writeFile(QStringLiteral("B/e.txt"), "eeeeeeeeee");
    const QString file = lib.databaseFile();
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(input.startsWith('S') ? *fixture : input);
    }
    if (input.startsWith('S') && !runScript(file, input.mid(1)))
        return 0;
    const QStringList outside = outsideDatabase(dir.path());

    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    if (!media.loadBooksDb(lib.root(), lib.booksRoot(), file, false, error)) {
        if (error.isEmpty())
            std::abort(); // a failure must say why
    } else {
        NullLogSink log;
        UpdatePlan plan;
        if (updateCollections(media, log, &error, {}, &plan)) {
            const UpdatePlan stored = media.storePlan(plan);
            stored.toText();
            stored.toJson();
            BooksDb::WriteOptions options;
            options.statementLimitMs = 250;
            if (BooksDb::write(file, media.booksDbView()->changes(media), error, options)) {
                SqliteDb written;
                if (!written.open(file, true) || written.integrityCheck() != QLatin1String("ok")) {
                    qWarning("a write that succeeded left an unsound file: %s", qPrintable(written.errorString()));
                    std::abort();
                }
            } else if (error.isEmpty()) {
                std::abort();
            }
        }
    }
    if (const QStringList now = outsideDatabase(dir.path()); now != outside) {
        qWarning("something outside the database folder changed:\n%s\nwas\n%s", qPrintable(now.join('\n')),
            qPrintable(outside.join('\n')));
        std::abort();
    }
    return 0;
}
