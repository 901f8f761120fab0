#include "core/xmlattributelimit.h"

#include "core/xmllimits.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

namespace {

// Charsets in which a byte below 0x80 is always that ASCII character, so
// markup can be found byte by byte.
bool isAsciiCompatible(const QString &name)
{
    static const QRegularExpression known(
        QStringLiteral("^(utf-?8|windows-125[0-8]|cp125[0-8]|koi8-?[ru]|iso[-_]?8859-([1-9]|1[0-6])"
                       "|us-ascii|ascii|latin-?1)$"),
        QRegularExpression::CaseInsensitiveOption);
    return name.isEmpty() || known.match(name).hasMatch();
}

// The encoding named by an XML declaration written in ASCII, or empty.
QString declaredEncoding(const QByteArray &xml)
{
    qsizetype start = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (xml.mid(start, 5) != "<?xml")
        return QString();
    const qsizetype close = xml.indexOf("?>", start);
    const QByteArray declaration = xml.mid(start, close < 0 ? 1024 : close - start);
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    return encoding.match(QString::fromLatin1(declaration)).captured(1).trimmed();
}

template <typename Unit>
std::optional<XmlAttributeExcess> search(const Unit *begin, const Unit *end, int limit, bool utf8)
{
    // Nesting is the parser's own business here: books nest as they like.
    std::optional<XmlLimits::Excess> found;
    if constexpr (sizeof(Unit) == 1)
        found = XmlLimits::find(QByteArrayView(begin, end - begin), std::numeric_limits<int>::max(), limit);
    else
        found = XmlLimits::find(QStringView(begin, end - begin), std::numeric_limits<int>::max(), limit);
    if (!found)
        return std::nullopt;
    const qsizetype at = found->offset;
    XmlAttributeExcess excess;
    excess.element = found->element;
    excess.line = 1;
    const Unit *lineStart = begin;
    for (const Unit *p = begin; p != begin + at; ++p) {
        if (*p == '\n') {
            ++excess.line;
            lineStart = p + 1;
        }
    }
    // A byte order mark is no character of the text.
    if (utf8 && lineStart == begin && at >= 3 && uchar(begin[0]) == 0xEF && uchar(begin[1]) == 0xBB
        && uchar(begin[2]) == 0xBF)
        lineStart += 3;
    excess.column = 1;
    for (const Unit *p = lineStart; p != begin + at; ++p) {
        if (!utf8 || (uchar(*p) & 0xC0) != 0x80)
            ++excess.column;
    }
    return excess;
}

std::optional<XmlAttributeExcess> searchText(const QString &text, int limit)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    return search(units, units + text.size(), limit, false);
}

} // namespace

QString XmlAttributeExcess::message(int limit) const
{
    return QStringLiteral("Element %1 has more than %2 attributes").arg(element, QString::number(limit));
}

std::optional<XmlAttributeExcess> findAttributeExcess(const QByteArray &xml, int limit)
{
    // The same first guess as the parser's: a byte order mark, or the
    // pattern of '<' in UTF-16 or UTF-32.
    const auto guessed = QStringDecoder::encodingForData(xml, char16_t('<'));
    if (guessed && *guessed != QStringConverter::Utf8) {
        QStringDecoder decoder(*guessed);
        return searchText(decoder.decode(xml), limit);
    }
    const QString declared = declaredEncoding(xml);
    if (!isAsciiCompatible(declared)) {
        QStringDecoder decoder(declared.toLatin1().constData());
        // An encoding the parser does not know either makes it refuse the text.
        if (decoder.isValid())
            return searchText(decoder.decode(xml), limit);
    }
    const char *bytes = xml.constData();
    const bool utf8 = declared.isEmpty() || declared.startsWith(QLatin1String("utf"), Qt::CaseInsensitive);
    return search(bytes, bytes + xml.size(), limit, utf8);
}
