/*
 * Repeats write() on the unwritten rest; zero progress counts as failure.
 */
#include "core/writeall.h"

bool writeAll(QIODevice &out, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 n = out.write(data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}
