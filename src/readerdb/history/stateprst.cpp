/*
 * Restores per-book rows and cache folders of a reader's SQLite database from an earlier copy.
 * Planning pairs the copy's books with today's, reads the old rows into transfers and registers a
 * callback on the media, so the database is not touched until that callback runs. The callback
 * inserts the rows first and moves the folders only if that succeeded. Books that have rows today
 * are left out when planning and checked for once more when writing, since time passes in between.
 */
#include "readerdb/history/stateprst.h"

#include "readerdb/booksdbview.h"
#include "readerdb/history/historydescribe.h"
#include "readerdb/history/statematch.h"
#include "readerdb/history/stateplan.h"
#include "readerdb/media.h"
#include "readerdb/sqlitedb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// The order is kept, so the index pairs that the matching returns also index the original book
// list. A negative size becomes an empty string instead of a number such as "-1".
QList<StateMatch::Book> rowBooks(const QList<BooksDbContent::Book> &books)
{
    QList<StateMatch::Book> out;
    for (const BooksDbContent::Book &b : books)
        out.append({b.path, b.size < 0 ? QString() : QString::number(b.size), b.author, b.title});
    return out;
}

QString cacheFolder(const QString &storageRoot, qint64 id)
{
    return QStringLiteral("%1/Sony_Reader/database/cache/books/%2").arg(storageRoot).arg(id);
}

// Appends to the list table by table, and a table that the copy lacks is passed over. When a
// statement can't be prepared, the rows of earlier tables are already in the list, so a caller has
// to drop it on false.
bool readRows(SqliteDb &db, qint64 oldId, QList<StatePrst::Row> &out, QString &error)
{
    for (const QString &table : BooksDb::contentTables()) {
        if (!db.hasTable(table))
            continue;
        QStringList columns = db.columns(table);
        // The row's own key is left out so that the later insert lets the database assign a new
        // one.
        columns.removeIf([](const QString &c) { return c.compare(QLatin1String("_id"), Qt::CaseInsensitive) == 0; });
        if (columns.isEmpty())
            continue;
        // Columns a and b give SELECT "a", "b". Sorting by _id makes the rows come back in the
        // copy's order, and they are inserted again in that order.
        SqliteDb::Statement s = db.prepare(QStringLiteral("SELECT \"%1\" FROM %2 WHERE content_id = ? ORDER BY _id")
                                               .arg(columns.join(QStringLiteral("\", \"")), table));
        if (!s.isValid()) {
            error = db.errorString();
            return false;
        }
        s.bind(1, oldId);
        while (s.step()) {
            StatePrst::Row row;
            row.table = table;
            row.columns = columns;
            for (int c = 0; c < columns.size(); ++c)
                row.values.append(s.value(c));
            out.append(row);
        }
    }
    return true;
}

} // namespace

