#pragma once
// One conversion of a book file into another format, as the copy run and the
// command line call it: source in, target out, progress and errors to the log.

#include "core/logsink.h"

#include <QString>
#include <functional>

// Returns true only when the target is complete; on false the target is absent
// or left as it was, and the reason has gone to the log.
using BookConverter = std::function<bool(const QString &source, const QString &target, LogSink &log)>;

// The name a converted copy of fileName gets: archive suffixes and the last
// extension dropped, ".lrf" or ".epub" appended (book.fb2.zip -> book.epub).
QString conversionTargetName(const QString &fileName, bool lrf);
