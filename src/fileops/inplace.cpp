#include "fileops/inplace.h"

#include "core/direntry.h"
#include "fileops/fsutil.h"
#include "fileops/storagenames.h"

#include <QDir>
#include <QFileInfo>

namespace InPlace {

// Whether the storage holding `dir` can hold `name`; if not, `why` says so.
static bool storageHolds(const QString &dir, const QString &name, QString *why)
{
    if (!StorageNames::restricted(dir))
        return true;
    const QString problem = StorageNames::problem(name);
    if (problem.isEmpty())
        return true;
    if (why)
        *why = StorageNames::message(problem);
    return false;
}

bool makeDirectory(const QString &dir, const QString &name, QString *why)
{
    if (name.isEmpty())
        return false;
    const QString path = QDir(dir).absoluteFilePath(name);
    const QFileInfo info(path);
    if (!storageHolds(info.path(), info.fileName(), why))
        return false;
    return FsUtil::makeDir(path, nullptr);
}

bool renameEntry(const QString &dir, const QString &from, const QString &to, QString *why)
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
    if (!storageHolds(dir, to, why))
        return false;
    return FsUtil::renameReplacing(source, target, nullptr);
}

} // namespace InPlace
