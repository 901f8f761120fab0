/*
 * Builds a small reader storage under a given root: sample files copied out of the program's
 * resources, a SQLite database with rows for some of them, two collections, a reading position and
 * one order file. makePrstStorage() does this in a single pass driven by the prstBooks table,
 * returning at the first failure it detects and leaving on disk what it had made by then. The
 * tables must exist before the copy loop inserts rows, and the row ids gathered in that loop feed
 * the statements run after it.
 */
#include "app/demoprst.h"

#include "core/orderfile.h"
#include "readerdb/booksdb.h"
#include "readerdb/sqlitedb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One file to copy and, when author is set, one row to insert. The title is read only for a book
// with an author.
struct PrstBook
{
    const char *resource; // under :/demo/books/
    const char *dir; // under the books root
    const char *author; // null: no row yet (the update finds it)
    const char *title;
};

// River Songs has a row under its old folder: the update finds it moved and
// keeps its reading position. The FB2 book is one the PRS-T cannot open.
const PrstBook prstBooks[] = {
    {"river-songs.epub", "Poetry", "Ilse Varga", "River Songs"},
    {"quiet-garden.epub", "Stories", "Ada Brook", "The Quiet Garden"},
    {"handbook.pdf", "", nullptr, nullptr},
    {"reading-list.txt", "Stories", nullptr, nullptr},
    {"winter.fb2", "Stories", nullptr, nullptr},
};

// Returns false so that a caller can set the message and give up in one statement; a null error
// just drops the text.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Each entry is run as a statement of its own. In a new table AUTOINCREMENT counts from 1, which
// the literal collection ids further down rely on.
const char *const schema[] = {
    "CREATE TABLE books (_id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, author TEXT, kana_title TEXT, "
    "kana_author TEXT, title_key TEXT, author_key TEXT, source_id INTEGER, added_date INTEGER, "
    "modified_date INTEGER, reading_time INTEGER, purchased_date INTEGER, file_path TEXT, file_name TEXT, "
    "file_size INTEGER, thumbnail TEXT, mime_type TEXT, corrupted INTEGER, expiration_date INTEGER, "
    "prevent_delete INTEGER, sony_id TEXT, periodical_name TEXT, kana_periodical_name TEXT, "
    "periodical_name_key TEXT, publication_date INTEGER, conforms_to TEXT, description TEXT, logos TEXT)",
    "CREATE TABLE collection (_id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, kana_title TEXT, "
    "source_id INTEGER, uuid TEXT)",
    "CREATE TABLE collections (_id INTEGER PRIMARY KEY AUTOINCREMENT, collection_id INTEGER, content_id INTEGER, "
    "added_order INTEGER)",
    "CREATE TABLE current_position (_id INTEGER PRIMARY KEY AUTOINCREMENT, content_id INTEGER, mark TEXT)",
};

} // namespace

