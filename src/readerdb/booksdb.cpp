/*
 * Loads the reader's SQLite library into a BooksDbContent and applies a BooksDbChanges to it in a
 * single transaction. Reading checks the tables first, then collects books, collections and the
 * highest ids, and derives the usual source id and date offset by majority. Writing goes through
 * refusal, recovery of a cut-off journal, a .bak copy and a mark before it opens the database; the
 * Writer class then makes the changes between a snapshot and a verification by BooksDbGuard. A
 * failure before the commit rolls back, and one found in the file afterwards puts the copy back.
 * Both directions share the schema check and a statement time limit that grows with the file size.
 */
#include "readerdb/booksdb.h"

#include "readerdb/booksdbfiles.h"
#include "readerdb/booksdbguard.h"
#include "readerdb/sqlitedb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Free functions have no tr() of their own, so the texts are looked up under the fixed context
// "BooksDb".
QString tr(const char *text)
{
    return QCoreApplication::translate("BooksDb", text);
}

// Backslashes are turned first, so that a leading one is stripped as well: "\Books\a.epub" becomes
// "/Books/a.epub" and then "Books/a.epub". The result is relative, and read() joins it to the
// storage root with a slash.
QString normalPath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Highest id a table has handed out: the larger of its rows' and the
// sequence SQLite keeps for an AUTOINCREMENT table.
qint64 lastId(SqliteDb &db, const QString &table)
{
    qint64 last = 0;
    {
        // MAX over an empty table still yields one row, holding NULL, hence the isNull test
        // besides step().
        SqliteDb::Statement s = db.prepare(QStringLiteral("SELECT MAX(_id) FROM ") + table);
        if (s.step() && !s.isNull(0))
            last = s.int64(0);
    }
    // SQLite makes sqlite_sequence only once a database has an AUTOINCREMENT table. Its number can
    // be above MAX(_id) when the newest rows were deleted: rows up to 7 and a sequence of 9 give
    // 9, so ids 8 and 9 are not handed out again.
    if (db.hasTable(QStringLiteral("sqlite_sequence"))) {
        SqliteDb::Statement s = db.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
        s.bind(1, table);
        if (s.step())
            last = std::max(last, s.int64(0));
    }
    return last;
}

} // namespace

// Looks at the lists only; sourceId and now do not make a change by themselves. write() makes no
// copy and opens no transaction when this is true.
bool BooksDbChanges::isEmpty() const
{
    return added.isEmpty() && moved.isEmpty() && retitled.isEmpty() && removedBooks.isEmpty()
        && newCollections.isEmpty() && changedCollections.isEmpty() && removedCollections.isEmpty();
}

