#include "zip/zipnames.h"
#include "zip/zipformat.h"

#include <zlib.h>

#include <optional>

using namespace ZipFormat;

namespace {

constexpr quint16 UnicodePathId = 0x7075;

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// The Unicode Path field: version 1, CRC-32 of the name it stands for,
// then that name in UTF-8. A checksum that disagrees means another tool
// renamed the member after the field was written; the field is then stale.
std::optional<QString> unicodePath(QByteArrayView extra, QByteArrayView stored)
{
    qsizetype at = 0;
    while (at + 4 <= extra.size()) {
        const quint16 id = get16(extra.data() + at);
        const quint16 size = get16(extra.data() + at + 2);
        at += 4;
        if (at + size > extra.size())
            return std::nullopt;
        if (id == UnicodePathId && size >= 5 && extra.at(at) == 1) {
            const quint32 crc = crc32(0, reinterpret_cast<const Bytef *>(stored.data()), uInt(stored.size()));
            const QByteArrayView utf8 = extra.sliced(at + 5, size - 5);
            if (get32(extra.data() + at + 1) == crc && !utf8.isEmpty() && utf8.isValidUtf8())
                return QString::fromUtf8(utf8);
        }
        at += size;
    }
    return std::nullopt;
}

} // namespace

QString ZipNames::decode(QByteArrayView stored, quint16 flags, QByteArrayView extra)
{
    // A name flagged UTF-8 that is not is decoded by the rules below
    // rather than into replacement characters that could merge two names.
    if ((flags & Utf8Flag) && stored.isValidUtf8())
        return QString::fromUtf8(stored);
    if (const auto path = unicodePath(extra, stored))
        return *path;
    if (!isAscii(stored) && stored.isValidUtf8())
        return QString::fromUtf8(stored);
    return QString::fromLatin1(stored);
}

QByteArray ZipNames::encode(const QString &name, quint16 &flags)
{
    const QByteArray bytes = name.toUtf8();
    if (!isAscii(bytes))
        flags |= Utf8Flag;
    return bytes;
}