namespace StatePrst {

// Counts with the same pairing as plan but changes nothing. Without a view, or when today's rows
// can't be read, the answer is 0 and the error text is dropped.
int lostCount(const Media &media, const LoadedCopy &kept)
{
    const BooksDbView *view = media.booksDbView();
    ReaderState::PrstRows today;
    QString error;
    if (!view || !ReaderState::prstRows(media.fileName(), today, error))
        return 0;
    const QList<BooksDbContent::Book> &now = view->content().books;
    int n = 0;
    // In each pair, first is an index into the copy's books and second one into today's.
    for (const auto &p : StateMatch::match(rowBooks(kept.rows.books), rowBooks(now))) {
        if (kept.state.contains(kept.rows.books.at(p.first).id) && !today.contains(now.at(p.second).id))
            ++n;
    }
    return n;
}

bool plan(Media &media, const HistoryCopy &copy, const LoadedCopy &kept, StatePlan &plan, QString &error)
{
    const BooksDbView *view = media.booksDbView();
    if (!view)
        return false;
    ReaderState::PrstRows today;
    if (!ReaderState::prstRows(media.fileName(), today, error))
        return false;
    SqliteDb db;
    if (!db.open(copy.databaseFile(), true)) {
        error = db.errorString();
        return false;
    }
    const QList<BooksDbContent::Book> &now = view->content().books;
    QList<Transfer> transfers;
    // Takes the ids of all today's books, not just the matched ones, because a cache folder may
    // belong to a book that has no counterpart in the copy.
    QList<qint64> todayIds;
    for (const BooksDbContent::Book &b : now)
        todayIds.append(b.id);
    for (const auto &p : StateMatch::match(rowBooks(kept.rows.books), rowBooks(now))) {
        const BooksDbContent::Book &from = kept.rows.books.at(p.first);
        const BooksDbContent::Book &to = now.at(p.second);
        if (!kept.state.contains(from.id))
            continue;
        // Rows of today win: the book is reported as read since and gets no transfer.
        if (today.contains(to.id)) {
            plan.readSince.append(to.path);
            continue;
        }
        Transfer t {from.id, to.id, to.path, {}};
        if (!readRows(db, from.id, t.rows, error))
            return false;
        transfers.append(t);
        // The old path is filled in only for a moved book, which is how the printed plan knows
        // when to mention it.
        plan.brought.append({to.id, to.path, from.id, from.path == to.path ? QString() : from.path,
            ReaderState::describe(kept.state.value(from.id))});
    }
    const QString root = media.deviceRoot();
    // A dry run: it yields the lines for the plan and renames nothing. The callback below works
    // the moves out again from the folders it then finds.
    plan.folders = moveCacheFolders(root, transfers, todayIds, true);
    const QString file = media.fileName();
    // The lambda captures copies because it runs after this function has returned. If the write
    // fails, the folders keep their old names.
    media.setAfterWrite([file, root, transfers, todayIds](QString &why) {
        if (!write(file, transfers, why))
            return false;
        moveCacheFolders(root, transfers, todayIds, false);
        return true;
    });
    return true;
}

// Inserts the rows of all transfers or none of them. A transfer that no longer applies is skipped
// without failing the rest.
bool write(const QString &dbFile, const QList<Transfer> &transfers, QString &error)
{
    SqliteDb db;
    // BEGIN IMMEDIATE takes the write lock at once, so no other connection can write between the
    // checks below and the inserts.
    if (!db.open(dbFile, false) || !db.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        error = db.errorString();
        return false;
    }
    // Holds the content tables that today's database has, with their columns. The keys double as
    // the list of tables to search for existing rows.
    QHash<QString, QStringList> columns;
    for (const QString &table : BooksDb::contentTables()) {
        if (db.hasTable(table))
            columns.insert(table, db.columns(table));
    }
    // The message is fetched before the rollback, which is itself a call on the database and could
    // replace it.
    const auto fail = [&] {
        error = db.errorString();
        db.exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    for (const Transfer &t : transfers) {
        // Read since the plan was made, or a row gone: today's stays as it is.
        bool skip = false;
        {
            SqliteDb::Statement s = db.prepare(QStringLiteral("SELECT 1 FROM books WHERE _id = ?"));
            s.bind(1, t.newId);
            skip = !s.step();
        }
        // One row in one table is enough to skip the book, so the loop stops at the first hit.
        for (auto it = columns.constBegin(); !skip && it != columns.constEnd(); ++it) {
            SqliteDb::Statement s = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE content_id = ? LIMIT 1").arg(it.key()));
            s.bind(1, t.newId);
            skip = s.step();
        }
        if (skip)
            continue;
        for (const Row &row : t.rows) {
            // A table that is missing today gives an empty list here, so no column passes the test
            // below and the row is dropped.
            const QStringList have = columns.value(row.table);
            QStringList names;
            QVariantList values;
            for (int i = 0; i < row.columns.size(); ++i) {
                // A column that today's table lacks is left out, so a copy with a different schema
                // can still be brought back.
                if (!have.contains(row.columns.at(i), Qt::CaseInsensitive))
                    continue;
                names.append(row.columns.at(i));
                const QString c = row.columns.at(i).toLower();
                // With old id 12 and new id 40, a content_id of 12 is written as 40, and file_path
                // becomes today's path. Other values go over unchanged.
                values.append(c == QLatin1String("content_id") ? QVariant(t.newId)
                        : c == QLatin1String("file_path")      ? QVariant(t.path)
                                                               : row.values.at(i));
            }
            if (names.isEmpty())
                continue;
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks.append(QStringLiteral("?"));
            SqliteDb::Statement s = db.prepare(QStringLiteral("INSERT INTO %1 (\"%2\") VALUES (%3)")
                                                   .arg(row.table, names.join(QStringLiteral("\", \"")),
                                                       marks.join(QStringLiteral(", "))));
            // SQLite numbers its parameters from 1, the list from 0.
            for (int i = 0; i < values.size(); ++i)
                s.bind(i + 1, values.at(i));
            if (!s.exec())
                return fail();
        }
    }
    if (!db.exec(QStringLiteral("COMMIT")))
        return fail();
    return true;
}

// Decides on all moves before the first rename, so a rename can't change the outcome of a later
// check. For example, 5 -> 9 is moved if folder 5 exists, folder 9 does not and no book of today
// has id 5.
QStringList moveCacheFolders(const QString &storageRoot, const QList<Transfer> &transfers,
    const QList<qint64> &todayIds, bool dryRun)
{
    const QSet<qint64> today(todayIds.begin(), todayIds.end());
    QStringList moved;
    QList<QPair<QString, QString>> moves;
    for (const Transfer &t : transfers) {
        if (t.oldId == t.newId || !QFileInfo(cacheFolder(storageRoot, t.oldId)).isDir())
            continue;
        // A folder named by an id that is a book's today may be that book's
        // own; a target the reader made anew is today's.
        if (today.contains(t.oldId) || QFileInfo::exists(cacheFolder(storageRoot, t.newId)))
            continue;
        moves.append({cacheFolder(storageRoot, t.oldId), cacheFolder(storageRoot, t.newId)});
        moved.append(QStringLiteral("%1 -> %2").arg(t.oldId).arg(t.newId));
    }
    if (dryRun)
        return moved;
    for (const auto &m : moves)
        QDir().rename(m.first, m.second);
    return moved;
}

} // namespace StatePrst
