/*
 * Builds and inspects a reader's storage on disk, with SQLite rows that match the book files. The
 * constructor makes the folders, create() must then lay down the tables, and after that books and
 * collections can be added in any order that has the book ids ready for addCollection. Each method
 * that touches the database opens its own connection for the length of the call, so the only state
 * shared between calls is the root path and the files below it. The reading methods query the file
 * afresh and so see changes made by other code.
 */
#pragma once
// A PRS-T storage for the tests and the bench: book files under
// "Sony_Reader/media/books" and a books.db made from the reader's schema,
// with rows in every table a book's data lives in.

#include "readerdb/booksdb.h"
#include "readerdb/sqlitedb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

class PrstLibrary
{
public:
    // Every table keyed by content_id, as the reader has them.
    static QStringList contentTables() { return BooksDb::contentTables(); }
    // The ones whose rows also carry the book's path.
    static bool hasPath(const QString &table)
    {
        // Both create() and addRow() ask this, so that the path is bound only for tables that were
        // given the column.
        return table == QLatin1String("bookmark") || table == QLatin1String("annotation");
    }

    explicit PrstLibrary(const QString &root)
        : m_root(root)
    {
        // SQLite can create a database file but not the folder above it, so the folders come
        // first. mkpath also makes missing parents and accepts existing ones.
        QDir().mkpath(m_root + QStringLiteral("/Sony_Reader/database"));
        QDir().mkpath(booksRoot());
    }

    QString root() const { return m_root; }
    QString booksRoot() const { return m_root + QStringLiteral("/Sony_Reader/media/books"); }
    QString databaseFile() const { return m_root + QLatin1Char('/') + BooksDb::fileName(); }
    // This is the form stored in file_path, without the root: "a/b.txt" becomes
    // "Sony_Reader/media/books/a/b.txt".
    QString relative(const QString &inBooks) const { return QStringLiteral("Sony_Reader/media/books/") + inBooks; }

    // The schema; `extras` adds a column to books and a table the update does not know.
    bool create(bool extras = false)
    {
        SqliteDb db;
        if (!db.create(databaseFile()))
            return false;
        // The %1 at the end of the books columns becomes either nothing or the extra column.
        // addRow() does not name that column, so its rows carry the default 'kept', and a test can
        // see whether the value survives.
        QStringList sql = {
            QStringLiteral("CREATE TABLE books (_id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, author TEXT, "
                           "kana_title TEXT, kana_author TEXT, title_key TEXT, author_key TEXT, source_id INTEGER, "
                           "added_date INTEGER, modified_date INTEGER, reading_time INTEGER, purchased_date INTEGER, "
                           "file_path TEXT, file_name TEXT, file_size INTEGER, thumbnail TEXT, mime_type TEXT, "
                           "corrupted INTEGER, expiration_date INTEGER, prevent_delete INTEGER, sony_id TEXT, "
                           "periodical_name TEXT, kana_periodical_name TEXT, periodical_name_key TEXT, "
                           "publication_date INTEGER, conforms_to TEXT, description TEXT, logos TEXT%1)")
                .arg(extras ? QStringLiteral(", later_column TEXT DEFAULT 'kept'") : QString()),
            QStringLiteral("CREATE TABLE collection (_id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, "
                           "kana_title TEXT, source_id INTEGER, uuid TEXT)"),
            QStringLiteral("CREATE TABLE collections (_id INTEGER PRIMARY KEY AUTOINCREMENT, collection_id INTEGER, "
                           "content_id INTEGER, added_order INTEGER)"),
        };
        // Bookmarks and notes carry the book's path as well, as on the reader.
        for (const QString &table : contentTables())
            sql.append(QStringLiteral("CREATE TABLE %1 (_id INTEGER PRIMARY KEY AUTOINCREMENT, content_id INTEGER, "
                                      "note TEXT%2)")
                           .arg(table, hasPath(table) ? QStringLiteral(", file_path TEXT, mark INTEGER") : QString()));
        if (extras)
            sql.append(QStringLiteral("CREATE TABLE later_table (_id INTEGER PRIMARY KEY, content_id INTEGER, x TEXT)"));
        for (const QString &s : std::as_const(sql)) {
            if (!db.exec(s))
                return false;
        }
        return true;
    }

    // A book file (its contents `data`) with its row; `offset` ms are added to the
    // file's time in modified_date, as the reader does.
    qint64 addBook(const QString &inBooks, const QByteArray &data, qint64 sourceId, const QString &title,
        const QString &author, qint64 offset = 0, bool row = true, qint64 id = 0)
    {
        // The file is written even when no row is wanted, which gives a book on disk that the
        // database does not know. The 0 returned then is not a row id.
        writeFile(inBooks, data);
        if (!row)
            return 0;
        // The file has to exist by now, since its time is read back from disk. An offset of 1500
        // makes modified_date 1.5 seconds later than the file's own time.
        return addRow(relative(inBooks), qint64(data.size()), sourceId, title, author,
            QFileInfo(booksRoot() + QLatin1Char('/') + inBooks).lastModified().toMSecsSinceEpoch() + offset, id);
    }