namespace BooksDb {

namespace {

// A name other than "books" or "collection" gets the list of "collections", so call it with the
// three names of checkSchema only. The lists are static, which keeps the returned reference valid.
const QStringList &requiredColumns(const QString &table)
{
    static const QStringList books = {QStringLiteral("_id"), QStringLiteral("title"), QStringLiteral("author"),
        QStringLiteral("source_id"), QStringLiteral("added_date"), QStringLiteral("modified_date"),
        QStringLiteral("file_path"), QStringLiteral("file_name"), QStringLiteral("file_size"),
        QStringLiteral("mime_type")};
    static const QStringList collection = {QStringLiteral("_id"), QStringLiteral("title"), QStringLiteral("source_id")};
    static const QStringList collections = {QStringLiteral("_id"), QStringLiteral("collection_id"),
        QStringLiteral("content_id"), QStringLiteral("added_order")};
    if (table == QLatin1String("books"))
        return books;
    return table == QLatin1String("collection") ? collection : collections;
}

// The tables and columns the update reads and writes; extra ones are left alone.
QString checkSchema(SqliteDb &db)
{
    // Stops at the first thing that is absent and returns it as text; an empty string means the
    // schema fits.
    for (const QString &table : {QStringLiteral("books"), QStringLiteral("collection"), QStringLiteral("collections")}) {
        // hasTable also gives false when its query failed, so an error of the database goes before
        // the claim that the table is absent.
        if (!db.hasTable(table))
            return db.errorString().isEmpty() ? tr("it has no table \"%1\"").arg(table) : db.errorString();
        const QStringList have = db.columns(table);
        for (const QString &column : requiredColumns(table)) {
            if (!have.contains(column, Qt::CaseInsensitive))
                return tr("its table \"%1\" has no column \"%2\"").arg(table, column);
        }
    }
    return QString();
}

// The result is false in every case, so that a caller can set the error and leave in one
// statement.
bool failWith(QString &error, const QString &file, const QString &why)
{
    error = tr("Can't read %1: %2").arg(file, why);
    return false;
}

} // namespace

QString fileName()
{
    return QStringLiteral("Sony_Reader/database/books.db");
}

// removeBooks deletes the rows of removed books from these tables by content_id. A table the
// library lacks, or one without that column, is passed over there, so the list may name more than
// a given library has.
QStringList contentTables()
{
    return {QStringLiteral("annotation"), QStringLiteral("bookmark"), QStringLiteral("current_position"),
        QStringLiteral("deleted_markups"), QStringLiteral("dic_histories"), QStringLiteral("freehand"),
        QStringLiteral("history"), QStringLiteral("layout_cache"), QStringLiteral("preference")};
}

// Goes by the part after the last dot in any letter case: "Book.EPUB" gives application/epub+zip.
QString mimeType(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("epub"))
        return QStringLiteral("application/epub+zip");
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (suffix == QLatin1String("txt"))
        return QStringLiteral("text/plain");
    // The reader's notes application fails on a row without one.
    return QStringLiteral("application/octet-stream");
}

// Decides by the source id most books carry: 5 rows with 1 and 3 rows with 0 give true. No value
// comes back when the file can't be read, when its schema does not fit, or when no book has a
// source id; in the last case `problem` stays empty unless the database reported an error.
std::optional<bool> isCard(const QString &file, QString *problem)
{
    QString ignored;
    // Bound to the caller's string or to a local one, so the code below sets the reason without
    // testing the pointer each time.
    QString &why = problem ? *problem : ignored;
    why.clear();
    BooksDbFiles::Reader reader;
    if (!reader.open(file)) {
        why = reader.errorString();
        return std::nullopt;
    }
    SqliteDb &db = reader.db();
    db.setStatementTimeLimit(statementLimitMs(QFileInfo(file).size()));
    if (why = checkSchema(db); !why.isEmpty())
        return std::nullopt;
    // The second sort key settles a tie for the lower id: two books with 0 and two with 1 give 0,
    // so the answer does not depend on the row order.
    SqliteDb::Statement s = db.prepare(QStringLiteral(
        "SELECT source_id FROM books WHERE source_id IS NOT NULL GROUP BY source_id ORDER BY COUNT(*) DESC, source_id LIMIT 1"));
    if (!s.step()) {
        why = db.errorString();
        return std::nullopt;
    }
    return s.int64(0) != 0;
}

