#pragma once
// Work files and folders that a run killed in the middle left behind (see
// core/workfiles.h), found and removed when the program next works in their
// folder or starts.

#include "core/direntry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Platform {

// Whether a process with this id runs on this computer.
bool processExists(qint64 pid);

// Removes from `dir` (not below it) the work entries of this host whose
// process is gone and gives their paths. Another host's work is never
// touched, nor this process's. A work folder is removed with its contents;
// a link of a work name is removed as the link.
QStringList removeLeftovers(const QString &dir);

// For a listing of `dir` about to be shown or scanned: takes every work entry
// out of `entries` (work under way is no user's file, whoever's it is) and
// removes from `dir` those that removeLeftovers would; gives their paths.
QStringList setAsideWork(const QString &dir, QList<DirEntry> &entries);

} // namespace Platform
