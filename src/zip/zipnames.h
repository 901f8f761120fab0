#pragma once
// How member names are written in an archive: which bytes, and which
// general-purpose flag tells other tools their encoding.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ZipNames {

// Flag bit 11 ("language encoding"): name and comment are UTF-8.
constexpr quint16 Utf8Flag = 0x0800;

// A stored name or comment as text. UTF-8 when `flags` says so; else the
// Unicode Path field of `extra` (Info-ZIP's 0x7075) when its checksum
// matches the stored bytes; else UTF-8 when the bytes are valid UTF-8, as
// archivers on Linux and macOS write them without the flag; else byte for
// byte (Latin-1), which keeps distinct names distinct.
QString decode(QByteArrayView stored, quint16 flags, QByteArrayView extra = {});

// The bytes to store for `name`; sets Utf8Flag in `flags` when they are not
// plain ASCII.
QByteArray encode(const QString &name, quint16 &flags);

} // namespace ZipNames