// `out` is emptied first and filled as rows arrive, so after a false return it may hold part of
// the library and must not be used.
bool read(const QString &file, const QString &storageRoot, BooksDbContent &out, QString &error)
{
    out = BooksDbContent();
    BooksDbFiles::Reader reader;
    if (!reader.open(file))
        return failWith(error, file, reader.errorString());
    SqliteDb &db = reader.db();
    db.setStatementTimeLimit(statementLimitMs(QFileInfo(file).size()));
    if (const QString why = checkSchema(db); !why.isEmpty())
        return failWith(error, file, why);

    // Two tallies for the votes at the end: how many books carry each source id, and how many show
    // each difference in milliseconds between the stored date and the file's own.
    QHash<qint64, int> sources;
    QHash<qint64, int> offsets;
    {
        SqliteDb::Statement s = db.prepare(QStringLiteral(
            "SELECT _id, file_path, file_size, title, author, modified_date, source_id FROM books ORDER BY _id"));
        while (s.step()) {
            BooksDbContent::Book b;
            b.id = s.int64(0);
            b.path = normalPath(s.text(1));
            // -1 marks a size the database does not have, apart from a real size of 0.
            b.size = s.isNull(2) ? -1 : s.int64(2);
            b.title = s.text(3);
            b.author = s.text(4);
            b.modified = s.int64(5);
            if (!s.isNull(6))
                ++sources[s.int64(6)];
            // Only a book whose file is there and whose date is stored can vote on the offset. A
            // stored 1000003600000 against a file time of 1000000000000 counts for 3600000, one
            // hour.
            const QFileInfo info(storageRoot + QLatin1Char('/') + b.path);
            if (!b.path.isEmpty() && info.isFile() && !s.isNull(5))
                ++offsets[b.modified - info.lastModified().toMSecsSinceEpoch()];
            out.books.append(b);
        }
        // step() gives false at the last row and on an error alike; without this test a read
        // broken off halfway would pass for a short library.
        if (!db.errorString().isEmpty())
            return failWith(error, file, db.errorString());
    }
    {
        // Older libraries may lack the column: then no collection tells it was made on the reader.
        const bool uuids
            = db.columns(QStringLiteral("collection")).contains(QStringLiteral("uuid"), Qt::CaseInsensitive);
        SqliteDb::Statement s
            = db.prepare(uuids ? QStringLiteral("SELECT _id, title, uuid FROM collection ORDER BY _id")
                               : QStringLiteral("SELECT _id, title FROM collection ORDER BY _id"));
        // Collection id to position in out.collections, so that the single pass over the
        // memberships below finds its collection without a search. Rows naming an unknown
        // collection are dropped.
        QHash<qint64, int> index;
        while (s.step()) {
            index.insert(s.int64(0), int(out.collections.size()));
            out.collections.append({s.int64(0), s.text(1), {}, uuids ? s.text(2).trimmed() : QString()});
        }
        // Members are appended as they come, so this order is the order within the collection; _id
        // settles equal values of added_order.
        SqliteDb::Statement m = db.prepare(QStringLiteral(
            "SELECT collection_id, content_id FROM collections ORDER BY collection_id, added_order, _id"));
        while (m.step()) {
            const auto it = index.constFind(m.int64(0));
            if (it != index.constEnd())
                out.collections[*it].members.append(m.int64(1));
        }
        if (!db.errorString().isEmpty())
            return failWith(error, file, db.errorString());
    }
    out.lastBookId = lastId(db, QStringLiteral("books"));
    out.lastCollectionId = lastId(db, QStringLiteral("collection"));
    int best = 0;
    for (auto it = sources.constBegin(); it != sources.constEnd(); ++it) {
        // A QHash has no fixed order, so a tie needs a rule: the lower source id wins. Each count
        // is at least 1 and best starts at 0, so the first round passes the first test and sets
        // sourceId before the tie test can dereference it.
        if (it.value() > best || (it.value() == best && it.key() < *out.sourceId)) {
            best = it.value();
            out.sourceId = it.key();
        }
    }
    // The same vote for the dates, a tie going to the offset nearer zero. With 3600000 seen five
    // times and 0 twice, dateOffset becomes 3600000; with no votes it keeps its default.
    best = 0;
    for (auto it = offsets.constBegin(); it != offsets.constEnd(); ++it) {
        if (it.value() > best || (it.value() == best && qAbs(it.key()) < qAbs(out.dateOffset))) {
            best = it.value();
            out.dateOffset = it.key();
        }
    }
    return true;
}

// Returns the reason, or an empty string when the journal mode is no obstacle. The -wal file is
// looked for separately from the state that inspect reports.
QString modeRefusal(const QString &file)
{
    const BooksDbFiles::State state = BooksDbFiles::inspect(file);
    if (state.walMode) {
        return tr("%1 is in WAL mode (write-ahead logging); the program writes only a library kept with a "
                  "rollback journal. Nothing was written or made.")
            .arg(file);
    }
    if (QFileInfo::exists(file + QLatin1String("-wal"))) {
        return tr("%1-wal is there: another program is writing the database in WAL mode. Nothing was written or made.")
            .arg(file);
    }
    return QString();
}

