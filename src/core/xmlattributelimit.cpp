#include "core/xmlattributelimit.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

template <typename Unit> bool isBlank(Unit c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Walks the markup of a document held as code units (bytes of an
// ASCII-compatible encoding, or UTF-16), counting attributes.
template <typename Unit> class AttributeCounter
{
public:
    AttributeCounter(const Unit *begin, const Unit *end, int limit)
        : m_begin(begin)
        , m_end(end)
        , m_limit(limit)
    {
    }

    // Offset of the '<' that opens the first crowded construct, or -1;
    // its name goes to `name`.
    qsizetype find(QString *name)
    {
        const Unit *p = m_begin;
        while ((p = std::find(p, m_end, Unit('<'))) != m_end) {
            const Unit *const open = p++;
            if (startsWith(p, "!--")) {
                p = skipPast(p + 3, "-->");
            } else if (startsWith(p, "![CDATA[")) {
                p = skipPast(p + 8, "]]>");
            } else if (startsWith(p, "?")) {
                p = skipPast(p + 1, "?>");
            } else if (startsWith(p, "!DOCTYPE")) {
                const Unit *crowded = nullptr;
                p = documentType(p + 8, &crowded, name);
                if (crowded)
                    return crowded - m_begin;
            } else if (startsWith(p, "!") || startsWith(p, "/")) {
                p = tagEnd(p);
            } else {
                const Unit *const nameEnd = nameAt(p);
                int count = 0;
                p = tagEnd(nameEnd, &count);
                if (count > m_limit) {
                    *name = text(open + 1, nameEnd);
                    return open - m_begin;
                }
            }
        }
        return -1;
    }

private:
    bool startsWith(const Unit *p, const char *ascii) const
    {
        for (; *ascii; ++ascii, ++p) {
            if (p == m_end || *p != Unit(uchar(*ascii)))
                return false;
        }
        return true;
    }

    const Unit *skipPast(const Unit *p, const char *marker) const
    {
        for (; p != m_end; ++p) {
            if (startsWith(p, marker))
                return p + qstrlen(marker);
        }
        return m_end;
    }

    const Unit *nameAt(const Unit *p) const
    {
        while (p != m_end && !isBlank(*p) && *p != '>' && *p != '/' && *p != '"' && *p != '\'' && *p != '['
            && *p != '<')
            ++p;
        return p;
    }

    // Just past the '>' that ends a tag, stepping over quoted values; each
    // quoted value is one attribute of a well-formed start tag.
    const Unit *tagEnd(const Unit *p, int *quoted = nullptr) const
    {
        for (; p != m_end; ++p) {
            if (*p == '>')
                return p + 1;
            if (*p == '"' || *p == '\'') {
                p = std::find(p + 1, m_end, *p);
                if (p == m_end)
                    return m_end;
                if (quoted && *quoted <= m_limit)
                    ++*quoted;
            }
        }
        return m_end;
    }

    // After "<!DOCTYPE": its external identifier and internal subset up to
    // the closing '>'. Every attribute definition of the subset's attribute
    // lists counts, used or not: the parser compares each with all earlier
    // ones. A definition ends in #REQUIRED, #IMPLIED or a quoted default.
    // An entity whose value could hold a crowded tag counts as crowded.
    const Unit *documentType(const Unit *p, const Unit **crowded, QString *name) const
    {
        int definitions = 0;
        bool subset = false;
        for (; p != m_end; ++p) {
            if (*p == '"' || *p == '\'') {
                p = std::find(p + 1, m_end, *p);
                if (p == m_end)
                    return m_end;
            } else if (*p == '[') {
                subset = true;
            } else if (*p == ']') {
                subset = false;
            } else if (*p == '>' && !subset) {
                return p + 1;
            } else if (subset && *p == '<') {
                const Unit *const open = p++;
                if (startsWith(p, "!--")) {
                    p = skipPast(p + 3, "-->") - 1;
                } else if (startsWith(p, "?")) {
                    p = skipPast(p + 1, "?>") - 1;
                } else if (startsWith(p, "!ATTLIST")) {
                    const Unit *at = p + 8;
                    while (at != m_end && isBlank(*at))
                        ++at;
                    const Unit *const nameEnd = nameAt(at);
                    p = attributeList(nameEnd, &definitions) - 1;
                    if (definitions > m_limit) {
                        *crowded = open;
                        *name = text(at, nameEnd);
                        return m_end;
                    }
                } else if (startsWith(p, "!ENTITY")) {
                    const Unit *at = p + 7;
                    while (at != m_end && (isBlank(*at) || *at == '%'))
                        ++at;
                    const Unit *const nameEnd = nameAt(at);
                    int equals = 0;
                    p = entity(nameEnd, &equals) - 1;
                    if (equals > m_limit) {
                        *crowded = open;
                        *name = text(at, nameEnd);
                        return m_end;
                    }
                } else {
                    p = tagEnd(p) - 1;
                }
            }
        }
        return m_end;
    }

    // An entity's text is parsed where it is referenced, tags and all. Each
    // '=' in its value, or character reference (which may stand for one),
    // counts as a possible attribute: no real entity has many.
    const Unit *entity(const Unit *p, int *equals) const
    {
        for (; p != m_end; ++p) {
            if (*p == '>')
                return p + 1;
            if (*p == '"' || *p == '\'') {
                const Unit quote = *p;
                for (++p; p != m_end && *p != quote; ++p) {
                    if (*p == '=' || startsWith(p, "&#"))
                        ++*equals;
                }
                if (p == m_end)
                    return m_end;
            }
        }
        return m_end;
    }

    const Unit *attributeList(const Unit *p, int *definitions) const
    {
        for (; p != m_end; ++p) {
            if (*p == '>')
                return p + 1;
            if (*p == '"' || *p == '\'') {
                p = std::find(p + 1, m_end, *p);
                if (p == m_end)
                    return m_end;
                ++*definitions;
            } else if (startsWith(p, "#REQUIRED") || startsWith(p, "#IMPLIED")) {
                ++*definitions;
            }
        }
        return m_end;
    }

    static QString text(const Unit *from, const Unit *to)
    {
        if constexpr (sizeof(Unit) == 1)
            return QString::fromUtf8(reinterpret_cast<const char *>(from), to - from);
        else
            return QString(reinterpret_cast<const QChar *>(from), to - from);
    }

    const Unit *const m_begin;
    const Unit *const m_end;
    const int m_limit;
};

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
    AttributeCounter<Unit> counter(begin, end, limit);
    XmlAttributeExcess excess;
    const qsizetype at = counter.find(&excess.element);
    if (at < 0)
        return std::nullopt;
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
