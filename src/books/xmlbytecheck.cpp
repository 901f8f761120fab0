#include "books/xmlbytecheck.h"

#include "core/xmlchars.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t maxDepth = 10000;

bool isSpace(uchar c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isNameStart(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(uchar c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isContinuation(uchar c)
{
    return (c & 0xC0) == 0x80;
}

int hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Charsets in which every byte is one character and ASCII bytes are ASCII,
// so markup can be found byte by byte.
bool isSingleByteCharset(const QString &name)
{
    static const QRegularExpression known(
        QStringLiteral("^(windows-125[0-8]|cp125[0-8]|koi8-?[ru]|iso[-_]?8859-([1-9]|1[0-6])"
                       "|us-ascii|ascii|latin-?1)$"),
        QRegularExpression::CaseInsensitiveOption);
    return known.match(name).hasMatch();
}

std::optional<std::array<bool, 128>> highByteTable(const QString &name)
{
    // Tables are few (one per charset met) and asked for once per book.
    thread_local QHash<QString, std::array<bool, 128>> tables;
    const QString key = name.toLower();
    const auto found = tables.constFind(key);
    if (found != tables.constEnd())
        return *found;
    const QByteArray latin1Name = name.toLatin1();
    QStringDecoder decoder(latin1Name.constData());
    if (!decoder.isValid())
        return std::nullopt;
    std::array<bool, 128> table {};
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const QString decoded = decoder.decode(QByteArrayView(&c, 1));
        const bool ok = !decoder.hasError() && decoded.size() == 1 && XmlChars::isAllowed(decoded.at(0).unicode());
        if (byte < 0x80) {
            // Not ASCII-compatible after all: leave it to the full parser.
            if (!ok && XmlChars::isAllowed(char32_t(byte)))
                return std::nullopt;
            if (ok && decoded.at(0).unicode() != byte)
                return std::nullopt;
        } else {
            table[byte - 0x80] = ok;
        }
        if (decoder.hasError())
            decoder.resetState();
    }
    tables.insert(key, table);
    return table;
}

} // namespace

std::optional<XmlByteCheck> XmlByteCheck::forEncoding(QStringView encoding)
{
    XmlByteCheck check;
    const QString name = encoding.toString().trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0)
        return check;
    if (!isSingleByteCharset(name))
        return std::nullopt;
    const auto table = highByteTable(name);
    if (!table)
        return std::nullopt;
    check.m_utf8 = false;
    check.m_highByteOk = *table;
    return check;
}

// One pass over the document. Every step either advances over something it
// is sure of or gives up; giving up is always allowed.
class XmlByteScanner
{
public:
    XmlByteScanner(const XmlByteCheck &check, const QByteArray &document)
        : m_check(check)
        , m_p(reinterpret_cast<const uchar *>(document.constData()))
        , m_end(m_p + document.size())
    {
    }

    bool run() { return prolog() && element() && epilog(); }

private:
    struct Name
    {
        const uchar *start;
        qsizetype size;
        bool operator==(const Name &other) const
        {
            return size == other.size && std::memcmp(start, other.start, size_t(size)) == 0;
        }
    };

    qsizetype left() const { return m_end - m_p; }

    bool startsWith(const char *text) const
    {
        const size_t n = std::strlen(text);
        return size_t(left()) >= n && std::memcmp(m_p, text, n) == 0;
    }

    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    // Steps over one character of text, comment or attribute value.
    bool stepChar()
    {
        const uchar c = *m_p;
        if (c < 0x80) {
            if (c < 0x20 && !isSpace(c))
                return false;
            ++m_p;
            return true;
        }
        if (!m_check.m_utf8) {
            if (!m_check.m_highByteOk[c - 0x80])
                return false;
            ++m_p;
            return true;
        }
        return stepUtf8();
    }

    // A well-formed UTF-8 sequence of a character XML allows: no overlong
    // forms, surrogates, U+FFFE / U+FFFF or code points past U+10FFFF.
    bool stepUtf8()
    {
        const uchar c = m_p[0];
        if (c < 0xC2)
            return false;
        if (c < 0xE0) {
            if (left() < 2 || !isContinuation(m_p[1]))
                return false;
            m_p += 2;
            return true;
        }
        if (c < 0xF0) {
            if (left() < 3 || !isContinuation(m_p[1]) || !isContinuation(m_p[2]))
                return false;
            if ((c == 0xE0 && m_p[1] < 0xA0) || (c == 0xED && m_p[1] >= 0xA0)
                || (c == 0xEF && m_p[1] == 0xBF && m_p[2] >= 0xBE))
                return false;
            m_p += 3;
            return true;
        }
        if (c < 0xF5) {
            if (left() < 4 || !isContinuation(m_p[1]) || !isContinuation(m_p[2]) || !isContinuation(m_p[3]))
                return false;
            if ((c == 0xF0 && m_p[1] < 0x90) || (c == 0xF4 && m_p[1] >= 0x90))
                return false;
            m_p += 4;
            return true;
        }
        return false;
    }

