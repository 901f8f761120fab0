#pragma once
// FB2 to EPUB conversion, as the copy run (F9) and `shelfwise convert` call
// it: a plain or zipped FB2 book in, an EPUB 2 book out.

#include "core/logsink.h"

#include <QString>

// Converts `source` into a new EPUB file `destination`, which must not exist;
// the source is never changed. The steps, the result and the line end go to
// `log` (plain or HTML after "html_report"); the work area is a private
// directory under "epub_tmp_dir", removed afterwards whatever happens. True
// only when the whole book was written.
bool convertFb2ToEpub(const QString &source, const QString &destination, LogSink &log);
