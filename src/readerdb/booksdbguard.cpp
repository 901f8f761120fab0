/*
 * Checks that a write to the library changed what its plan says and left the other compared rows
 * alone, even when triggers in the file run along. snapshot() goes before the changes: it puts id
 * lists and copies of rows into temp tables, sums up the rows too many to copy, and applies the
 * plan to the copies. verify() goes after the changes and compares the real tables with those
 * copies and sums. Both need the same connection, which owns the temp tables, and m_contentTables,
 * m_columns and m_sums share one index.
 */
#include "readerdb/booksdbguard.h"

#include "readerdb/sqlitedb.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BooksDb", text);
}

// Names come from the file: quoted, never pasted bare.
QString quoted(const QString &name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// "Books/Ann/a.epub" gives "a.epub"; without a slash lastIndexOf() is -1 and the whole path comes
// back.
QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool fillIdTable(SqliteDb &db, const QString &table, const QList<qint64> &ids)
{
    // A temp table lasts as long as its connection, so one left from an earlier call is emptied
    // and used again. The table name goes in unquoted and must be a plain identifier.
    if (!db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY)").arg(table))
        || !db.exec(QStringLiteral("DELETE FROM temp.%1").arg(table)))
        return false;
    SqliteDb::Statement s = db.prepare(QStringLiteral("INSERT OR IGNORE INTO temp.%1 (id) VALUES (?)").arg(table));
    for (qint64 id : ids) {
        s.bind(1, id);
        if (!s.exec())
            return false;
        s.reset();
    }
    return true;
}

} // namespace

namespace BooksDb {

bool fillMoves(SqliteDb &db, const BooksDbChanges &c)
{
    if (!db.exec(QStringLiteral(
            "CREATE TEMP TABLE IF NOT EXISTS shelfwise_moves (id INTEGER PRIMARY KEY, path TEXT, name TEXT)"))
        || !db.exec(QStringLiteral("DELETE FROM temp.shelfwise_moves")))
        return false;
    // If a book is moved twice in the list, the later path wins.
    SqliteDb::Statement s = db.prepare(QStringLiteral("INSERT OR REPLACE INTO temp.shelfwise_moves VALUES (?, ?, ?)"));
    for (const BooksDbChanges::Move &m : c.moved) {
        s.bind(1, m.id);
        s.bind(2, m.path);
        s.bind(3, fileNameOf(m.path));
        if (!s.exec())
            return false;
        s.reset();
    }
    return true;
}

// Gives the rows of moved books their new path; `content_id` in the subquery is the outer row's,
// as the moves table has no such column. Without the last WHERE, rows of books that did not move
// would get a NULL path. The table must have both content_id and file_path.
QString pathFollowsSql(const QString &schema, const QString &table)
{
    return QStringLiteral("UPDATE %1.%2 SET file_path = (SELECT path FROM temp.shelfwise_moves m WHERE m.id = content_id) "
                          "WHERE content_id IN (SELECT id FROM temp.shelfwise_moves)")
        .arg(schema, quoted(table));
}

} // namespace BooksDb

BooksDbGuard::BooksDbGuard(SqliteDb &db, const BooksDbChanges &changes)
    : m_db(db)
    , m_c(changes)
{
}

QStringList BooksDbGuard::contentIdTables(SqliteDb &db)
{
    QStringList tables;
    // Tables are found by their content_id column, not from a fixed list, so ones the program does
    // not know are checked too. "books" and "collections" are left out because verify() compares
    // them on their own. The underscore is escaped since LIKE takes it for any character.
    SqliteDb::Statement s = db.prepare(QStringLiteral(
        "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name <> 'collections' AND name <> 'books' ORDER BY name"));
    while (s.step())
        tables.append(s.text(0));
    QStringList out;
    for (const QString &table : std::as_const(tables)) {
        if (db.columns(table).contains(QStringLiteral("content_id"), Qt::CaseInsensitive))
            out.append(table);
    }
    return out;
}

