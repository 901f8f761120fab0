#pragma once
// Reads an FB2 book whole into memory, plain or zipped (the first member of
// the archive is the book).

#include <QByteArray>
#include <QString>

// Books larger than this, plain or unpacked, are refused.
constexpr qint64 MaxFb2Bytes = 256 * 1024 * 1024;

// On failure `reason` says why, for the user.
bool readFb2Source(const QString &path, QByteArray &fb2, QString &reason);
