#pragma once
// The lock that keeps two updates (two windows, or the window and the
// command line) from writing one reader database at the same time: a lock
// file next to the database, held from the load to the save.

#include <QString>

#include <memory>

class QLockFile;

class DatabaseLock
{
public:
    // For the database file `databaseFile`; the lock file is beside it.
    explicit DatabaseLock(const QString &databaseFile);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    // Takes the lock unless another live process holds it (a lock left by a
    // process that died is taken over). On failure `error` says who holds it
    // (rich text). A storage where no file can be created (read-only) cannot
    // be written by anyone, so the lock counts as taken there.
    bool tryLock(QString &error);
    void unlock();
    bool isLocked() const;

    QString lockFileName() const { return m_lockFileName; }

private:
    QString m_databaseFile;
    QString m_lockFileName;
    std::unique_ptr<QLockFile> m_lock;
    bool m_readOnly = false;
};