    // Touches only the database, so it can also record a book whose file does not exist. Returns
    // the _id of the new books row.
    qint64 addRow(const QString &path, qint64 size, qint64 sourceId, const QString &title, const QString &author,
        qint64 modified, qint64 id = 0)
    {
        SqliteDb db;
        db.open(databaseFile(), false);
        // Bind positions count from 1 and follow the question marks, not the column list:
        // added_date is a literal 1, so modified_date is position 5. Columns not named here take
        // their defaults.
        SqliteDb::Statement s = db.prepare(QStringLiteral(
            "INSERT INTO books (_id, title, author, source_id, added_date, modified_date, file_path, file_name, "
            "file_size, mime_type, corrupted, prevent_delete) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, 0)"));
        // Binding NULL to the integer primary key lets SQLite choose the number; an id other than
        // 0 is used as given.
        s.bind(1, id ? QVariant(id) : QVariant());
        s.bind(2, title);
        s.bind(3, author);
        s.bind(4, sourceId);
        s.bind(5, modified);
        s.bind(6, path);
        // The name is what follows the last slash. Without a slash lastIndexOf gives -1, and the
        // cut starts at 0 and keeps the whole path.
        s.bind(7, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        s.bind(8, size);
        s.bind(9, BooksDb::mimeType(path));
        s.exec();
        // Has to be read before the loop, because each insert below changes the last row id.
        const qint64 rowId = db.lastInsertId();
        // The reader's data of the book: a position and a note in every table.
        for (const QString &table : contentTables()) {
            // A table name cannot be a bound parameter, so it is put into the text. The third
            // value is bound below only if this statement has a third question mark.
            SqliteDb::Statement c = db.prepare(hasPath(table)
                    ? QStringLiteral("INSERT INTO %1 (content_id, note, file_path, mark) VALUES (?, ?, ?, 7)").arg(table)
                    : QStringLiteral("INSERT INTO %1 (content_id, note) VALUES (?, ?)").arg(table));
            c.bind(1, rowId);
            // The title makes the note traceable to its book: "Dune" gives "data of Dune" in every
            // content table.
            c.bind(2, QStringLiteral("data of %1").arg(title));
            if (hasPath(table))
                c.bind(3, path);
            c.exec();
        }
        return rowId;
    }

    // `uuid`: what the reader gives a collection made on it.
    qint64 addCollection(const QString &title, const QList<qint64> &members, qint64 sourceId = 0,
        const QString &uuid = QString())
    {
        SqliteDb db;
        db.open(databaseFile(), false);
        SqliteDb::Statement s
            = db.prepare(QStringLiteral("INSERT INTO collection (title, source_id, uuid) VALUES (?, ?, ?)"));
        s.bind(1, title);
        s.bind(2, sourceId);
        // An empty uuid is stored as NULL rather than as an empty text.
        s.bind(3, uuid.isEmpty() ? QVariant() : QVariant(uuid));
        s.exec();
        const qint64 id = db.lastInsertId();
        // The position in the list becomes added_order: members 5 and 3 are stored with 0 and 1,
        // and collections() reads them back in that order. An empty list leaves a collection
        // without entries.
        for (int i = 0; i < members.size(); ++i) {
            SqliteDb::Statement m = db.prepare(
                QStringLiteral("INSERT INTO collections (collection_id, content_id, added_order) VALUES (?, ?, ?)"));
            m.bind(1, id);
            m.bind(2, members.at(i));
            m.bind(3, qint64(i));
            m.exec();
        }
        return id;
    }

    void writeFile(const QString &inBooks, const QByteArray &data) const
    {
        const QString path = booksRoot() + QLatin1Char('/') + inBooks;
        QDir().mkpath(QFileInfo(path).path());
        // An existing file is replaced. The file closes when f goes out of scope, so the caller
        // finds the data on disk after the return.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }

    // "path -> _id", "title -> [paths in order]", and the rows of a table, read
    // straight from the file.
    QMap<QString, qint64> idsByPath() const
    {
        QMap<QString, qint64> out;
        SqliteDb db;
        db.open(databaseFile(), true);
        // The path is the key of the map, so of two rows with the same path only the one read
        // later remains.
        SqliteDb::Statement s = db.prepare(QStringLiteral("SELECT file_path, _id FROM books"));
        while (s.step())
            out.insert(s.text(0), s.int64(1));
        return out;
    }

    QMap<QString, QStringList> collections() const
    {
        QMap<QString, QStringList> out;
        SqliteDb db;
        db.open(databaseFile(), true);
        // The left joins keep a collection that has no members; it comes back as a single row with
        // a NULL path.
        SqliteDb::Statement s = db.prepare(QStringLiteral(
            "SELECT c.title, b.file_path FROM collection c LEFT JOIN collections m ON m.collection_id = c._id "
            "LEFT JOIN books b ON b._id = m.content_id ORDER BY c._id, m.added_order"));
        while (s.step()) {
            // Looking the title up creates its entry before the NULL check, so an empty collection
            // appears with an empty list. A member whose book row is gone is left out, and
            // collections with the same title share one list.
            QStringList &paths = out[s.text(0)];
            if (!s.isNull(1))
                paths.append(s.text(1));
        }
        return out;
    }

    QList<qint64> contentIds(const QString &table) const
    {
        QList<qint64> out;
        SqliteDb db;
        db.open(databaseFile(), true);
        // Sorted, with repeated ids kept, so a test can compare the whole list and notice doubled
        // rows.
        SqliteDb::Statement s = db.prepare(QStringLiteral("SELECT content_id FROM %1 ORDER BY content_id").arg(table));
        while (s.step())
            out.append(s.int64(0));
        return out;
    }

    // Gives the first column of the first row, or an invalid QVariant if the query finds no row.
    QVariant value(const QString &sql) const
    {
        SqliteDb db;
        db.open(databaseFile(), true);
        SqliteDb::Statement s = db.prepare(sql);
        return s.step() ? s.value(0) : QVariant();
    }

private:
    QString m_root;
};
