#pragma once
// What stands beside a books.db (a rollback journal, a write-ahead log, the
// mark our write leaves while it runs) and what it means: a read that
// leaves the storage as it found it, and the roll-back of a write that was
// cut off, done the way SQLite does it, after a copy of both files.

#include "readerdb/sqlitedb.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace BooksDbFiles {

enum class Journal {
    None, // no "-journal", or an empty one
    Ignored, // one SQLite passes over: its header is zeroed or not a journal's
    Hot, // a journal of a write that did not end: it must be rolled back first
};

struct State
{
    Journal journal = Journal::None;
    bool walMode = false; // the file's header says write-ahead log mode
    bool walContent = false; // a "-wal" with frames stands beside it
    bool ours = false; // our write's mark is there: a hot journal is ours
    QDateTime cutOff; // when the write that left the journal began
};

State inspect(const QString &file);

// The mark a write of ours keeps beside the file while its transaction runs.
QString markName(const QString &file);
bool setMark(const QString &file, QString &error);
void clearMark(const QString &file);

// A read-only connection to the library as it stands, which creates no file
// on the storage: the file itself where nothing needs recovering (a library
// in WAL mode with the log empty is opened immutable, SQLite would make
// "-shm" and "-wal" beside it otherwise), else a copy of it and its journal
// or log on the computer, where SQLite recovers them.
class Reader
{
public:
    Reader();
    ~Reader();
    bool open(const QString &file);
    SqliteDb &db() { return m_db; }
    QString errorString() const { return m_db.errorString().isEmpty() ? m_error : m_db.errorString(); }

private:
    std::unique_ptr<QTemporaryDir> m_copy;
    SqliteDb m_db;
    QString m_error;
};

// A copy written under a temporary name, replacing `to` only when complete.
// False with the reason in `error`.
bool copyFile(const QString &from, const QString &to, QString &error);

// Rolls back the hot journal beside `file` as SQLite does, after copying
// both files to a dated pair beside the backup, each statement bound to
// `limitMs`. `note` says what was done.
bool rollBack(const QString &file, const State &state, qint64 limitMs, QString &note, QString &error);

} // namespace BooksDbFiles