// Gives the first reason found, or an empty string. The journal mode is settled before the
// database is opened, and the time limit is set before the integrity check, which reads the whole
// file.
QString refusal(const QString &file)
{
    if (const QString why = modeRefusal(file); !why.isEmpty())
        return why;
    BooksDbFiles::Reader reader;
    if (!reader.open(file))
        return reader.errorString();
    SqliteDb &db = reader.db();
    db.setStatementTimeLimit(statementLimitMs(QFileInfo(file).size()));
    const QString check = db.integrityCheck();
    if (check != QLatin1String("ok"))
        return tr("the database fails its integrity check: %1").arg(check);
    if (const QString why = checkSchema(db); !why.isEmpty())
        return why;
    return QString();
}

// The division is in whole numbers and comes first, so only full steps of 5 MB count: 12 MB gives
// 2 steps and 10000 + 2000 = 12000 ms, and a file under 5 MB gets 10000. A negative size counts as
// 0.
qint64 statementLimitMs(qint64 fileSize)
{
    // The longest honest statement reads the whole file once (the integrity
    // check, a delete pass over the largest table): 10 s, and a second for
    // every 5 MB, the speed of a slow card behind USB 2.
    return 10000 + std::max<qint64>(fileSize, 0) / (5 * 1024 * 1024) * 1000;
}

// `when` is filled only if the answer is true. A hot journal of this program's own gives false, as
// write() rolls that back without asking.
bool hasForeignJournal(const QString &file, QString *when)
{
    const BooksDbFiles::State state = BooksDbFiles::inspect(file);
    if (state.journal != BooksDbFiles::Journal::Hot || state.ours)
        return false;
    if (when)
        *when = state.cutOff.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return true;
}

namespace {

bool copyFile(const QString &from, const QString &to, QString *error = nullptr)
{
    QString why;
    const bool ok = BooksDbFiles::copyFile(from, to, why);
    if (error)
        *error = why;
    return ok;
}

// The copy is what write() puts back when the file fails its check after the commit.
bool copyToBackup(const QString &file, QString &error)
{
    QString why;
    if (copyFile(file, file + QLatin1String(".bak"), &why))
        return true;
    error = tr("Can't make the copy %1.bak: %2").arg(file, why);
    return false;
}

// Applies the changes inside a transaction that the caller has begun and must end: a false result
// leaves the steps already made for the caller to roll back. It keeps references only, so the
// database and the changes must outlive it.
class Writer
{
public:
    Writer(SqliteDb &db, const BooksDbChanges &c)
        : m_db(db)
        , m_c(c)
    {
    }

    // Stops at the first step that fails. Removals go ahead of additions of the same kind; the
    // other way round, a delete by id could also take rows just inserted under that id.
    bool run()
    {
        return removeBooks() && moveBooks() && retitleBooks() && addBooks() && removeCollections()
            && addCollections() && changeCollections();
    }

private:
    // The reset makes the statement ready for the next set of values; the loops below prepare once
    // and run it for each item.
    bool step(SqliteDb::Statement &s)
    {
        const bool ok = s.exec();
        s.reset();
        return ok;
    }

    bool removeBooks()
    {
        if (m_c.removedBooks.isEmpty())
            return true;
        // The reader's positions, notes and highlights of a book that is gone.
        QStringList tables;
        for (const QString &table : contentTables()) {
            if (m_db.hasTable(table) && m_db.columns(table).contains(QStringLiteral("content_id"), Qt::CaseInsensitive))
                tables.append(table);
        }
        // Added without a test, since refusal() has already made sure that this table and its
        // content_id exist.
        tables.append(QStringLiteral("collections"));
        for (const QString &table : std::as_const(tables)) {
            if (!deleteWhereIn(table, QStringLiteral("content_id"), m_c.removedBooks))
                return false;
        }
        return deleteWhereIn(QStringLiteral("books"), QStringLiteral("_id"), m_c.removedBooks);
    }

