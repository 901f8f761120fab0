#include "core/xmllimits.h"

#include <QCoreApplication>

#include <algorithm>
#include <type_traits>

namespace {

template <typename Unit> bool isBlank(Unit c)
{
    return c == Unit(' ') || c == Unit('\n') || c == Unit('\r') || c == Unit('\t');
}

// Walks the markup of a document held as code units (bytes of an
// ASCII-compatible encoding, or UTF-16): the XML syntax characters are all
// ASCII, so neither needs decoding to be looked at.
template <typename Unit> class Scanner
{
public:
    Scanner(const Unit *begin, const Unit *end, int maxNesting, int maxAttributes)
        : m_begin(begin)
        , m_end(end)
        , m_maxNesting(maxNesting)
        , m_limit(maxAttributes)
    {
    }

    std::optional<XmlLimits::Excess> run()
    {
        int depth = 0;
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
                std::optional<XmlLimits::Excess> crowded;
                p = documentType(p + 8, &crowded);
                if (crowded)
                    return crowded;
            } else if (startsWith(p, "!")) {
                p = tagEnd(p);
            } else if (startsWith(p, "/")) {
                --depth;
                p = tagEnd(p);
            } else {
                const Unit *const nameEnd = nameAt(p);
                int count = 0;
                p = tagEnd(nameEnd, &count);
                if (count > m_limit)
                    return excess(XmlLimits::Excess::TooManyAttributes, open, open + 1, nameEnd);
                const bool empty = p - m_begin >= 2 && p[-1] == Unit('>') && p[-2] == Unit('/');
                if (!empty && ++depth > m_maxNesting)
                    return excess(XmlLimits::Excess::TooDeep, open, open + 1, nameEnd);
            }
        }
        return std::nullopt;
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
        for (p = std::find(p, m_end, Unit(marker[0])); p != m_end;
             p = std::find(p + 1, m_end, Unit(marker[0]))) {
            if (startsWith(p, marker))
                return p + qstrlen(marker);
        }
        return m_end;
    }

    const Unit *nameAt(const Unit *p) const
    {
        while (p != m_end && !isBlank(*p) && *p != Unit('>') && *p != Unit('/') && *p != Unit('"')
            && *p != Unit('\'') && *p != Unit('[') && *p != Unit('<'))
            ++p;
        return p;
    }

    // Just past the '>' that ends a tag, stepping over quoted values; each
    // quoted value is one attribute of a well-formed start tag.
    const Unit *tagEnd(const Unit *p, int *quoted = nullptr) const
    {
        for (; p != m_end; ++p) {
            if (*p == Unit('>'))
                return p + 1;
            if (*p == Unit('"') || *p == Unit('\'')) {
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
    const Unit *documentType(const Unit *p, std::optional<XmlLimits::Excess> *crowded) const
    {
        int definitions = 0;
        bool subset = false;
        for (; p != m_end; ++p) {
            if (*p == Unit('"') || *p == Unit('\'')) {
                p = std::find(p + 1, m_end, *p);
                if (p == m_end)
                    return m_end;
            } else if (*p == Unit('[')) {
                subset = true;
            } else if (*p == Unit(']')) {
                subset = false;
            } else if (*p == Unit('>') && !subset) {
                return p + 1;
            } else if (subset && *p == Unit('<')) {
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
                        *crowded = excess(XmlLimits::Excess::TooManyAttributes, open, at, nameEnd);
                        return m_end;
                    }
                } else if (startsWith(p, "!ENTITY")) {
                    const Unit *at = p + 7;
                    while (at != m_end && (isBlank(*at) || *at == Unit('%')))
                        ++at;
                    const Unit *const nameEnd = nameAt(at);
                    int equals = 0;
                    p = entity(nameEnd, &equals) - 1;
                    if (equals > m_limit) {
                        *crowded = excess(XmlLimits::Excess::TooManyAttributes, open, at, nameEnd);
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
            if (*p == Unit('>'))
                return p + 1;
            if (*p == Unit('"') || *p == Unit('\'')) {
                const Unit quote = *p;
                for (++p; p != m_end && *p != quote; ++p) {
                    if (*p == Unit('=') || startsWith(p, "&#"))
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
            if (*p == Unit('>'))
                return p + 1;
            if (*p == Unit('"') || *p == Unit('\'')) {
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

    XmlLimits::Excess excess(
        XmlLimits::Excess::Kind kind, const Unit *open, const Unit *name, const Unit *nameEnd) const
    {
        // A name for a message: a hostile one can be as long as the file.
        nameEnd = std::min(nameEnd, name + 200);
        QString text;
        if constexpr (sizeof(Unit) == 1)
            text = QString::fromUtf8(reinterpret_cast<const char *>(name), nameEnd - name);
        else
            text = QString(reinterpret_cast<const QChar *>(name), nameEnd - name);
        return {kind, open - m_begin, text};
    }

    const Unit *const m_begin;
    const Unit *const m_end;
    const int m_maxNesting;
    const int m_limit;
};

} // namespace

namespace XmlLimits {

std::optional<Excess> find(QStringView text, int maxNesting, int maxAttributes)
{
    const char16_t *begin = text.utf16();
    return Scanner<char16_t>(begin, begin + text.size(), maxNesting, maxAttributes).run();
}

std::optional<Excess> find(QByteArrayView text, int maxNesting, int maxAttributes)
{
    const char *begin = text.data();
    return Scanner<char>(begin, begin + text.size(), maxNesting, maxAttributes).run();
}

QString describe(const Excess &excess, int maxNesting, int maxAttributes)
{
    if (excess.kind == Excess::TooManyAttributes)
        return QCoreApplication::translate("XmlLimits", "element \"%1\" has more than %2 attributes")
            .arg(excess.element)
            .arg(maxAttributes);
    return QCoreApplication::translate("XmlLimits", "element \"%1\" is nested deeper than %2 levels")
        .arg(excess.element)
        .arg(maxNesting);
}

} // namespace XmlLimits
