#include "platform/leftovers.h"

#include "core/logging.h"
#include "core/workfiles.h"
#include "platform/dirlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace Platform {

QStringList removeLeftovers(const QString &dir)
{
    QStringList removed;
    const DirListing listing = readDirectory(dir);
    const QString host = WorkFiles::hostTag();
    const qint64 self = QCoreApplication::applicationPid();
    for (const DirEntry &e : listing.entries) {
        if (!e.validName || !e.name.contains(QLatin1String("shelfwise-")))
            continue;
        const WorkFiles::Owner owner = WorkFiles::owner(e.name);
        if (!owner.valid || owner.host != host || owner.pid == self || processExists(owner.pid))
            continue;
        const QString path = QDir(dir).filePath(e.name);
        // removeRecursively does not follow links below it; the entry itself
        // is only entered when it is a real folder.
        const bool gone = e.isDir && !e.isLink ? QDir(path).removeRecursively() : QFile::remove(path);
        if (gone)
            removed.append(path);
        else
            qCWarning(lcPlatform) << "cannot remove the leftover" << path;
    }
    return removed;
}

} // namespace Platform