bool BooksDbGuard::fillIds()
{
    QList<qint64> collectionsRewritten = m_c.removedCollections;
    for (const BooksDbChanges::Collection &c : m_c.changedCollections)
        collectionsRewritten.append(c.id);
    // The removed ids must be in place before "kept" is filled from them: with books 1, 2 and 3
    // and book 2 removed, kept is 1 and 3. It is taken before the write, so new books are not in
    // it. "Rewritten" holds removed and changed collections, "dropped" just the removed ones.
    return fillIdTable(m_db, QStringLiteral("shelfwise_removed"), m_c.removedBooks)
        && fillIdTable(m_db, QStringLiteral("shelfwise_rewritten"), collectionsRewritten)
        && fillIdTable(m_db, QStringLiteral("shelfwise_dropped"), m_c.removedCollections)
        && fillIdTable(m_db, QStringLiteral("shelfwise_kept"), {})
        && m_db.exec(QStringLiteral("INSERT OR IGNORE INTO temp.shelfwise_kept SELECT _id FROM main.books "
                                    "WHERE _id NOT IN (SELECT id FROM temp.shelfwise_removed)"))
        && BooksDb::fillMoves(m_db, m_c);
}

// Must run before the first change, or the changes would be taken for the original state. The
// copies are created without IF NOT EXISTS, so a second snapshot fails while those of the first
// exist.
bool BooksDbGuard::snapshot()
{
    if (!m_db.addRowHash() || !fillIds())
        return false;
    m_sums.clear();
    m_contentTables = contentIdTables(m_db);
    m_columns.clear();
    for (int i = 0; i < m_contentTables.size(); ++i) {
        QStringList columns;
        for (const QString &c : m_db.columns(m_contentTables.at(i)))
            columns.append(quoted(c));
        m_columns.append(columns.join(QLatin1String(", ")));
        // The moved books' rows change (their path): copied to compare row by
        // row. The rest of the kept books' rows must not: a count and a sum.
        if (!m_db.exec(QStringLiteral("CREATE TEMP TABLE shelfwise_copy%1 AS SELECT %2 FROM main.%3 "
                                      "WHERE content_id IN (SELECT id FROM temp.shelfwise_moves)")
                           .arg(i)
                           .arg(m_columns.last(), quoted(m_contentTables.at(i)))))
            return false;
        m_sums.append(sumOf(i));
        // COUNT gives a row even for an empty table, so an empty string here means the query
        // failed.
        if (m_sums.last().isEmpty())
            return false;
    }
    // Deletions are applied by not copying the rows. A collection with members 1, 2, 3 at
    // added_order 0, 1, 2 that loses book 2 is expected to keep 1 at 0 and 3 at 2, so the write
    // must not close the gap. Members of changed collections are left out here and come from the
    // plan in applyPlanToCopy().
    return m_db.exec(QStringLiteral("CREATE TEMP TABLE shelfwise_books (_id INTEGER PRIMARY KEY, title, author, "
                                    "file_path, file_name)"))
        && m_db.exec(QStringLiteral("INSERT OR IGNORE INTO temp.shelfwise_books SELECT _id, title, author, file_path, "
                                    "file_name FROM main.books WHERE _id IN (SELECT id FROM temp.shelfwise_kept)"))
        && m_db.exec(QStringLiteral("CREATE TEMP TABLE shelfwise_collection AS SELECT _id, title FROM main.collection "
                                    "WHERE _id NOT IN (SELECT id FROM temp.shelfwise_dropped)"))
        && m_db.exec(QStringLiteral("CREATE TEMP TABLE shelfwise_members AS SELECT collection_id, content_id, added_order "
                                    "FROM main.collections WHERE collection_id NOT IN (SELECT id FROM temp.shelfwise_rewritten) "
                                    "AND content_id NOT IN (SELECT id FROM temp.shelfwise_removed)"))
        && applyPlanToCopy();
}

