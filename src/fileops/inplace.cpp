#include "fileops/inplace.h"

#include "core/direntry.h"
#include "fileops/fsutil.h"
#include "fileops/storagenames.h"

#include <QDir>
#include <QFileInfo>

namespace InPlace {

bool makeDirectory(const QString &dir, const QString &name)
{
    if (name.isEmpty())
        return false;
    const QString path = QDir(dir).absoluteFilePath(name);
    const QFileInfo info(path);
    if (StorageNames::restricted(info.path()) && !StorageNames::problem(info.fileName()).isEmpty())
        return false;
    return FsUtil::makeDir(path, nullptr);
}

bool renameEntry(const QString &dir, const QString &from, const QString &to)
{
    if (to == from || to.isEmpty() || isDotEntry(to) || to.contains(QLatin1Char('/'))
        || to.contains(QDir::separator()))
        return false;
    const QDir d(dir);
    const QString source = d.filePath(from);
    const QString target = d.filePath(to);
    // On storage that ignores case the new name "exists" as the entry itself.
    if (FsUtil::existsNoFollow(target)
        && !(FsUtil::sameFile(source, target) && to.compare(from, Qt::CaseInsensitive) == 0))
        return false;
    if (StorageNames::restricted(dir) && !StorageNames::problem(to).isEmpty())
        return false;
    return FsUtil::renameReplacing(source, target, nullptr);
}

} // namespace InPlace
