#include "fileops/inplace.h"

#include "core/direntry.h"
#include "core/moverecorder.h"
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

// Whether `to`, differing from the existing `from` only in letter case,
// reaches `from` itself: the storage ignores case. Told by the listing, not
// by inode numbers, which a FAT driver through FUSE gives per spelling.
static bool caseOnlySpelling(const QDir &dir, const QString &from, const QString &to)
{
    if (to.compare(from, Qt::CaseInsensitive) != 0)
        return false;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return names.contains(from) && !names.contains(to);
}

// A rename between two spellings of one name can be taken for a rename onto
// itself and do nothing; two renames through a free name cannot. Should the
// second fail, the entry gets its old name back.
static bool renameThroughFreeName(const QDir &dir, const QString &from, const QString &to)
{
    QString between;
    for (int n = 0; between.isEmpty() || FsUtil::existsNoFollow(dir.filePath(between)); ++n)
        between = QStringLiteral("%1.renaming%2").arg(from, n == 0 ? QString() : QString::number(n));
    if (!FsUtil::renameReplacing(dir.filePath(from), dir.filePath(between), nullptr))
        return false;
    if (FsUtil::renameReplacing(dir.filePath(between), dir.filePath(to), nullptr))
        return true;
    FsUtil::renameReplacing(dir.filePath(between), dir.filePath(from), nullptr);
    return false;
}

static bool renameOnly(const QString &dir, const QString &from, const QString &to, QString *why)
{
    if (to == from || to.isEmpty() || isDotEntry(to) || to.contains(QLatin1Char('/'))
        || to.contains(QDir::separator()))
        return false;
    const QDir d(dir);
    const QString source = d.filePath(from);
    const QString target = d.filePath(to);
    // On storage that ignores case the new name "exists" as the entry itself.
    const bool caseOnly = FsUtil::existsNoFollow(target) && caseOnlySpelling(d, from, to);
    if (FsUtil::existsNoFollow(target) && !caseOnly)
        return false;
    if (!storageHolds(dir, to, why))
        return false;
    if (caseOnly)
        return renameThroughFreeName(d, from, to);
    return FsUtil::renameReplacing(source, target, nullptr);
}

bool renameEntry(
    const QString &dir, const QString &from, const QString &to, QString *why, MoveRecorder *recorder)
{
    if (!renameOnly(dir, from, to, why))
        return false;
    if (recorder) {
        const QDir d(dir);
        recorder->moved(d.filePath(from), d.filePath(to));
    }
    return true;
}

} // namespace InPlace