bool BooksDbGuard::applyPlanToCopy()
{
    for (int i = 0; i < m_contentTables.size(); ++i) {
        if (m_db.columns(m_contentTables.at(i)).contains(QStringLiteral("file_path"), Qt::CaseInsensitive)
            && !m_db.exec(BooksDb::pathFollowsSql(QStringLiteral("temp"), QStringLiteral("shelfwise_copy%1").arg(i))))
            return false;
    }
    if (!m_db.exec(QStringLiteral(
            "UPDATE temp.shelfwise_books SET file_path = m.path, file_name = m.name FROM temp.shelfwise_moves m "
            "WHERE m.id = shelfwise_books._id")))
        return false;
    SqliteDb::Statement retitle
        = m_db.prepare(QStringLiteral("UPDATE temp.shelfwise_books SET title = ?, author = ? WHERE _id = ?"));
    // Size and modification time are not mirrored: the copy has no columns for them, so verify()
    // does not check them.
    for (const BooksDbChanges::Retitle &r : m_c.retitled) {
        retitle.bind(1, r.title);
        retitle.bind(2, r.author);
        retitle.bind(3, r.id);
        if (!retitle.exec())
            return false;
        retitle.reset();
    }
    SqliteDb::Statement add = m_db.prepare(QStringLiteral("INSERT OR REPLACE INTO temp.shelfwise_books VALUES (?, ?, ?, ?, ?)"));
    for (const BooksDbChanges::NewBook &b : m_c.added) {
        // The bind order follows the column order snapshot() created the table with.
        add.bind(1, b.id);
        add.bind(2, b.title);
        add.bind(3, b.author);
        add.bind(4, b.path);
        add.bind(5, fileNameOf(b.path));
        if (!add.exec())
            return false;
        add.reset();
    }
    SqliteDb::Statement collection = m_db.prepare(QStringLiteral("INSERT INTO temp.shelfwise_collection VALUES (?, ?)"));
    SqliteDb::Statement member = m_db.prepare(QStringLiteral("INSERT INTO temp.shelfwise_members VALUES (?, ?, ?)"));
    // A member's place in the list is its added_order: members 12, 7, 9 become rows with 0, 1, 2.
    const auto addMembers = [&](const BooksDbChanges::Collection &c) {
        for (int i = 0; i < c.members.size(); ++i) {
            member.bind(1, c.id);
            member.bind(2, c.members.at(i));
            member.bind(3, qint64(i));
            if (!member.exec())
                return false;
            member.reset();
        }
        return true;
    };
    for (const BooksDbChanges::Collection &c : m_c.newCollections) {
        collection.bind(1, c.id);
        collection.bind(2, c.title);
        if (!collection.exec() || !addMembers(c))
            return false;
        collection.reset();
    }
    // Their title is not taken from the plan: the copy keeps the one the library had.
    for (const BooksDbChanges::Collection &c : m_c.changedCollections) {
        if (!addMembers(c))
            return false;
    }
    return true;
}

// EXCEPT runs both ways: the first query finds expected rows that are missing or altered, the
// second finds rows nobody planned. It also treats two NULLs as equal, which "=" would not.
// `where` narrows just the real table, as the copy already holds the chosen rows, and it must
// begin with a space.
QString BooksDbGuard::differs(const QString &table, const QString &copy, const QString &columns, const QString &where)
{
    const QString current = QStringLiteral("SELECT %1 FROM main.%2%3").arg(columns, quoted(table), where);
    const QString expected = QStringLiteral("SELECT %1 FROM temp.%2").arg(columns, copy);
    for (const QString &sql : {QStringLiteral("SELECT 1 FROM (%1 EXCEPT %2) LIMIT 1").arg(expected, current),
             QStringLiteral("SELECT 1 FROM (%1 EXCEPT %2) LIMIT 1").arg(current, expected)}) {
        SqliteDb::Statement s = m_db.prepare(sql);
        // A comparison that fails counts as a difference, so an error can't pass for a match.
        if (s.step() || !m_db.errorString().isEmpty()) {
            const QString why = m_db.errorString().isEmpty()
                ? tr("rows of table \"%1\" that the update does not change were changed").arg(table)
                : tr("table \"%1\" could not be compared: %2").arg(table, m_db.errorString());
            return why + triggersNaming(table);
        }
    }
    return QString();
}

