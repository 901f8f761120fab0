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
bool convertFb2ToLrf(const QString &source, const QString &destination, LogSink &log);