    // One pass over the table for all the ids: the reader's tables have no
    // index on these columns, and a statement per id would read the table
    // once per id. Table and column names are this file's own.
    bool deleteWhereIn(const QString &table, const QString &column, const QList<qint64> &ids)
    {
        if (ids.isEmpty())
            return true;
        // The temporary table lives as long as the connection, so it is made on first use only; a
        // second CREATE would fail.
        if (!m_idTable) {
            if (!m_db.exec(QStringLiteral("CREATE TEMP TABLE shelfwise_ids (id INTEGER PRIMARY KEY)")))
                return false;
            m_idTable = true;
        }
        // Ids of an earlier call must go, as they may be of another kind: book 5 left in the list
        // would make removeCollections delete collection 5 too.
        if (!m_db.exec(QStringLiteral("DELETE FROM temp.shelfwise_ids")))
            return false;
        // The id is the primary key, so an id given twice would fail without OR IGNORE.
        SqliteDb::Statement insert = m_db.prepare(QStringLiteral("INSERT OR IGNORE INTO temp.shelfwise_ids (id) VALUES (?)"));
        for (qint64 id : ids) {
            insert.bind(1, id);
            if (!step(insert))
                return false;
        }
        return m_db.exec(QStringLiteral("DELETE FROM main.%1 WHERE %2 IN (SELECT id FROM temp.shelfwise_ids)").arg(table, column));
    }

    bool moveBooks()
    {
        SqliteDb::Statement s = m_db.prepare(QStringLiteral("UPDATE books SET file_path = ?, file_name = ? WHERE _id = ?"));
        // file_name repeats the end of file_path, so the two are set together.
        for (const BooksDbChanges::Move &m : m_c.moved) {
            s.bind(1, m.path);
            s.bind(2, fileNameOf(m.path));
            s.bind(3, m.id);
            if (!step(s))
                return false;
        }
        if (m_c.moved.isEmpty())
            return true;
        // Rows of the reader's tables that carry the book's path themselves follow it.
        if (!BooksDb::fillMoves(m_db, m_c))
            return false;
        // A table without a file_path column is skipped by the first half of the condition and is
        // no failure.
        for (const QString &table : BooksDbGuard::contentIdTables(m_db)) {
            if (m_db.columns(table).contains(QStringLiteral("file_path"), Qt::CaseInsensitive)
                && !m_db.exec(pathFollowsSql(QStringLiteral("main"), table)))
                return false;
        }
        return true;
    }

    // Title and author are written in each case, size and date only when known. A negative value
    // is bound as NULL, and COALESCE(NULL, file_size) keeps what the row has: -1 on a row of 5000
    // leaves 5000.
    bool retitleBooks()
    {
        SqliteDb::Statement s = m_db.prepare(QStringLiteral(
            "UPDATE books SET title = ?, author = ?, file_size = COALESCE(?, file_size), "
            "modified_date = COALESCE(?, modified_date) WHERE _id = ?"));
        for (const BooksDbChanges::Retitle &r : m_c.retitled) {
            s.bind(1, r.title);
            s.bind(2, r.author);
            s.bind(3, r.size < 0 ? QVariant() : QVariant(r.size));
            s.bind(4, r.modified < 0 ? QVariant() : QVariant(r.modified));
            s.bind(5, r.id);
            if (!step(s))
                return false;
        }
        return true;
    }

    // The ids come from the caller, not from SQLite, so they must be free in the table. All new
    // books share one source id and one added_date.
    bool addBooks()
    {
        SqliteDb::Statement s = m_db.prepare(QStringLiteral(
            "INSERT INTO books (_id, title, author, source_id, added_date, modified_date, file_path, file_name, "
            "file_size, mime_type, corrupted, prevent_delete) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"));
        for (const BooksDbChanges::NewBook &b : m_c.added) {
            s.bind(1, b.id);
            s.bind(2, b.title);
            s.bind(3, b.author);
            s.bind(4, m_c.sourceId);
            s.bind(5, m_c.now);
            s.bind(6, b.modified);
            s.bind(7, b.path);
            s.bind(8, fileNameOf(b.path));
            s.bind(9, b.size);
            // The type is worked out from the path only when the change names none.
            s.bind(10, b.mime.isEmpty() ? mimeType(b.path) : b.mime);
            if (!step(s))
                return false;
        }
        return true;
    }

