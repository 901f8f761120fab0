#pragma once
// One conversion of a book file into another format, as the copy run and the
// command line call it: source in, target out, progress and errors to the log.

#include "core/logsink.h"

#include <QString>
#include <functional>

// Returns true only when the target is complete; on false the target is absent
// or left as it was, and the reason has gone to the log.
using BookConverter = std::function<bool(const QString &source, const QString &target, LogSink &log)>;
