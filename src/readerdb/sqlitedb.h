#pragma once
// A thin owner of an SQLite connection and its prepared statements: every
// value goes in through a bound parameter, every failure comes back as text.

#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDb
{
public:
    class Statement
    {
    public:
        Statement(Statement &&other) noexcept;
        Statement &operator=(Statement &&) = delete;
        ~Statement();
        bool isValid() const { return m_stmt != nullptr; }
        // 1-based, as SQLite counts them.
        void bind(int index, const QVariant &value);
        void bind(int index, qint64 value);
        void bind(int index, const QString &value);
        // True while there is a row; false at the end or on an error.
        bool step();
        // Runs to the end; false on an error.
        bool exec();
        void reset();
        int columnCount() const;
        int columnIndex(const QString &name) const; // -1 when there is none
        bool isNull(int column) const;
        qint64 int64(int column) const;
        QString text(int column) const;
        QVariant value(int column) const;

    private:
        friend class SqliteDb;
        Statement(SqliteDb &db, sqlite3_stmt *stmt);
        SqliteDb *m_db;
        sqlite3_stmt *m_stmt;
    };

    SqliteDb();
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    // Opens an existing file; never creates one.
    bool open(const QString &fileName, bool readOnly);
    // Read-only, without locks and without looking for a journal or a
    // write-ahead log: SQLite then creates no file beside it. Only for a
    // file nothing writes and no -wal with content stands beside.
    bool openImmutable(const QString &fileName);
    // Creates the file when missing (tests, the demo reader).
    bool create(const QString &fileName);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    Statement prepare(const QString &sql);
    // For statements without parameters.
    bool exec(const QString &sql);
    bool hasTable(const QString &table);
    // Column names of a table, in order.
    QStringList columns(const QString &table);
    // "ok", or the problems PRAGMA integrity_check lists.
    QString integrityCheck();
    qint64 lastInsertId() const;
    int changes() const;

    // The last error, or an empty string.
    QString errorString() const { return m_error; }

    // Every step of a statement past this many ms is interrupted (a trigger
    // of the file that never ends must not hang the program); 0: no bound.
    void setStatementTimeLimit(qint64 ms) { m_limitMs = ms; }
    // Whether the last failure was that bound.
    bool timedOut() const { return m_timedOut; }
    // Makes shelfwise_row_hash(...) callable by this connection's own
    // statements (never by the file's schema): a 32-bit hash of its
    // arguments' types and values, to sum a table's rows in one pass.
    bool addRowHash();
    // What the statements of the connection changed, triggers included.
    qint64 totalChanges() const;

private:
    bool openWith(const QString &fileName, int flags);
    void setError();
    void startClock();
    static int onProgress(void *self);
    sqlite3 *m_db = nullptr;
    QString m_error;
    qint64 m_limitMs = 0;
    qint64 m_started = 0; // ms on the monotonic clock when the running step began
    bool m_timedOut = false;
};
