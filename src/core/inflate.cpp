/*
 * Inflates in chunks of 64 KiB, so memory follows the real output and not a size the data claims.
 */
#include "core/inflate.h"

#include <zlib.h>

QByteArray inflateCapped(const QByteArray &zlibStream, qsizetype cap)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return QByteArray();
    QByteArray out;
    char chunk[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zlibStream.constData()));
    stream.avail_in = uInt(zlibStream.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        // Tested before appending, so the result never grows past the cap; exactly cap bytes still
        // pass. A stream asking for a preset dictionary fails here too.
        if ((rc != Z_OK && rc != Z_STREAM_END) || out.size() + produced > cap) {
            rc = Z_DATA_ERROR;
            break;
        }
        out.append(chunk, produced);
        // No progress with input left means a stream that cannot go on.
        if (rc == Z_OK && produced == 0 && stream.avail_in == 0)
            rc = Z_BUF_ERROR;
    }
    inflateEnd(&stream);
    // Partial output is dropped; a valid stream of no bytes also gives an empty array.
    return rc == Z_STREAM_END ? out : QByteArray();
}
