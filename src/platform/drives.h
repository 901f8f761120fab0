#pragma once
// The machine's volumes as a file manager needs them: which roots to offer,
// how much room a volume has, and how to name it. One implementation per OS.

#include <QList>
#include <QString>

struct DriveInfo
{
    QString root; // absolute path of the volume's root, ending in '/'
    QString text; // short text for buttons and messages (drive letter or mount path)
};

struct VolumeSpace
{
    bool ok = false;
    qint64 freeBytes = 0;
    qint64 totalBytes = 0;
};

namespace Platform {

// Mounted volumes a user would browse ("/", removable, media and FUSE mounts),
// followed by the directories added with addExtraDrive, in that order.
QList<DriveInfo> drives();

// Where the reader search looks: the directories given with addExtraDrive
// when there are any (the user said where the reader is), else drives().
// Under searchOnlyAddedDrives only the added directories, none when there
// are none.
QList<DriveInfo> searchDrives();
// True when the environment variable SHELFWISE_TEST_OWN_DRIVES is a
// non-zero number. The test environment sets it so that a test sees only
// the storages it makes, never a reader plugged into the machine; nothing
// else does, and without it the search is the user's.
bool searchOnlyAddedDrives();
// Adds a directory (a reader mounted somewhere unusual, or a copy on disk) to drives().
void addExtraDrive(const QString &dir);
void clearExtraDrives();

// Free and total bytes of the volume holding `path`.
VolumeSpace volumeSpace(const QString &path);

// The text that names the volume holding `path` (its mount root here).
QString driveText(const QString &path);

// Where the user's own files start; the local panel's fallback directory.
QString systemDrive();

} // namespace Platform
