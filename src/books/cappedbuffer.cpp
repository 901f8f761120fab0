#include "books/cappedbuffer.h"
#include "core/logging.h"
#include "zip/unzip.h"

bool CappedBuffer::open(OpenMode mode)
{
    if (mode & ReadOnly)
        return false;
    return QIODevice::open(mode | Unbuffered);
}

qint64 CappedBuffer::writeData(const char *data, qint64 len)
{
    const qint64 room = m_cap - m_data.size();
    if (len > room) {
        // Take nothing of a write that does not fit: the caller sees a short
        // write and gives up.
        m_overflowed = true;
        return 0;
    }
    m_data.append(data, len);
    return len;
}

bool extractCapped(UnZip &archive, const QString &name, qint64 cap, QByteArray &to)
{
    CappedBuffer out(cap);
    out.open(QIODevice::WriteOnly);
    if (archive.extractEntry(name, &out) != UnZipResult::Ok) {
        qCDebug(lcBooks) << "Cannot extract" << name << (out.overflowed() ? "(larger than the cap)" : "");
        return false;
    }
    to = out.data();
    return true;
}
