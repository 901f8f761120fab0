#pragma once
// The two operations a panel does in its own directory without a report:
// making a directory and renaming an entry.

#include <QString>

class MoveRecorder;

namespace InPlace {

// Creates `name` (relative to `dir`, or absolute). False for an empty name,
// an existing entry, a name the storage cannot hold, or any other failure.
// `why` (when given) gets the user's reason for a name the storage cannot hold.
bool makeDirectory(const QString &dir, const QString &name, QString *why = nullptr);

// Renames the entry `from` of `dir` to `to`. Refused (false, nothing changed)
// when the names are equal, `to` is not a plain name, another entry already
// has it, or the storage cannot hold it. A change of case only is allowed
// where the storage ignores case. `why` as for makeDirectory. `recorder`,
// when given, is told of the rename.
bool renameEntry(const QString &dir, const QString &from, const QString &to, QString *why = nullptr,
    MoveRecorder *recorder = nullptr);

} // namespace InPlace
