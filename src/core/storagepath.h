#pragma once
// Which paths belong to a reader's storage. A link on the storage is followed
// only where it leads to a place on it: one that leads out would bring in,
// or let an operation write over, the computer's own files.

#include <QString>

// `path` is `storage` itself or lies below it; both are canonical paths,
// compared whole name by whole name ("/media/reader2" is not inside
// "/media/reader"). An empty storage holds nothing.
bool isOnStorage(const QString &path, const QString &storage);
