/*
 * Runs SQL on one SQLite connection, with an optional time bound on each run and failures kept as
 * text. An open method fills the handle, then prepare() compiles SQL into a Statement that owns
 * the compiled form and points back to its SqliteDb. Through that pointer step() and exec()
 * restart the clock and store errors, so the SqliteDb must outlive the use of its statements.
 * During a run SQLite calls onProgress(), which stops it once the limit is used up.
 */
#include "readerdb/sqlitedb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

SqliteDb::Statement::Statement(SqliteDb &db, sqlite3_stmt *stmt)
    : m_db(&db)
    , m_stmt(stmt)
{
}

SqliteDb::Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
{
    // The source is left null so that only one destructor finalizes the statement; finalizing null
    // does nothing.
    other.m_stmt = nullptr;
}

SqliteDb::Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteDb::Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void SqliteDb::Statement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone when this method returns,
    // before step() reads the value.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteDb::Statement::bind(int index, const QVariant &value)
{
    if (value.isNull())
        sqlite3_bind_null(m_stmt, index);
    else if (value.typeId() == QMetaType::QString)
        bind(index, value.toString());
    else
        bind(index, value.toLongLong());
}

bool SqliteDb::Statement::step()
{
    if (!m_stmt)
        return false;
    // The clock starts anew for each row, so the time bound covers the work up to the next row and
    // not the whole query.
    m_db->startClock();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_db->setError();
    return false;
}

bool SqliteDb::Statement::exec()
{
    if (!m_stmt)
        return false;
    // One clock for the whole loop, unlike step(): a statement with a thousand rows has to finish
    // all of them within the limit.
    m_db->startClock();
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        m_db->setError();
        return false;
    }
    return true;
}

// Rewinds the statement for another run. Bindings go back to NULL as well, so each parameter has
// to be bound again before the next step().
void SqliteDb::Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqliteDb::Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

