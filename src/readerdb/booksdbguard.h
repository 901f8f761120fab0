#pragma once
// The check that a books.db write did what its changes say and nothing
// else: triggers of the file run with our statements (the reader's own
// library has one), and what they do to rows the write leaves alone is
// found before the commit.

#include "readerdb/booksdb.h"

#include <QString>
#include <QStringList>

class SqliteDb;

namespace BooksDb {
// temp.shelfwise_moves (id, path, name) holds the planned moves.
bool fillMoves(SqliteDb &db, const BooksDbChanges &changes);
// The statement that gives the rows of `table` of the moved books their new
// file_path, in one pass (the reader's tables have no index on content_id).
QString pathFollowsSql(const QString &schema, const QString &table);
} // namespace BooksDb

class BooksDbGuard
{
public:
    BooksDbGuard(SqliteDb &db, const BooksDbChanges &changes);

    // Inside the transaction, before the first change: a copy (in memory)
    // of the rows the write must leave as they are, with the changes it
    // plans made to the copy. False on an SQL error.
    bool snapshot();
    // After the changes: an empty string when those rows are as expected,
    // else what differs, naming the table and the triggers that can change it.
    QString verify();

    // The tables with a "content_id" column that hold the reader's data of
    // a book (the collections' members excepted), found by their columns.
    static QStringList contentIdTables(SqliteDb &db);

private:
    bool fillIds();
    bool applyPlanToCopy();
    QString differs(const QString &table, const QString &copy, const QString &columns, const QString &where);
    QString triggersNaming(const QString &table);
    // "count sum" of the rows of content table `table` the write leaves alone.
    QString sumOf(int table);

    SqliteDb &m_db;
    const BooksDbChanges &m_c;
    QStringList m_contentTables; // with a snapshot each, in order
    QStringList m_columns; // the column list of each content table's snapshot
    QStringList m_sums; // sumOf() of each content table before the write
};
