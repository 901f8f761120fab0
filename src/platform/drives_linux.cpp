/*
 * Answers questions about volumes from Qt's mount information, combined with a process-wide list
 * of directories added by the caller. The added directories follow the mounted volumes in
 * drives(), replace them in searchDrives(), and take precedence over the real mount in
 * driveText(). They are stored as given and made absolute at each use, so a relative one follows
 * the current directory.
 */
#include "platform/drives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// Built on first use and returned by reference, so callers change the one shared list in place.
QStringList &extraDrives()
{
    static QStringList list;
    return list;
}

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Volumes worth browsing: the root, removable media and user mounts; not the
// kernel's pseudo file systems nor snap images.
bool isBrowsable(const QStorageInfo &volume)
{
    // The root is accepted before the type is looked at, so it is still offered when it is an
    // overlay, as in a container.
    const QString root = volume.rootPath();
    if (root == QLatin1String("/"))
        return true;
    const QByteArray type = volume.fileSystemType();
    static const char *const pseudo[] = {"proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup",
                                         "cgroup2", "securityfs", "pstore", "debugfs", "tracefs",
                                         "mqueue", "hugetlbfs", "configfs", "fusectl", "binfmt_misc",
                                         "autofs", "bpf", "overlay", "squashfs", "nsfs", "rpc_pipefs"};
    for (const char *p : pseudo) {
        if (type == p)
            return false;
    }
    static const char *const hiddenPrefixes[] = {"/proc", "/sys", "/dev", "/run/", "/snap", "/boot", "/var/lib"};
    for (const char *p : hiddenPrefixes) {
        // A card at /run/media/user/CARD matches the "/run/" prefix, but this exception keeps it;
        // other mounts below /run are dropped.
        if (root.startsWith(QLatin1String(p)) && !root.startsWith(QLatin1String("/run/media/")))
            return false;
    }
    return volume.isValid() && volume.isReady();
}

} // namespace

namespace Platform {

QList<DriveInfo> drives()
{
    QList<DriveInfo> out;
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &v : volumes) {
        if (!isBrowsable(v))
            continue;
        // The root gets a closing slash while the text does not: "/media/card/" and "/media/card".
        out.append({withSlash(v.rootPath()), v.rootPath()});
    }
    for (const QString &dir : extraDrives()) {
        const QString abs = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
        out.append({withSlash(abs), abs});
    }
    return out;
}

QList<DriveInfo> searchDrives()
{
    // With nothing added and the variable set, this falls through to an empty loop and returns no
    // drives.
    if (extraDrives().isEmpty() && !searchOnlyAddedDrives())
        return drives();
    QList<DriveInfo> out;
    for (const QString &dir : extraDrives()) {
        const QString abs = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
        out.append({withSlash(abs), abs});
    }
    return out;
}

bool searchOnlyAddedDrives()
{
    // An unset variable or one that is not a number reads as 0, which means false.
    return qEnvironmentVariableIntValue("SHELFWISE_TEST_OWN_DRIVES") != 0;
}

void addExtraDrive(const QString &dir)
{
    extraDrives().append(dir);
}

void clearExtraDrives()
{
    extraDrives().clear();
}

VolumeSpace volumeSpace(const QString &path)
{
    const QStorageInfo v(path);
    VolumeSpace s;
    if (!v.isValid() || !v.isReady())
        return s;
    s.ok = true;
    // Counts what the current user can still write, which may be less than all the free blocks.
    s.freeBytes = v.bytesAvailable();
    s.totalBytes = v.bytesTotal();
    return s;
}

QString driveText(const QString &path)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    // A --device directory names itself, not the volume that happens to hold it.
    for (const QString &dir : extraDrives()) {
        const QString root = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
        // The slash stops /mnt/card from claiming /mnt/card2. When several added directories
        // match, the first one added wins.
        if (abs == root || abs.startsWith(withSlash(root)))
            return root;
    }
    const QStorageInfo v(path);
    return v.isValid() ? v.rootPath() : QStringLiteral("/");
}

QString systemDrive()
{
    return QDir::homePath();
}

} // namespace Platform