    // Both calls take the same ids but look in different columns: collection_id for the
    // memberships, _id for the collections themselves.
    bool removeCollections()
    {
        return deleteWhereIn(QStringLiteral("collections"), QStringLiteral("collection_id"), m_c.removedCollections)
            && deleteWhereIn(QStringLiteral("collection"), QStringLiteral("_id"), m_c.removedCollections);
    }

    bool addCollections()
    {
        SqliteDb::Statement s
            = m_db.prepare(QStringLiteral("INSERT INTO collection (_id, title, source_id) VALUES (?, ?, ?)"));
        for (const BooksDbChanges::Collection &c : m_c.newCollections) {
            s.bind(1, c.id);
            s.bind(2, c.title);
            s.bind(3, m_c.sourceId);
            if (!step(s) || !setMembers(c))
                return false;
        }
        return true;
    }

    // Replaces the memberships as a whole: the old rows of all these collections go in one pass,
    // then the lists are inserted anew. So `members` must be complete, and an empty list empties
    // the collection. The title is not written here.
    bool changeCollections()
    {
        QList<qint64> ids;
        for (const BooksDbChanges::Collection &c : m_c.changedCollections)
            ids.append(c.id);
        if (!deleteWhereIn(QStringLiteral("collections"), QStringLiteral("collection_id"), ids))
            return false;
        for (const BooksDbChanges::Collection &c : m_c.changedCollections) {
            if (!setMembers(c))
                return false;
        }
        return true;
    }

    bool setMembers(const BooksDbChanges::Collection &c)
    {
        // On the card the membership rows get ids past the card's own, as the books do.
        const bool card = m_c.sourceId != 0;
        // Looked up once, at the first collection written, and counted on from there across the
        // others. If the last id is below CardIdBase the first new one is CardIdBase; if it is
        // CardIdBase + 4, the first is CardIdBase + 5.
        if (card && m_nextMemberId == 0)
            m_nextMemberId = std::max(lastId(m_db, QStringLiteral("collections")), CardIdBase - 1) + 1;
        SqliteDb::Statement s = m_db.prepare(card
                ? QStringLiteral("INSERT INTO collections (collection_id, content_id, added_order, _id) VALUES (?, ?, ?, ?)")
                : QStringLiteral("INSERT INTO collections (collection_id, content_id, added_order) VALUES (?, ?, ?)"));
        // The position in the list, from 0, becomes added_order, by which read() sorts the members
        // again.
        for (int i = 0; i < c.members.size(); ++i) {
            s.bind(1, c.id);
            s.bind(2, c.members.at(i));
            s.bind(3, qint64(i));
            if (card)
                s.bind(4, m_nextMemberId++);
            if (!step(s))
                return false;
        }
        return true;
    }

    SqliteDb &m_db;
    const BooksDbChanges &m_c;
    // The next _id for a membership row on the card; 0 until setMembers has looked it up.
    qint64 m_nextMemberId = 0;
    bool m_idTable = false; // temp.shelfwise_ids made
};

} // namespace

