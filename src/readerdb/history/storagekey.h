#pragma once
// Which storage a reader database lives on, as a folder name of the history:
// the same reader met at another mount point (or on another computer) finds
// its own copies again.

#include <QString>

namespace StorageKey {

// "uuid-XXXX-XXXX" from the file system's UUID as udev lists it under
// /dev/disk/by-uuid (on a FAT volume that is its serial number), with a short
// hash of the folder inside that file system when the storage is not the
// volume's root (a copy of a reader kept on a disk). Where no UUID is known
// (a FUSE mount, a tmpfs, another system) a mark made from the folder's
// canonical path: stable while it stays where it is.
QString forRoot(const QString &storageRoot);

// The key from its parts; `uuid` empty when none is known.
QString fromParts(const QString &uuid, const QString &pathInVolume, const QString &canonicalRoot);

} // namespace StorageKey
