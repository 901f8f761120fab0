#pragma once
// Safely removing a storage: every file system of the drive that holds it,
// and of its sibling drives (internal memory and card of one reader), is
// unmounted, then the drive is ejected or powered off. One implementation
// per OS.

#include <QString>

struct EjectResult
{
    bool ok = false;
    QString error; // why it failed, as the system said it; empty on success
};

namespace Platform {

// Whether `path` is the root of a mounted file system, as opposed to a
// directory inside one (a reader copied to disk, opened with --device).
bool isMountRoot(const QString &path);

// Ejects the drive whose file system is mounted at `mountRoot`. Talks to the
// system bus, or to the bus at `busAddress` when one is given. Every request
// has a time limit, so a missing or hung service gives an error, not a hang.
EjectResult ejectStorage(const QString &mountRoot, const QString &busAddress = QString());

} // namespace Platform
