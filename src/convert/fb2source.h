#pragma once
// Reads an FB2 book whole into memory, plain or zipped (the first member of
// the archive is the book).

#include <QByteArray>
#include <QString>

// Books larger than the book readers' cap (maxFb2Bytes), plain or unpacked,
// are refused: the converter holds a few times the book in memory.
// On failure `reason` says why, for the user.
bool readFb2Source(const QString &path, QByteArray &fb2, QString &reason);
