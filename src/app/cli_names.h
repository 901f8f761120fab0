#pragma once
// File names given on the command line, kept as the bytes given. A name that
// is not UTF-8 (an old KOI8-R archive unpacked as is) cannot pass through the
// toolkit's paths, so each byte that is no UTF-8 travels as one character
// U+DC80..U+DCFF ("escaped"), is shown as U+FFFD, and the file is opened
// through a symbolic link with a readable name.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The arguments as text: UTF-8 where they are UTF-8, each other byte escaped.
QString decodeArgument(const QByteArray &bytes);
// The bytes an argument stood for (the inverse of decodeArgument).
QByteArray argumentBytes(const QString &argument);
bool hasEscapedBytes(const QString &text);

// A path the toolkit can open for the argument `path`: `path` itself when it
// has no escaped byte; else the same file (or, for a directory part, the same
// directory) reached through a symbolic link in a private folder, which the
// process removes at exit. A file that does not exist yet can be named too,
// when only its directory has escaped bytes.
QString openablePath(const QString &path);

// Text to show: the links of openablePath() named by the paths they stand
// for, and each escaped byte as U+FFFD.
QString shownText(const QString &text);
