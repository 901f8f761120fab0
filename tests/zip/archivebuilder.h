#pragma once
// Assembles ZIP archives byte by byte for tests, so each test can bend one
// field (a method, a version, a local name, a descriptor) that tools never
// get wrong.

#include <QByteArray>
#include <QList>

struct RawMember
{
    enum Descriptor { NoDescriptor, DescriptorWithSignature, DescriptorWithoutSignature };

    QByteArray name;
    QByteArray data; // the member's bytes as they lie in the archive
    quint16 method = 0;
    quint16 flags = 0;
    quint16 versionMadeBy = 20;
    quint16 versionNeeded = 20;
    quint16 modTime = 0x5000;
    quint16 modDate = 0x5865;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0;
    Descriptor descriptor = NoDescriptor;
    QByteArray localName; // the local header's name when it should differ
    int localMethod = -1; // the local header's method when it should differ
    QByteArray centralComment;
    QByteArray extra; // the extra field, in both headers

    static RawMember stored(const QByteArray &name, const QByteArray &content);
    static RawMember deflated(const QByteArray &name, const QByteArray &content);
};

struct RawArchive
{
    QByteArray bytes;
    QList<qint64> localOffsets;
    QList<qint64> centralOffsets;
    qint64 centralDirOffset = 0;
    qint64 endRecordOffset = 0;
};

RawArchive buildArchive(const QList<RawMember> &members, const QByteArray &comment = QByteArray());

// Raw deflate (no zlib header), as ZIP stores it.
QByteArray rawDeflate(const QByteArray &data, int level = 6, int strategy = 0);
quint32 crc32Of(const QByteArray &data);