    // Character data up to the next byte that needs a closer look.
    bool text()
    {
        static const std::array<bool, 128> plain = [] {
            std::array<bool, 128> table {};
            for (int c = 0; c < 128; ++c)
                table[c] = (c >= 0x20 || isSpace(uchar(c))) && c != '<' && c != '&' && c != ']';
            return table;
        }();
        // A local cursor: bytes may alias the member, which would force a
        // reload of m_p at every step of the hottest loop.
        const uchar *const start = m_p;
        const uchar *p = m_p;
        const uchar *const end = m_end;
        while (p < end) {
            const uchar c = *p;
            if (c < 0x80) {
                if (!plain[c])
                    break;
                ++p;
            } else if (c >= 0xC2 && c < 0xE0 && m_check.m_utf8 && end - p > 1 && isContinuation(p[1])) {
                p += 2; // the common case of Cyrillic text
            } else {
                m_p = p;
                if (!stepChar())
                    return false;
                p = m_p;
            }
        }
        m_p = p;
        // The caller handles '<', '&' and ']' itself, so stopping at once
        // means a control character.
        return p != start;
    }

    // An ASCII name with at most one colon inside it.
    bool name(Name *out)
    {
        const uchar *start = m_p;
        if (m_p == m_end || !isNameStart(*m_p))
            return false;
        ++m_p;
        bool colon = false;
        while (m_p < m_end) {
            if (isNameChar(*m_p)) {
                ++m_p;
            } else if (*m_p == ':' && !colon && left() > 1 && isNameStart(m_p[1])) {
                colon = true;
                m_p += 2;
            } else {
                break;
            }
        }
        if (m_p < m_end && (*m_p >= 0x80 || *m_p == ':'))
            return false;
        *out = Name {start, m_p - start};
        return true;
    }

