#pragma once
// One archive member as recorded in a central directory: what the reader
// keeps after listing and what the writer collects until it writes the
// directory at close.

#include <QString>
#include <QtGlobal>

struct ZipEntry
{
    // 64 bits wide for ZIP64 archives; the writer never goes past 32.
    quint64 localHeaderOffset = 0;
    // Position right after the local header's name and extra field; 0 until
    // the local header has been checked.
    quint64 dataOffset = 0;
    quint16 flags = 0; // bit 0: encrypted; bit 3: sizes and CRC in a data descriptor
    quint16 method = 0; // 0 stored, 8 deflated
    quint16 modTime = 0; // DOS format, as stored
    quint16 modDate = 0;
    quint32 crc = 0;
    quint64 compressedSize = 0; // as in the central directory (encryption header included)
    quint64 uncompressedSize = 0;
    QString comment;
    QString name; // decoded as ZipNames::decode says
    bool headerChecked = false;

    bool isEncrypted() const { return flags & 0x0001; }
    bool hasDataDescriptor() const { return flags & 0x0008; }
};
