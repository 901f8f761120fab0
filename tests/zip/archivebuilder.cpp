/*
 * Writes a ZIP archive into memory: the local headers with their data, then the central directory,
 * then the end record, with all numbers in little-endian order. RawMember::stored() and
 * RawMember::deflated() fill in a consistent member, a test may then change its fields, and
 * buildArchive() writes them as they are without recalculating. That is how contradictions between
 * header and data get into an archive. The offsets noted on the way let a test patch single bytes
 * afterwards.
 */
#include "archivebuilder.h"

#include <QtEndian>

#include <zlib.h>

namespace {

void add16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void add32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

quint32 crc32Of(const QByteArray &data)
{
    return quint32(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Negative window bits make zlib leave out its header and checksum. deflateBound() sizes the
// buffer for the worst case, so a single call with Z_FINISH can write everything, and the buffer
// is then cut to the bytes produced.
QByteArray rawDeflate(const QByteArray &data, int level, int strategy)
{
    z_stream zs {};
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, strategy);
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

RawMember RawMember::stored(const QByteArray &name, const QByteArray &content)
{
    RawMember m;
    m.name = name;
    m.data = content;
    m.crc = crc32Of(content);
    m.compressedSize = quint32(content.size());
    m.uncompressedSize = quint32(content.size());
    return m;
}

// Starts from the stored form, so the CRC and the uncompressed size still describe the plain
// content; only the method, the data and the compressed size change.
RawMember RawMember::deflated(const QByteArray &name, const QByteArray &content)
{
    RawMember m = stored(name, content);
    m.method = 8;
    m.data = rawDeflate(content);
    m.compressedSize = quint32(m.data.size());
    return m;
}

RawArchive buildArchive(const QList<RawMember> &members, const QByteArray &comment)
{
    RawArchive a;
    QByteArray &out = a.bytes;
    for (const RawMember &m : members) {
        // With a descriptor the local header holds zeros and the real values follow the data. Flag
        // bit 3 is not set here, so a test that wants it sets flags itself.
        const bool descriptor = m.descriptor != RawMember::NoDescriptor;
        // Tests for null, not for empty: a name of "" is written as an empty local name, while an
        // unset one falls back to the member's name.
        const QByteArray localName = m.localName.isNull() ? m.name : m.localName;
        a.localOffsets.append(out.size());
        add32(out, 0x04034b50);
        add16(out, m.versionNeeded);
        add16(out, m.flags);
        add16(out, quint16(m.localMethod >= 0 ? m.localMethod : m.method));
        add16(out, m.modTime);
        add16(out, m.modDate);
        add32(out, descriptor ? 0 : m.crc);
        add32(out, descriptor ? 0 : m.compressedSize);
        add32(out, descriptor ? 0 : m.uncompressedSize);
        add16(out, quint16(localName.size()));
        add16(out, quint16(m.extra.size()));
        out.append(localName);
        out.append(m.extra);
        out.append(m.data);
        if (descriptor) {
            if (m.descriptor == RawMember::DescriptorWithSignature)
                add32(out, 0x08074b50);
            add32(out, m.crc);
            add32(out, m.compressedSize);
            add32(out, m.uncompressedSize);
        }
    }
    a.centralDirOffset = out.size();
    for (int i = 0; i < members.size(); ++i) {
        const RawMember &m = members.at(i);
        a.centralOffsets.append(out.size());
        add32(out, 0x02014b50);
        add16(out, m.versionMadeBy);
        add16(out, m.versionNeeded);
        add16(out, m.flags);
        add16(out, m.method);
        add16(out, m.modTime);
        add16(out, m.modDate);
        add32(out, m.crc);
        add32(out, m.compressedSize);
        add32(out, m.uncompressedSize);
        add16(out, quint16(m.name.size()));
        add16(out, quint16(m.extra.size()));
        add16(out, quint16(m.centralComment.size()));
        add16(out, 0);
        add16(out, 0);
        add32(out, 0);
        add32(out, quint32(a.localOffsets.at(i)));
        out.append(m.name);
        out.append(m.extra);
        out.append(m.centralComment);
    }
    a.endRecordOffset = out.size();
    add32(out, 0x06054b50);
    add16(out, 0);
    add16(out, 0);
    add16(out, quint16(members.size()));
    add16(out, quint16(members.size()));
    add32(out, quint32(a.endRecordOffset - a.centralDirOffset));
    add32(out, quint32(a.centralDirOffset));
    add16(out, quint16(comment.size()));
    out.append(comment);
    return a;
}
