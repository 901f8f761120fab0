#pragma once
// Byte-level pieces shared by the reader and the writer: record signatures,
// little-endian access and the buffer size both use.

#include <QtEndian>
#include <QtGlobal>

namespace ZipFormat {

constexpr int BufferSize = 262144;

constexpr quint32 LocalHeaderSignature = 0x04034b50; // "PK\3\4"
constexpr quint32 CentralHeaderSignature = 0x02014b50; // "PK\1\2"
constexpr quint32 EndRecordSignature = 0x06054b50; // "PK\5\6"
constexpr quint32 DataDescriptorSignature = 0x08074b50; // "PK\7\8"
constexpr quint32 Zip64EndRecordSignature = 0x06064b50; // "PK\6\6"
constexpr quint32 Zip64LocatorSignature = 0x07064b50; // "PK\6\7"
constexpr quint16 Zip64ExtraTag = 0x0001;

constexpr int LocalHeaderSize = 30;
constexpr int CentralHeaderSize = 46;
constexpr int EndRecordSize = 22;
constexpr int Zip64EndRecordSize = 56;
constexpr int Zip64LocatorSize = 20;
constexpr int MaxCommentSize = 0xffff;

inline quint16 get16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

inline quint32 get32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

inline quint64 get64(const char *p)
{
    return qFromLittleEndian<quint64>(p);
}

inline void put16(char *p, quint16 v)
{
    qToLittleEndian<quint16>(v, p);
}

inline void put32(char *p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}

} // namespace ZipFormat
