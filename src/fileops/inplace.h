#pragma once
// The two operations a panel does in its own directory without a report:
// making a directory and renaming an entry.

#include <QString>

namespace InPlace {

// Creates `name` (relative to `dir`, or absolute). False for an empty name,
// an existing entry, a name the storage cannot hold, or any other failure.
bool makeDirectory(const QString &dir, const QString &name);

// Renames the entry `from` of `dir` to `to`. Refused (false, nothing changed)
// when the names are equal, `to` is not a plain name, another entry already
// has it, or the storage cannot hold it. A change of case only is allowed
// where the storage ignores case.
bool renameEntry(const QString &dir, const QString &from, const QString &to);

} // namespace InPlace