int SqliteDb::Statement::columnIndex(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (name.compare(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool SqliteDb::Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqliteDb::Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString SqliteDb::Statement::text(int column) const
{
    // The text call comes first because it may convert the value; the byte count then belongs to
    // the UTF-8 form. NULL gives a null pointer and so a null QString, which isNull() tells apart
    // from empty text.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
}

QVariant SqliteDb::Statement::value(int column) const
{
    // The type is read before any conversion, since SQLite leaves it undefined afterwards. Reals
    // and blobs take the default branch, so 1.5 comes back as the string "1.5".
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return int64(column);
    default:
        return text(column);
    }
}

SqliteDb::SqliteDb() = default;

SqliteDb::~SqliteDb()
{
    close();
}

bool SqliteDb::openWith(const QString &fileName, int flags)
{
    close();
    m_error.clear();
    // No URI names and no extension loading: the file name is only a name.
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &m_db, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle that carries the message, so it is read
        // before close() drops the handle.
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // The schema is the file's, not ours: no writes to sqlite_master, no
    // functions with side effects called from its triggers and views.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Every 10,000 virtual machine steps (well under a millisecond) the clock is read.
    sqlite3_progress_handler(m_db, 10000, &SqliteDb::onProgress, this);
    // A reader waiting on another program's lock would freeze the caller.
    sqlite3_busy_timeout(m_db, 2000);
    return true;
}

bool SqliteDb::open(const QString &fileName, bool readOnly)
{
    return openWith(fileName, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

bool SqliteDb::openImmutable(const QString &fileName)
{
    // A URI only here, built from the path so that '?', '#' and '%' in a
    // folder name stay part of the name.
    QUrl url = QUrl::fromLocalFile(fileName);
    url.setQuery(QStringLiteral("immutable=1"));
    close();
    m_error.clear();
    const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
    if (sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr)
        != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_progress_handler(m_db, 10000, &SqliteDb::onProgress, this);
    return true;
}

bool SqliteDb::create(const QString &fileName)
{
    if (!openWith(fileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        return false;
    // Files made here are ours (tests, the demo reader): their schema may be edited.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    return true;
}

void SqliteDb::close()
{
    // The v2 close tolerates live statements: the connection is released when the last of them is
    // finalized.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteDb::setError()
{
    if (m_timedOut) {
        m_error = QCoreApplication::translate("SqliteDb", "a statement ran longer than %1 s and was stopped "
                                                          "(a trigger of the file that does not end?)")
                      .arg(m_limitMs / 1000);
        return;
    }
    m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not open");
}

void SqliteDb::startClock()
{
    // Cleared here so that an earlier timeout is not blamed for a failure in this run.
    m_timedOut = false;
    m_started = QDeadlineTimer::current().deadline();
}

int SqliteDb::onProgress(void *self)
{
    auto *db = static_cast<SqliteDb *>(self);
    if (db->m_limitMs <= 0 || QDeadlineTimer::current().deadline() - db->m_started < db->m_limitMs)
        return 0;
    db->m_timedOut = true;
    // A nonzero result makes the running sqlite3_step() fail as interrupted, and setError() then
    // finds the flag set.
    return 1;
}

namespace {

void rowHash(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // FNV-1a over each value's type and bytes.
    quint64 h = 14695981039346656037ULL;
    const auto add = [&h](const unsigned char *p, int n) {
        for (int i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ULL;
        }
    };
    for (int i = 0; i < argc; ++i) {
        // The type is taken before sqlite3_value_bytes(), which turns a number into text. It keeps
        // the integer 1 and the text '1' apart.
        const unsigned char type = static_cast<unsigned char>(sqlite3_value_type(argv[i]));
        add(&type, 1);
        const int n = sqlite3_value_bytes(argv[i]);
        const auto *bytes = static_cast<const unsigned char *>(sqlite3_value_blob(argv[i]));
        // The length marks where a value ends, so bytes cannot slide from one argument into the
        // next unnoticed. NULL adds only its type and a zero length.
        add(reinterpret_cast<const unsigned char *>(&n), int(sizeof n));
        if (bytes)
            add(bytes, n);
    }
    // 32 bits: a sum over any table stays within 64.
    sqlite3_result_int64(context, sqlite3_int64((h ^ (h >> 32)) & 0xffffffffULL));
}

} // namespace

// The function belongs to the open connection, so it has to be added again after each open. The -1
// accepts a varying number of arguments.
bool SqliteDb::addRowHash()
{
    return m_db
        && sqlite3_create_function(m_db, "shelfwise_row_hash", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
               nullptr, &rowHash, nullptr, nullptr)
        == SQLITE_OK;
}

// A running count since the connection was opened; the effect of a few statements is the
// difference between two readings.
qint64 SqliteDb::totalChanges() const
{
    return m_db ? sqlite3_total_changes64(m_db) : 0;
}

SqliteDb::Statement SqliteDb::prepare(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    // Only the first statement in sql is compiled; text after its semicolon is ignored. On failure
    // the returned Statement is invalid, and its step() and exec() return false at once.
    if (!m_db || sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        setError();
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    return Statement(*this, stmt);
}

bool SqliteDb::exec(const QString &sql)
{
    Statement s = prepare(sql);
    return s.isValid() && s.exec();
}

bool SqliteDb::hasTable(const QString &table)
{
    Statement s = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    s.bind(1, table);
    return s.step();
}

QStringList SqliteDb::columns(const QString &table)
{
    QStringList out;
    // pragma_table_info takes the table name as a bound value.
    Statement s = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    s.bind(1, table);
    while (s.step())
        out.append(s.text(0));
    return out;
}

QString SqliteDb::integrityCheck()
{
    Statement s = prepare(QStringLiteral("PRAGMA integrity_check"));
    if (!s.isValid())
        return m_error;
    QStringList lines;
    while (s.step())
        lines.append(s.text(0));
    // No rows means the check itself failed; a failure after some rows leaves those rows as the
    // answer.
    if (lines.isEmpty())
        return m_error.isEmpty() ? QStringLiteral("no answer") : m_error;
    return lines.join(QStringLiteral("; "));
}

qint64 SqliteDb::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int SqliteDb::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}
