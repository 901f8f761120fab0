#include "readerdb/xmldecode.h"

#include "core/xmlencoding.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace {

// Offset of the first byte that does not belong to a well-formed UTF-8
// sequence (overlong forms, surrogates and values past U+10FFFF included),
// or -1.
qsizetype firstBadUtf8(const QByteArray &data)
{
    const auto *s = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        if (s[i + 1] < low || s[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return i;
        }
        i += length;
    }
    return -1;
}

} // namespace

void lineAndColumn(QStringView text, qsizetype offset, int &line, int &column)
{
    const QStringView before = text.left(offset);
    line = int(before.count(QLatin1Char('\n'))) + 1;
    column = int(offset - (before.lastIndexOf(QLatin1Char('\n')) + 1)) + 1;
}

DecodedXml decodeXml(const QByteArray &data)
{
    DecodedXml out;
    out.encoding = XmlEncoding::ofBytes(data);
    const QByteArray name = out.encoding.toLatin1();
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) {
        out.line = out.column = 1;
        out.problem = QCoreApplication::translate("Media", "unknown encoding \"%1\"").arg(out.encoding);
        return out;
    }
    const auto known = QStringConverter::encodingForName(name.constData());
    const bool utf8 = known && *known == QStringConverter::Utf8;
    if (utf8) {
        // Exact position of the bad byte: the decoder only says that there was one.
        const qsizetype bad = firstBadUtf8(data);
        if (bad >= 0) {
            const QString before = QString::fromUtf8(data.left(bad));
            lineAndColumn(before, before.size(), out.line, out.column);
            out.problem = QCoreApplication::translate("Media", "byte 0x%1 is not valid %2")
                              .arg(uchar(data.at(bad)), 2, 16, QLatin1Char('0'))
                              .arg(out.encoding);
            return out;
        }
    }
    out.text = decoder.decode(data);
    if (decoder.hasError()) {
        // Other encodings mark what they could not decode with U+FFFD, which
        // none of them can encode itself.
        const qsizetype bad = out.text.indexOf(QChar::ReplacementCharacter);
        lineAndColumn(out.text, bad < 0 ? out.text.size() : bad, out.line, out.column);
        out.problem = QCoreApplication::translate("Media", "bytes that are not valid %1").arg(out.encoding);
        out.text.clear();
    }
    return out;
}
