#include "readerdb/databaselock.h"

#include "core/logging.h"
#include "core/workfiles.h"
#include "platform/leftovers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryFile>

namespace {

// The lock files this process holds now. A lock file that names this process
// but is not among them was left by one of its own earlier updates whose
// release failed (the storage was pulled out before the file could be
// removed) and must not block the next one.
QMutex g_heldMutex;
QSet<QString> g_held;

bool heldHere(const QString &lockFile)
{
    const QMutexLocker locker(&g_heldMutex);
    return g_held.contains(lockFile);
}

void setHeld(const QString &lockFile, bool held)
{
    const QMutexLocker locker(&g_heldMutex);
    if (held)
        g_held.insert(lockFile);
    else
        g_held.remove(lockFile);
}

// Whether the holder named in a lock file is this very process.
bool namesThisProcess(qint64 pid, const QString &host)
{
    return pid == QCoreApplication::applicationPid() && (host.isEmpty() || host == QSysInfo::machineHostName());
}

// QLockFile tells only that it failed; a small file of our own written next
// to it gets the system's reason (a full card, a missing folder, an I/O error).
QString writeProbe(const QString &dir)
{
    QTemporaryFile probe(WorkFiles::templatePath(dir, QStringLiteral("probe"), true));
    if (!probe.open())
        return probe.errorString();
    const QByteArray bytes(512, '\n');
    if (probe.write(bytes) != bytes.size() || !probe.flush())
        return probe.errorString();
    return QString();
}

} // namespace

DatabaseLock::DatabaseLock(const QString &databaseFile)
    : m_databaseFile(databaseFile)
    , m_lockFileName(databaseFile + QLatin1String(".lock"))
{
}

DatabaseLock::~DatabaseLock()
{
    unlock();
}

bool DatabaseLock::tryLock(QString &error)
{
    if (isLocked())
        return true;
    auto lock = std::make_unique<QLockFile>(m_lockFileName);
    // Held as long as the update window is open, which may be long: only a
    // dead holder makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    bool taken = lock->tryLock(0);
    if (!taken && lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, application;
        const QFileInfo file(m_lockFileName);
        if (file.isFile() && !file.isSymLink() && lock->getLockInfo(&pid, &host, &application)
            && namesThisProcess(pid, host) && !heldHere(file.absoluteFilePath())) {
            qCInfo(lcReaderDb) << "taking over" << m_lockFileName << "left by an earlier update of this process";
            if (QFile::remove(m_lockFileName))
                taken = lock->tryLock(0);
        }
    }
    if (taken) {
        m_lock = std::move(lock);
        setHeld(QFileInfo(m_lockFileName).absoluteFilePath(), true);
        // Ours now: work files of a save that was killed can go.
        for (const QString &path : Platform::removeLeftovers(QFileInfo(m_databaseFile).absolutePath()))
            qCInfo(lcReaderDb) << "removed" << path << "left by an interrupted run";
        return true;
    }
    switch (lock->error()) {
    case QLockFile::PermissionError:
        if (!QFileInfo(QFileInfo(m_lockFileName).absolutePath()).isWritable()) {
            m_readOnly = true;
            return true;
        }
        error = QCoreApplication::translate("Media", "Can't create the lock file %1: permission denied")
                    .arg(m_lockFileName);
        return false;
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, application;
        // Junk, a folder or a link where the lock file should be holds no
        // holder to name; it only needs to go.
        const QFileInfo file(m_lockFileName);
        if (file.isSymLink() || !file.isFile() || !lock->getLockInfo(&pid, &host, &application) || pid <= 0) {
            error = QCoreApplication::translate("Media",
                "The lock file <b><font color=#0000ff>%1</font></b> of <b><font color=#0000ff>%2</font></b> "
                "is damaged.<br>If no update of this database is running, delete it and try again.")
                        .arg(m_lockFileName.toHtmlEscaped(), m_databaseFile.toHtmlEscaped());
            return false;
        }
        error = QCoreApplication::translate("Media",
            "<b><font color=#0000ff>%1</font></b> is being updated by %2 (process %3 on %4).<br>Try again "
            "when it has finished; if it is no longer running, delete<br><b><font "
            "color=#0000ff>%5</font></b>.")
                    .arg(m_databaseFile, application.isEmpty() ? QStringLiteral("?") : application)
                    .arg(pid)
                    .arg(host.isEmpty() ? QStringLiteral("?") : host, m_lockFileName);
        return false;
    }
    default: {
        const QString why = writeProbe(QFileInfo(m_lockFileName).absolutePath());
        error = why.isEmpty()
            ? QCoreApplication::translate("Media", "Can't create the lock file %1").arg(m_lockFileName)
            : QCoreApplication::translate("Media", "Can't create the lock file %1: %2")
                  .arg(m_lockFileName, why);
        return false;
    }
    }
}

void DatabaseLock::unlock()
{
    if (m_lock)
        setHeld(QFileInfo(m_lockFileName).absoluteFilePath(), false);
    m_lock.reset();
    m_readOnly = false;
}

bool DatabaseLock::isLocked() const
{
    return m_readOnly || (m_lock && m_lock->isLocked());
}
