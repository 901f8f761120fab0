/*
 * Reads title and author from the compressed XML block behind an LRF header. The device is read
 * strictly forward, without seeking, so it must stand at the start of the book and the order of
 * the reads fixes the offsets. The block is inflated and parsed, the parser's callbacks collect
 * the two names, and these are copied out only once the whole parse has succeeded.
 */
#include "books/lrfparser.h"
#include "books/bookinfo.h"
#include "books/getbookinfo.h"
#include "core/inflate.h"
#include "core/logging.h"

#include <QFile>
#include <QtEndian>

namespace {

// Limits of the metadata block that the reader's own firmware accepts.
constexpr quint16 maxCompressedInfo = 0x2800;
constexpr quint32 maxUncompressedInfo = 0x19000;

// Header layout (little-endian): version at 8, compressed info size at 0x4C;
// the uncompressed size at 0x4E before version 800, at 0x54 from 800 on
// (0x4E and 0x50 then hold a 2-byte and a 4-byte field we do not need).
constexpr int headerSize = 78;

bool readExactly(QIODevice &device, char *to, qint64 count)
{
    return device.read(to, count) == count;
}

} // namespace

void LRFParser::startDocument()
{
    m_author.clear();
    m_title.clear();
    m_text.clear();
}

bool LRFParser::startElement(QStringView qName, const QXmlStreamReader &)
{
    // Dropping the text at each start tag keeps blanks and values of earlier elements out of the
    // next name; when Title or Author occurs twice, the later one wins.
    m_text.clear();
    if (qName == QLatin1String("Title"))
        m_title.clear();
    else if (qName == QLatin1String("Author"))
        m_author.clear();
    return true;
}

void LRFParser::characters(QStringView text)
{
    appendCapped(m_text, text);
}

bool LRFParser::endElement(QStringView qName)
{
    if (qName == QLatin1String("Title"))
        m_title = m_text;
    else if (qName == QLatin1String("Author"))
        m_author = m_text;
    return true;
}

bool readLrfDevice(QIODevice &device, const QString &fileName, BookInfo &info)
{
    char header[headerSize];
    if (!readExactly(device, header, headerSize))
        return false;
    const quint16 version = qFromLittleEndian<quint16>(header + 8);
    const quint16 compressedSize = qFromLittleEndian<quint16>(header + 0x4C);
    char field[6];
    // The header read ended at 78 (0x4E), where the older size field begins; from version 800 on,
    // reading 6 more bytes moves on to 84 (0x54).
    if (version >= 800 && !readExactly(device, field, 6))
        return false;
    char sizeField[4];
    if (!readExactly(device, sizeField, 4))
        return false;
    const quint32 uncompressedSize = qFromLittleEndian<quint32>(sizeField);
    if (compressedSize == 0 || compressedSize > maxCompressedInfo || uncompressedSize == 0
        || uncompressedSize > maxUncompressedInfo) {
        qCDebug(lcBooks) << "LRF info block sizes out of range in" << fileName << compressedSize
                         << uncompressedSize;
        return false;
    }
    // The block follows the size field directly, at byte 82 before version 800 and at 88 from it
    // on; a short read means the file is cut off.
    const QByteArray compressed = device.read(compressedSize);
    if (compressed.size() != compressedSize)
        return false;
    const QByteArray xml = inflateCapped(compressed, maxUncompressedInfo);
    if (xml.isEmpty()) {
        qCDebug(lcBooks) << "LRF info block does not inflate in" << fileName;
        return false;
    }
    LRFParser parser;
    LRFErrorHandler errors(fileName);
    if (!parseXml(xml, parser, errors))
        return false;
    info.author = parser.author();
    info.title = parser.title();
    // Runs last, since it fills only names the XML left blank.
    fillMissingNames(info, fileName);
    return true;
}

bool readLrfInfo(const QString &path, BookInfo &info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return readLrfDevice(file, path, info);
}
