#include "platform/leftovers.h"

#include "core/logging.h"
#include "core/workfiles.h"
#include "platform/dirlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace Platform {

namespace {

// The one rule: a work entry of this host whose process is gone.
bool isLeftover(const WorkFiles::Owner &owner)
{
    return owner.valid && owner.host == WorkFiles::hostTag() && owner.pid != QCoreApplication::applicationPid()
        && !processExists(owner.pid);
}

bool removeEntry(const QString &path, const DirEntry &e)
{
    // removeRecursively does not follow links below it; the entry itself
    // is only entered when it is a real folder.
    const bool gone = e.isDir && !e.isLink ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!gone)
        qCWarning(lcPlatform) << "cannot remove the leftover" << path;
    return gone;
}

bool mayBeWork(const DirEntry &e)
{
    return e.validName && e.name.contains(QLatin1String("shelfwise-"));
}

} // namespace

QStringList removeLeftovers(const QString &dir)
{
    QList<DirEntry> entries = readDirectory(dir).entries;
    return setAsideWork(dir, entries);
}

QStringList setAsideWork(const QString &dir, QList<DirEntry> &entries)
{
    QStringList removed;
    entries.removeIf([&](const DirEntry &e) {
        if (!mayBeWork(e))
            return false;
        const WorkFiles::Owner owner = WorkFiles::owner(e.name);
        if (!owner.valid)
            return false;
        if (isLeftover(owner)) {
            const QString path = QDir(dir).filePath(e.name);
            if (removeEntry(path, e))
                removed.append(path);
        }
        return true;
    });
    return removed;
}

} // namespace Platform