    // At '&': a character reference to an XML character, or one of the
    // five predefined entities.
    bool reference()
    {
        ++m_p;
        if (m_p < m_end && *m_p == '#') {
            ++m_p;
            const bool hex = m_p < m_end && *m_p == 'x';
            if (hex)
                ++m_p;
            char32_t value = 0;
            int digits = 0;
            while (m_p < m_end) {
                const int digit = hex ? hexValue(*m_p) : (*m_p >= '0' && *m_p <= '9' ? *m_p - '0' : -1);
                if (digit < 0)
                    break;
                value = value * (hex ? 16 : 10) + char32_t(digit);
                if (value > 0x10FFFF)
                    return false;
                ++digits;
                ++m_p;
            }
            if (digits == 0 || m_p == m_end || *m_p != ';' || !XmlChars::isAllowed(value))
                return false;
            ++m_p;
            return true;
        }
        static const char *const predefined[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
        for (const char *entity : predefined) {
            if (startsWith(entity)) {
                m_p += std::strlen(entity);
                return true;
            }
        }
        return false;
    }

    // At "<!--".
    bool comment()
    {
        m_p += 4;
        while (m_p < m_end) {
            if (*m_p == '-' && left() > 1 && m_p[1] == '-') {
                if (left() > 2 && m_p[2] == '>') {
                    m_p += 3;
                    return true;
                }
                return false;
            }
            if (!stepChar())
                return false;
        }
        return false;
    }

    // At "<![CDATA[".
    bool cdata()
    {
        m_p += 9;
        while (m_p < m_end) {
            if (*m_p == ']' && startsWith("]]>")) {
                m_p += 3;
                return true;
            }
            if (!stepChar())
                return false;
        }
        return false;
    }

    // Optional byte order mark and XML declaration (already judged by
    // QXmlStreamReader when it read the encoding), comments and blanks,
    // up to the root's start tag.
    bool prolog()
    {
        if (startsWith("\xEF\xBB\xBF")) {
            if (!m_check.m_utf8)
                return false;
            m_p += 3;
        }
        if (startsWith("<?xml") && left() > 5 && isSpace(m_p[5])) {
            static const char declarationEnd[] = "?>";
            const uchar *close = std::search(m_p, m_end, declarationEnd, declarationEnd + 2);
            if (close == m_end)
                return false;
            m_p = close + 2;
        }
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) {
                if (!comment())
                    return false;
            } else {
                return left() > 1 && m_p[0] == '<' && isNameStart(m_p[1]);
            }
        }
    }

    // After the root's end: blanks and comments only.
    bool epilog()
    {
        for (;;) {
            skipSpace();
            if (m_p == m_end)
                return true;
            if (!startsWith("<!--") || !comment())
                return false;
        }
    }

    // At '<' followed by a name start: a start tag. Sets *empty for "/>".
    bool startTag(Name *element, bool *empty)
    {
        ++m_p;
        if (!name(element))
            return false;
        m_attributes.clear();
        for (;;) {
            const uchar *before = m_p;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == '>') {
                ++m_p;
                *empty = false;
                return true;
            }
            if (*m_p == '/') {
                if (left() < 2 || m_p[1] != '>')
                    return false;
                m_p += 2;
                *empty = true;
                return true;
            }
            if (m_p == before) // attributes are separated by blanks
                return false;
            Name attribute;
            if (!name(&attribute))
                return false;
            // Few attributes per tag in any real book; many would make the
            // duplicate test below quadratic.
            if (m_attributes.size() >= 64)
                return false;
            for (const Name &seen : m_attributes) {
                if (seen == attribute)
                    return false;
            }
            m_attributes.push_back(attribute);
            skipSpace();
            if (m_p == m_end || *m_p != '=')
                return false;
            ++m_p;
            skipSpace();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            const uchar quote = *m_p++;
            for (;;) {
                if (m_p == m_end || *m_p == '<')
                    return false;
                if (*m_p == quote) {
                    ++m_p;
                    break;
                }
                if (*m_p == '&' ? !reference() : !stepChar())
                    return false;
            }
        }
    }

    // At "</": the end tag of the innermost open element.
    bool endTag()
    {
        m_p += 2;
        Name closing;
        if (!name(&closing) || !(closing == m_open.back()))
            return false;
        skipSpace();
        if (m_p == m_end || *m_p != '>')
            return false;
        ++m_p;
        m_open.pop_back();
        return true;
    }

    bool countRootChild(const Name &element)
    {
        const QByteArray &single = m_check.m_singleRootChild;
        if (m_open.size() != 1 || single.isEmpty() || element.size != single.size()
            || std::memcmp(element.start, single.constData(), size_t(single.size())) != 0)
            return true;
        return ++m_singleRootChildSeen <= 1;
    }

    // The root element and everything in it.
    bool element()
    {
        Name root;
        bool empty = false;
        if (!startTag(&root, &empty))
            return false;
        if (empty)
            return true;
        m_open.push_back(root);
        while (!m_open.empty()) {
            if (m_p == m_end)
                return false;
            const uchar c = *m_p;
            if (c == '<') {
                if (left() < 2)
                    return false;
                const uchar next = m_p[1];
                if (next == '/') {
                    if (!endTag())
                        return false;
                } else if (isNameStart(next)) {
                    Name child;
                    if (!startTag(&child, &empty) || !countRootChild(child))
                        return false;
                    if (!empty) {
                        // No book nests this deep; a file that does is left
                        // to the full parse rather than grow this stack.
                        if (m_open.size() >= maxDepth)
                            return false;
                        m_open.push_back(child);
                    }
                } else if (startsWith("<!--")) {
                    if (!comment())
                        return false;
                } else if (startsWith("<![CDATA[")) {
                    if (!cdata())
                        return false;
                } else {
                    return false;
                }
            } else if (c == '&') {
                if (!reference())
                    return false;
            } else if (c == ']') {
                if (startsWith("]]>"))
                    return false;
                ++m_p;
            } else if (!text()) {
                return false;
            }
        }
        return true;
    }

    const XmlByteCheck &m_check;
    const uchar *m_p;
    const uchar *const m_end;
    std::vector<Name> m_open; // open elements, the root first
    std::vector<Name> m_attributes; // of the tag being read
    int m_singleRootChildSeen = 0;
};

XmlByteCheck::Verdict XmlByteCheck::check(const QByteArray &document) const
{
    XmlByteScanner scanner(*this, document);
    return scanner.run() ? WellFormed : Unsure;
}