QString BooksDbGuard::triggersNaming(const QString &table)
{
    // The triggers whose text names the table are the ones that can have changed it.
    QStringList named;
    // The name must stand as a whole word, quoted or not: "note" is not found in "notes" or
    // "my_note".
    const QRegularExpression word(QStringLiteral("(^|[^A-Za-z0-9_])\"?%1\"?($|[^A-Za-z0-9_])")
                                      .arg(QRegularExpression::escape(table)),
        QRegularExpression::CaseInsensitiveOption);
    SqliteDb::Statement s
        = m_db.prepare(QStringLiteral("SELECT name, tbl_name, sql FROM main.sqlite_master WHERE type = 'trigger' ORDER BY name"));
    while (s.step()) {
        const QString sql = s.text(2);
        // The part before BEGIN names the table that fires the trigger, not one it changes. For
        // "AFTER INSERT ON books BEGIN DELETE FROM notes", "notes" matches and "books" does not. A
        // body that merely reads the table matches too, so the result is a hint.
        const qsizetype begin = sql.indexOf(QRegularExpression(QStringLiteral("\\bBEGIN\\b"), QRegularExpression::CaseInsensitiveOption));
        if (word.match(begin < 0 ? sql : sql.mid(begin)).hasMatch())
            named.append(tr("trigger \"%1\" on %2").arg(s.text(0), s.text(1)));
    }
    return named.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(named.join(QLatin1String(", ")));
}

QString BooksDbGuard::sumOf(int table)
{
    // Covers books that are neither removed nor moved: with 2 removed, 3 moved and 4 new, just the
    // rows of book 1 count. TOTAL adds in floating point, where SUM could stop with an integer
    // overflow.
    SqliteDb::Statement s = m_db.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(shelfwise_row_hash(%1)) FROM main.%2 "
                                                        "WHERE content_id IN (SELECT id FROM temp.shelfwise_kept) "
                                                        "AND content_id NOT IN (SELECT id FROM temp.shelfwise_moves)")
                                             .arg(m_columns.at(table), quoted(m_contentTables.at(table))));
    return s.step() ? s.text(0) + QLatin1Char(' ') + s.text(1) : QString();
}

QString BooksDbGuard::verify()
{
    for (int i = 0; i < m_contentTables.size(); ++i) {
        const QString &table = m_contentTables.at(i);
        // A query that fails now gives an empty string, which differs from the stored sum and is
        // reported as a change.
        if (sumOf(i) != m_sums.at(i))
            return tr("rows of table \"%1\" that the update does not change were changed").arg(table) + triggersNaming(table);
        const QString why = differs(table, QStringLiteral("shelfwise_copy%1").arg(i), m_columns.at(i),
            QStringLiteral(" WHERE content_id IN (SELECT id FROM temp.shelfwise_moves)"));
        if (!why.isEmpty())
            return why;
    }
    // No WHERE here: the copy stands for the whole table after the write, so a book that is
    // missing or one too many shows up as well.
    QString why = differs(QStringLiteral("books"), QStringLiteral("shelfwise_books"),
        QStringLiteral("_id, title, author, file_path, file_name"), QString());
    if (why.isEmpty())
        why = differs(QStringLiteral("collection"), QStringLiteral("shelfwise_collection"), QStringLiteral("_id, title"), QString());
    if (why.isEmpty())
        why = differs(QStringLiteral("collections"), QStringLiteral("shelfwise_members"),
            QStringLiteral("collection_id, content_id, added_order"), QString());
    return why;
}
