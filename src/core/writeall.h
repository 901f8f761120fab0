#pragma once
// Writing a whole block to a device. A write that stops short (a card filling
// up) reports no error of its own; writing the rest makes the system say why,
// so the device's errorString() then holds the reason.

#include <QIODevice>

bool writeAll(QIODevice &out, const char *data, qint64 size);

inline bool writeAll(QIODevice &out, const QByteArray &bytes)
{
    return writeAll(out, bytes.constData(), bytes.size());
}
