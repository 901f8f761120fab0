#include "books/cappedbuffer.h"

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
