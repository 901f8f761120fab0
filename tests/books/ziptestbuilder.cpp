/*
 * Gathers members in their final, already compressed form and turns them into a ZIP archive in one
 * pass. The add methods only append to m_members; archive() then writes a local header and the
 * data for each member, the central directory after them, and the end record last. Raw deflate
 * streams come from zlib through rawDeflate, which zeroBomb also uses to make a huge stream from
 * one small block.
 */
#include "ziptestbuilder.h"

#include <QtEndian>

#include <zlib.h>

namespace {

void put16(QByteArray &to, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    to.append(b, 2);
}

void put32(QByteArray &to, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    to.append(b, 4);
}

quint32 crcOf(const QByteArray &data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Expects a stream set up by the caller and leaves it open, so successive calls continue the same
// deflate stream; zeroBomb relies on this.
QByteArray rawDeflate(const QByteArray &data, int flush, z_stream *stream)
{
    QByteArray out;
    QByteArray in = data;
    stream->next_in = reinterpret_cast<Bytef *>(in.data());
    stream->avail_in = uInt(in.size());
    char buffer[65536];
    // A completely filled buffer may mean that more output is waiting, so deflate runs again until
    // it leaves room to spare.
    do {
        stream->next_out = reinterpret_cast<Bytef *>(buffer);
        stream->avail_out = sizeof buffer;
        deflate(stream, flush);
        out.append(buffer, int(sizeof buffer - stream->avail_out));
    } while (stream->avail_out == 0);
    return out;
}

} // namespace

void ZipTestBuilder::addStored(const QString &name, const QByteArray &data)
{
    m_members.append({name, 0, data, quint32(data.size()), crcOf(data)});
}

void ZipTestBuilder::addDeflated(const QString &name, const QByteArray &data)
{
    z_stream stream {};
    // Negative window bits ask zlib for raw deflate without its header and checksum, which is the
    // form ZIP method 8 stores.
    deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    const QByteArray deflated = rawDeflate(data, Z_FINISH, &stream);
    deflateEnd(&stream);
    // Size and CRC describe the data before compression; archive() takes the compressed size from
    // the stored bytes.
    m_members.append({name, 8, deflated, quint32(data.size()), crcOf(data)});
}

void ZipTestBuilder::addRaw(
    const QString &name, const QByteArray &deflated, quint32 declaredSize, quint32 crc)
{
    // Only the unpacked size and the CRC can be made to disagree with the data. The compressed
    // size still follows from the real byte count, so the members after this one can be found.
    m_members.append({name, 8, deflated, declaredSize, crc});
}

QByteArray ZipTestBuilder::zeroBomb(qint64 size)
{
    const int blockSize = 1 << 20;
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // A full flush empties the window, so the same bytes decode the same way
    // wherever they are repeated.
    const QByteArray block = rawDeflate(QByteArray(blockSize, '\0'), Z_FULL_FLUSH, &stream);
    // The flushed block is not marked as the last one, so it can be repeated; this short tail,
    // made from no input, ends the stream.
    const QByteArray end = rawDeflate(QByteArray(), Z_FINISH, &stream);
    deflateEnd(&stream);
    QByteArray out;
    // Counts in whole blocks of 1 MiB: a size of 3 MiB takes three rounds, and a size between two
    // multiples is rounded up.
    for (qint64 done = 0; done < size; done += blockSize)
        out += block;
    return out + end;
}

QByteArray ZipTestBuilder::archive() const
{
    QByteArray out;
    QByteArray central;
    for (const Member &m : m_members) {
        const QByteArray name = m.name.toUtf8();
        // Taken before the local header is written, because the central entry must point at its
        // start. The fixed part is 30 bytes, so after a first member with a 5-byte name and 10
        // bytes of data the second offset is 45.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, m.method);
        put16(out, 0);
        // The DOS date packs year since 1980, month and day: 0x21 is 1 * 32 + 1, or 1 January
        // 1980. A fixed date keeps the output the same from run to run.
        put16(out, 0x21);
        put32(out, m.crc);
        put32(out, quint32(m.data.size()));
        put32(out, m.size);
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name;
        out += m.data;

        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, m.method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, m.crc);
        put32(central, quint32(m.data.size()));
        put32(central, m.size);
        put16(central, quint16(name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += name;
    }
    // Must be read before the directory is appended, since the end record gives the place where
    // the directory starts.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The entry count is written twice, for this disk and for the whole archive; they agree
    // because there is only one disk.
    put16(out, quint16(m_members.size()));
    put16(out, quint16(m_members.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}
