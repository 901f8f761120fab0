#pragma once
// Names of the files and folders the program works in before a result is
// complete. They carry this host and the process id, so that a later run can
// tell a leftover of a process that is gone from work under way, and never
// touches another computer's work (the reader travels between computers).

#include <QString>

namespace WorkFiles {

// This host's name as it goes into work names: letters, digits, dots and
// underscores only, so that the dashes around it stay separators.
QString hostTag();

// A work file in `dir`: ".shelfwise-HOST-PID-N" followed by `suffix`, with N
// counting up in this process. Whether the name is free is the caller's check.
QString filePath(const QString &dir, const QString &suffix);

// A QTemporaryDir or QTemporaryFile template in `dir` for work of `kind`
// ("convert", "epub", "lrf", "probe"): "[.]shelfwise-KIND-HOST-PID-XXXXXX".
QString templatePath(const QString &dir, const QString &kind, bool hidden);

struct Owner
{
    bool valid = false; // the name is a work name of this program
    QString host;
    qint64 pid = 0;
};

// Who made the entry called `name`; invalid for every other name.
Owner owner(const QString &name);

} // namespace WorkFiles