namespace DemoReader {

bool makePrstStorage(const QString &root, QString *error)
{
    const QString booksRoot = root + QStringLiteral("/Sony_Reader/media/books");
    const QString file = root + QLatin1Char('/') + BooksDb::fileName();
    // SQLite creates a database file but not its folder, so the folder has to be there before the
    // database is created.
    if (!QDir().mkpath(QFileInfo(file).path()) || !QDir().mkpath(booksRoot))
        return fail(error, QStringLiteral("cannot create %1").arg(root));
    SqliteDb db;
    if (!db.create(file))
        return fail(error, QStringLiteral("cannot create %1: %2").arg(file, db.errorString()));
    for (const char *sql : schema) {
        if (!db.exec(QString::fromLatin1(sql)))
            return fail(error, QStringLiteral("cannot create %1: %2").arg(file, db.errorString()));
    }
    // Prepared once and run again for each recorded book. The bind numbers count the question
    // marks from 1, not the columns: source_id, corrupted and prevent_delete are literal zeros and
    // take no number.
    SqliteDb::Statement row = db.prepare(QStringLiteral(
        "INSERT INTO books (title, author, source_id, added_date, modified_date, file_path, file_name, file_size, "
        "mime_type, corrupted, prevent_delete) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, 0, 0)"));
    // Holds ids of recorded books only, so its positions match prstBooks just as long as the
    // recorded books come first: 0 is River Songs, 1 is The Quiet Garden.
    QList<qint64> ids;
    for (const PrstBook &b : prstBooks) {
        const QString dir = b.dir[0] ? booksRoot + QLatin1Char('/') + QLatin1String(b.dir) : booksRoot;
        QDir().mkpath(dir);
        const QString target = dir + QLatin1Char('/') + QLatin1String(b.resource);
        QFile source(QStringLiteral(":/demo/books/") + QLatin1String(b.resource));
        QFile out(target);
        // A short write counts as a failure, and flush() brings out errors that buffered data
        // would otherwise hide until the file is closed.
        if (!source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)
            || out.write(source.readAll()) != source.size() || !out.flush())
            return fail(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        // Closed before the size and time are read back by path, so that the row describes the
        // finished file.
        out.close();
        if (!b.author)
            continue;
        // River Songs is recorded where it was before it was moved to Poetry.
        const QString folder = QLatin1String(b.dir) == QLatin1String("Poetry") ? QStringLiteral("Verse") : QLatin1String(b.dir);
        // Relative to the storage root, unlike target. River Songs gets
        // Sony_Reader/media/books/Verse/river-songs.epub while its file lies in Poetry. A recorded
        // book needs a non-empty dir, as the folder is put between two slashes.
        const QString path = QStringLiteral("Sony_Reader/media/books/%1/%2").arg(folder, QLatin1String(b.resource));
        const qint64 modified = QFileInfo(target).lastModified().toMSecsSinceEpoch();
        row.bind(1, QString::fromUtf8(b.title));
        row.bind(2, QString::fromUtf8(b.author));
        row.bind(3, modified);
        row.bind(4, modified);
        row.bind(5, path);
        row.bind(6, QString::fromLatin1(b.resource));
        row.bind(7, qint64(QFileInfo(target).size()));
        row.bind(8, BooksDb::mimeType(path));
        if (!row.exec())
            return fail(error, QStringLiteral("cannot write %1: %2").arg(file, db.errorString()));
        row.reset();
        ids.append(db.lastInsertId());
    }
    // A reading position, so that the moved book shows what it keeps; and
    // collections as the reader last saw them: "Verse" has no folder now.
    const QStringList sql = {
        QStringLiteral("INSERT INTO current_position (content_id, mark) VALUES (%1, 'page 12')").arg(ids.at(0)),
        QStringLiteral("INSERT INTO collection (title, source_id) VALUES ('Verse', 0)"),
        QStringLiteral("INSERT INTO collections (collection_id, content_id, added_order) VALUES (1, %1, 0)").arg(ids.at(0)),
        QStringLiteral("INSERT INTO collection (title, source_id) VALUES ('Stories', 0)"),
        QStringLiteral("INSERT INTO collections (collection_id, content_id, added_order) VALUES (2, %1, 0)").arg(ids.at(1)),
    };
    // The statements depend on their order: collection ids 1 and 2 are those the 'Verse' and
    // 'Stories' inserts receive, so a collection added ahead of them would shift both numbers.
    for (const QString &s : sql) {
        if (!db.exec(s))
            return fail(error, QStringLiteral("cannot write %1: %2").arg(file, db.errorString()));
    }
    QString why;
    // The names are relative to the Stories folder. reading-list.txt stands first although it has
    // no row in the database.
    if (!OrderFile::writeOrder(booksRoot + QStringLiteral("/Stories"),
            {QStringLiteral("reading-list.txt"), QStringLiteral("quiet-garden.epub")}, &why))
        return fail(error, QStringLiteral("cannot write the order files: %1").arg(why));
    return true;
}

} // namespace DemoReader
