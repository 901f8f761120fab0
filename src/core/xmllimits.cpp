#include "core/xmllimits.h"

#include <QCoreApplication>

#include <string>
#include <type_traits>

namespace {

// Works on any code unit type: the XML syntax characters are all ASCII.
template <typename Char> class Scanner
{
public:
    Scanner(const Char *begin, const Char *end)
        : m_begin(begin)
        , m_end(end)
    {
    }

    std::optional<XmlLimits::Excess> run(int maxNesting, int maxAttributes)
    {
        int depth = 0;
        const Char *p = m_begin;
        while ((p = find(p, '<')) != m_end) {
            const Char *const open = p++;
            if (startsWith(p, "!--")) {
                p = skipPast(p + 3, "-->");
            } else if (startsWith(p, "![CDATA[")) {
                p = skipPast(p + 8, "]]>");
            } else if (p < m_end && *p == '?') {
                p = skipPast(p + 1, "?>");
            } else if (p < m_end && *p == '!') {
                p = skipDeclaration(p);
            } else if (p < m_end && *p == '/') {
                --depth;
                p = skipPast(p, ">");
            } else {
                int attributes = 0;
                bool empty = false;
                p = skipStartTag(p, attributes, empty);
                if (attributes > maxAttributes)
                    return excess(XmlLimits::Excess::TooManyAttributes, open);
                if (!empty && ++depth > maxNesting)
                    return excess(XmlLimits::Excess::TooDeep, open);
            }
        }
        return std::nullopt;
    }

private:
    const Char *find(const Char *from, char c) const
    {
        while (from < m_end && *from != Char(c))
            ++from;
        return from;
    }

    bool startsWith(const Char *p, const char *s) const
    {
        for (; *s; ++s, ++p) {
            if (p >= m_end || *p != Char(*s))
                return false;
        }
        return true;
    }

    const Char *skipPast(const Char *from, const char *marker) const
    {
        for (const Char *p = find(from, marker[0]); p < m_end; p = find(p + 1, marker[0])) {
            if (startsWith(p, marker))
                return p + std::char_traits<char>::length(marker);
        }
        return m_end;
    }

    // A DOCTYPE with its bracketed subset, quoted values passed over.
    const Char *skipDeclaration(const Char *p) const
    {
        Char quote = 0;
        int brackets = 0;
        for (; p < m_end; ++p) {
            if (quote) {
                if (*p == quote)
                    quote = 0;
            } else if (*p == Char('"') || *p == Char('\'')) {
                quote = *p;
            } else if (*p == Char('[')) {
                ++brackets;
            } else if (*p == Char(']')) {
                --brackets;
            } else if (*p == Char('>') && brackets <= 0) {
                return p + 1;
            }
        }
        return m_end;
    }

    // Every '=' outside quotes in a start tag joins a name to a value.
    const Char *skipStartTag(const Char *p, int &attributes, bool &empty) const
    {
        Char quote = 0;
        for (; p < m_end; ++p) {
            if (quote) {
                if (*p == quote)
                    quote = 0;
            } else if (*p == Char('"') || *p == Char('\'')) {
                quote = *p;
            } else if (*p == Char('=')) {
                ++attributes;
            } else if (*p == Char('>')) {
                empty = p[-1] == Char('/');
                return p + 1;
            }
        }
        return m_end;
    }

    XmlLimits::Excess excess(XmlLimits::Excess::Kind kind, const Char *open) const
    {
        const Char *name = open + 1;
        const Char *end = name;
        while (end < m_end && end - name < 200 && !isNameEnd(*end))
            ++end;
        QString text;
        for (const Char *c = name; c < end; ++c)
            text += QChar(char16_t(static_cast<std::make_unsigned_t<Char>>(*c)));
        return {kind, open - m_begin, text};
    }

    static bool isNameEnd(Char c)
    {
        return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\r') || c == Char('>')
            || c == Char('/');
    }

    const Char *m_begin;
    const Char *m_end;
};

} // namespace

namespace XmlLimits {

std::optional<Excess> find(QStringView text, int maxNesting, int maxAttributes)
{
    const char16_t *begin = text.utf16();
    return Scanner<char16_t>(begin, begin + text.size()).run(maxNesting, maxAttributes);
}

std::optional<Excess> find(QByteArrayView text, int maxNesting, int maxAttributes)
{
    const char *begin = text.data();
    return Scanner<char>(begin, begin + text.size()).run(maxNesting, maxAttributes);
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
