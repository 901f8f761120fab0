#pragma once
// A file name as a log line or a text listing shows it: one name stays on
// one line, and a character that cannot be shown is written out.

#include <QString>

// `name` with line breaks (LF, CR, NEL, U+2028, U+2029), the characters XML
// forbids and lone surrogates written as \xNN (below U+0100) or \uNNNN, as
// a name that is not UTF-8 is shown.
QString visibleName(const QString &name);
