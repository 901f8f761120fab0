#pragma once
// FB2 to LRF by the outside FB2LRF converter, run as a child process with the
// command line, environment and temporary directory of the settings.

#include "core/logsink.h"

#include <QString>

// Converts `source` into the LRF book `destination` (which must not exist)
// and writes the rest of the file's log entry: the command, the tool's
// output, the result and the line end. The source is never changed. The
// tool can be stopped with the log's Cancel; a stopped or failed run leaves
// no destination file behind.
// The tool is given both paths absolute, so that a name beginning with "-"
// is never taken for an option. A run that takes longer than the setting
// "fb2lrf_timeout" (minutes, 0 = no limit) is stopped and fails.
bool convertFb2ToLrf(const QString &source, const QString &destination, LogSink &log);

// The same with the time limit in seconds (0 = none) instead of the setting.
bool convertFb2ToLrfWithin(
    const QString &source, const QString &destination, LogSink &log, qint64 limitSeconds);