// True means the changes are in the file and it passed its check when read back, or that there was
// nothing to change. Recovery of a cut-off write is done even for empty changes, so the file may
// differ after such a call.
bool write(const QString &file, const BooksDbChanges &changes, QString &error, const WriteOptions &options)
{
    // Every refusal comes before anything is made beside the file.
    if (const QString why = refusal(file); !why.isEmpty()) {
        error = tr("Not written: %1").arg(why);
        return false;
    }
    const BooksDbFiles::State state = BooksDbFiles::inspect(file);
    if (state.journal == BooksDbFiles::Journal::Hot) {
        // A journal that carries this program's mark is rolled back without asking; another
        // program's needs the caller's consent through the options.
        if (!state.ours && !options.recoverForeignJournal) {
            error = tr("Not written: %1-journal holds a write of another program that was cut off on %2. It can be "
                       "rolled back as SQLite does it, after a copy of both files: answer Yes when the window asks, "
                       "or run \"shelfwise collections --write --recover\".")
                        .arg(file, state.cutOff.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            return false;
        }
        QString note;
        if (!BooksDbFiles::rollBack(file, state, statementLimitMs(QFileInfo(file).size()), note, error))
            return false;
        if (options.notes)
            options.notes->append(note);
    } else if (state.ours) {
        // A mark without a journal: that write ended (committed or never begun).
        BooksDbFiles::clearMark(file);
    }
    if (changes.isEmpty())
        return true;
    // Taken after the rollback above, so that the copy does not hold a half-finished write.
    if (!copyToBackup(file, error))
        return false;
    // Set before the database is opened for writing: if the program dies in the transaction, the
    // next call finds the journal together with the mark and knows it for its own.
    if (!BooksDbFiles::setMark(file, error)) {
        error = tr("Can't write %1: %2").arg(BooksDbFiles::markName(file), error);
        return false;
    }
    SqliteDb db;
    if (!db.open(file, false)) {
        error = tr("Can't open %1: %2").arg(file, db.errorString());
        BooksDbFiles::clearMark(file);
        return false;
    }
    db.setStatementTimeLimit(options.statementLimitMs > 0 ? options.statementLimitMs
                                                          : statementLimitMs(QFileInfo(file).size()));
    // The way out for each failure from here to the commit. The mark goes last, after the rollback
    // and the close, so that a journal still lying there would be known as this program's.
    const auto fail = [&](const QString &why) {
        error = tr("Not written (%1 is as it was): %2").arg(file, why);
        db.exec(QStringLiteral("ROLLBACK"));
        db.close();
        BooksDbFiles::clearMark(file);
        return false;
    };
    // The journal goes when the transaction ends, whatever mode the last writer chose.
    db.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    // The id lists of the deletes stay in memory, never beside the reader's file.
    db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    // IMMEDIATE takes the write lock now, so another writer is met here and not halfway through
    // the changes. The journal mode has to be set earlier, as SQLite does not change it within a
    // transaction.
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(db.errorString());
    // Snapshot and verification both lie inside the transaction, so no other program's write can
    // come between them and be taken for a change made here.
    BooksDbGuard guard(db, changes);
    QElapsedTimer checkTime;
    checkTime.start();
    if (!guard.snapshot())
        return fail(db.errorString());
    // Only the guard's own time is counted, not the writer's: 3 ms for the snapshot and 4 ms for
    // verify() give 7000000.
    qint64 checkNs = checkTime.nsecsElapsed();
    Writer writer(db, changes);
    if (!writer.run())
        return fail(db.errorString());
    checkTime.restart();
    const QString untouched = guard.verify();
    checkNs += checkTime.nsecsElapsed();
    if (options.checkNs)
        *options.checkNs = checkNs;
    if (!untouched.isEmpty())
        return fail(tr("the write was rolled back: %1").arg(untouched));
    // Done before the commit, while a bad result can still be undone by a rollback.
    const QString check = db.integrityCheck();
    if (check != QLatin1String("ok"))
        return fail(tr("the integrity check after the changes says: %1").arg(check));
    if (!db.exec(QStringLiteral("COMMIT")))
        return fail(db.errorString());
    // The mark is taken away only after the commit has succeeded and the connection is closed;
    // from then on there is no transaction left to recover.
    db.close();
    BooksDbFiles::clearMark(file);
    // Read back from the storage itself: a file system that loses writes
    // (a failing card, some FUSE drivers) shows here, not in SQLite's cache.
    SqliteDb written;
    // A file that can't even be opened gives its error text here, which is not "ok" and so leads
    // to the same restoring as a failed check.
    const QString after = written.open(file, true) ? written.integrityCheck() : written.errorString();
    written.close();
    if (after != QLatin1String("ok")) {
        // Both connections are closed by now, so the copy does not replace a file this function
        // still has open. The result is false even when restoring works, because the changes are
        // then not in the library.
        const bool restored = copyFile(file + QLatin1String(".bak"), file);
        error = restored ? tr("%1 failed its check once written (%2); the copy made before was put back.")
                               .arg(file, after)
                         : tr("%1 failed its check once written (%2), and the copy %1.bak could not be put back: "
                              "copy it over %1 before the reader is used.")
                               .arg(file, after);
        return false;
    }
    return true;
}

} // namespace BooksDb
