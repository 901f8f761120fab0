/*
 * Turns an XmlTree into indented text and that text into bytes, in two steps that must be given
 * the same encoding. Writer walks the tree recursively and appends to one string, asking
 * Repertoire about each character beyond ASCII in text and attribute values, so that what the
 * encoding lacks becomes a reference. Names, comments, CDATA and instructions are copied without
 * that check, and encode reports through its flag when one of them holds a character that cannot
 * be written. Line breaks and indentation go only where no text or CDATA is the neighbour, since
 * there they would become content.
 */
#include "readerdb/xmltext.h"

#include "core/xmlencoding.h"

#include "readerdb/xmltree.h"

#include <QHash>
#include <QStringConverter>

#include <algorithm>

namespace {

bool isUnicodeEncoding(const QString &encoding)
{
    return encoding.startsWith(QLatin1String("UTF"), Qt::CaseInsensitive)
        || encoding.startsWith(QLatin1String("UCS"), Qt::CaseInsensitive);
}

// Tells whether a legacy encoding can carry a character, remembering answers:
// a document repeats the same few hundred letters many thousand times.
class Repertoire
{
public:
    // An encoding that Qt does not know counts as able to carry everything, because encode falls
    // back to UTF-8 for it. The two must agree, or the text would hold references it does not
    // need.
    explicit Repertoire(const QString &encoding)
        : m_name(encoding.toLatin1())
        , m_all(isUnicodeEncoding(encoding) || !QStringEncoder(m_name.constData()).isValid())
    {
    }

    bool canEncode(char32_t ucs)
    {
        if (m_all || ucs < 0x80)
            return true;
        const auto it = m_known.constFind(ucs);
        if (it != m_known.constEnd())
            return *it;
        const QString one = QString::fromUcs4(&ucs, 1);
        // The answer comes from a round trip: a character counts as carried only if it encodes and
        // decodes without error and comes back the same. A converter that puts a substitute in its
        // place is caught by the comparison. Stateless keeps one character from affecting the
        // next.
        QStringEncoder enc(m_name.constData(), QStringConverter::Flag::Stateless);
        const QByteArray bytes = enc.encode(one);
        QStringDecoder dec(m_name.constData(), QStringConverter::Flag::Stateless);
        const QString back = dec.decode(bytes);
        const bool ok = !enc.hasError() && !dec.hasError() && back == one;
        m_known.insert(ucs, ok);
        return ok;
    }

private:
    // Must stay declared before m_all, whose initializer reads it.
    QByteArray m_name;
    bool m_all;
    QHash<char32_t, bool> m_known;
};

class Writer
{
public:
    explicit Writer(const QString &encoding)
        : m_chars(encoding)
    {
    }

    // Moves the text out, so it is called once, after document().
    QString take() { return std::move(m_out); }

    void document(const XmlTree &doc)
    {
        for (XmlNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling())
            node(n, 0);
    }

private:
    static bool isTextLike(const XmlNode &n) { return n.isText() || n.isCData(); }

    // Children of an element at depth 7 are already flat, so the widest indentation written is 28
    // blanks.
    static bool isFlat(int depth) { return depth >= XmlText::MaxIndentedDepth; }

    void indent(int depth)
    {
        if (!isFlat(depth))
            m_out += QString(depth * 4, QLatin1Char(' '));
    }

    void lineBreak(int depth)
    {
        if (!isFlat(depth))
            m_out += QLatin1Char('\n');
    }

    // Same escaping as Qt's DOM writer, plus references for characters
    // the target encoding lacks.
    void escaped(const QString &s, bool attribute)
    {
        // Characters written as they are go out in runs: a database is
        // mostly plain text.
        const int n = s.size();
        // Start of the stretch not yet copied to m_out. For "a<b", the '<' at 1 makes replace
        // append "a" and "&lt;" and set run to 2, and the append after the loop adds "b".
        int run = 0;
        const auto replace = [&](int at, int width, QStringView with) {
            m_out.append(QStringView(s).mid(run, at - run));
            m_out.append(with);
            run = at + width;
        };
        for (int i = 0; i < n; ++i) {
            const QChar c = s.at(i);
            switch (c.unicode()) {
            case '<':
                replace(i, 1, u"&lt;");
                continue;
            case '&':
                replace(i, 1, u"&amp;");
                continue;
            case '"':
                if (attribute)
                    replace(i, 1, u"&quot;");
                continue;
            case '>':
                // A bare '>' is legal in text, but "]]>" is not, so only a '>' after two brackets
                // is escaped.
                if (i >= 2 && s.at(i - 1) == QLatin1Char(']') && s.at(i - 2) == QLatin1Char(']'))
                    replace(i, 1, u"&gt;");
                continue;
            // A parser turns a bare carriage return into a line feed, so only a reference brings
            // it back.
            case '\r':
                replace(i, 1, u"&#xd;");
                continue;
            case '\n':
                // In an attribute a parser reads a raw line feed or tab as a blank, so both need
                // references there. In text they survive as they are.
                if (attribute)
                    replace(i, 1, u"&#xa;");
                continue;
            case '\t':
                if (attribute)
                    replace(i, 1, u"&#x9;");
                continue;
            default:
                break;
            }
            char32_t ucs = c.unicode();
            int width = 1;
            // A character beyond U+FFFF is two QChars and must be tested and replaced as one.
            // U+1F600 in ISO-8859-1 becomes "&#x1f600;" with width 2, and the loop then steps over
            // the low surrogate.
            if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
                ucs = QChar::surrogateToUcs4(c, s.at(i + 1));
                width = 2;
            }
            if (!m_chars.canEncode(ucs))
                replace(i, width, QStringLiteral("&#x%1;").arg(quint32(ucs), 0, 16));
            i += width - 1;
        }
        m_out.append(QStringView(s).mid(run));
    }

    void node(const XmlNode &n, int depth)
    {
        switch (n.nodeType()) {
        case XmlNode::ElementNode:
            element(n.toElement(), depth);
            break;
        case XmlNode::TextNode:
            escaped(n.nodeValue(), false);
            break;
        case XmlNode::CDataNode: {
            QString value = n.nodeValue();
            // A section cannot contain its own end mark, so the mark is split over two sections:
            // "a]]>b" is written as one section holding "a]]" and another holding ">b".
            value.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
            m_out += QLatin1String("<![CDATA[") + value + QLatin1String("]]>");
            break;
        }
        case XmlNode::CommentNode: {
            if (!isTextLike(n.previousSibling()))
                indent(depth);
            const QString value = n.nodeValue();
            m_out += QLatin1String("<!--") + value;
            // XML forbids "--->" as an ending, so a comment "a-" is written with a blank before
            // the closing mark.
            if (value.endsWith(QLatin1Char('-')))
                m_out += QLatin1Char(' ');
            m_out += QLatin1String("-->");
            if (!isTextLike(n.nextSibling()))
                lineBreak(depth);
            break;
        }
        case XmlNode::ProcessingInstructionNode: {
            QString data = n.nodeValue();
            // The parser hands the declaration back with single quotes; the
            // reader's own files use double ones.
            if (n.nodeName() == QLatin1String("xml") && !data.contains(QLatin1Char('"')))
                data.replace(QLatin1Char('\''), QLatin1Char('"'));
            // No blank after a target without data: the parser checks the
            // target's name only when one follows, and a file must read again
            // as it was read.
            m_out += QLatin1String("<?") + n.nodeName();
            if (!data.isEmpty())
                m_out += QLatin1Char(' ') + data;
            m_out += QLatin1String("?>");
            // A line break before text would become part of it, one more on
            // every save.
            if (!isTextLike(n.nextSibling()))
                m_out += QLatin1Char('\n');
            break;
        }
        case XmlNode::DocumentTypeNode:
            m_out += n.nodeValue() + QLatin1Char('\n');
            break;
        case XmlNode::EntityReferenceNode:
            m_out += QLatin1Char('&') + n.nodeName() + QLatin1Char(';');
            break;
        case XmlNode::DocumentNode:
            break;
        }
    }

    void element(const XmlElement &e, int depth)
    {
        if (!isTextLike(e.previousSibling()))
            indent(depth);
        const QString name = e.tagName();
        m_out += QLatin1Char('<') + name;

        // A copy is sorted, so the tree keeps its own attribute order.
        QList<std::pair<QString, QString>> list = e.attributes();
        std::sort(list.begin(), list.end(),
            [](const std::pair<QString, QString> &a, const std::pair<QString, QString> &b) {
                return a.first < b.first;
            });
        for (const auto &a : list) {
            m_out += QLatin1Char(' ') + a.first + QLatin1String("=\"");
            escaped(a.second, true);
            m_out += QLatin1Char('"');
        }

        const XmlNode first = e.firstChild();
        if (first.isNull()) {
            m_out += QLatin1String("/>");
        } else {
            m_out += QLatin1Char('>');
            // With text first, the content starts right after the '>', so <a>text</a> stays on one
            // line and reads back unchanged.
            if (!isTextLike(first))
                lineBreak(depth + 1);
            for (XmlNode c = first; !c.isNull(); c = c.nextSibling())
                node(c, depth + 1);
            // The end tag is indented only if the children ended with line breaks. For an element
            // at depth 7 the children are at depth 8 and get none, so indent(7) would put 28
            // blanks directly before the end tag.
            if (!isTextLike(e.lastChild()) && !isFlat(depth + 1))
                indent(depth);
            m_out += QLatin1String("</") + name + QLatin1Char('>');
        }
        if (!isTextLike(e.nextSibling()))
            lineBreak(depth);
    }

    Repertoire m_chars;
    QString m_out;
};

} // namespace

namespace XmlText {

QString declaredEncoding(const XmlTree &doc)
{
    // Only a declaration that is the very first node counts, which is where setContent puts it.
    const XmlNode first = doc.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml"))
        return XmlEncoding::declared(
            QString(QStringLiteral("<?xml ") + first.nodeValue() + QStringLiteral("?>")));
    return QStringLiteral("UTF-8");
}

QString toText(const XmlTree &doc, const QString &encoding)
{
    Writer writer(encoding);
    writer.document(doc);
    return writer.take();
}

QByteArray encode(const QString &text, const QString &encoding, bool *ok)
{
    const QByteArray name = encoding.toLatin1();
    // A wide encoding without a mark would leave the next load guessing.
    const bool wide = isUnicodeEncoding(encoding) && !encoding.contains(QLatin1String("8"));
    QStringEncoder enc(
        name.constData(), wide ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // The unknown name is not an error here: UTF-8 can hold the text, so the caller is told that
    // it is complete.
    if (!enc.isValid()) {
        if (ok)
            *ok = true;
        return text.toUtf8();
    }
    // encode() returns a proxy that converts when it is assigned to the QByteArray. With auto
    // here, hasError() would be asked before anything was encoded.
    QByteArray bytes = enc.encode(text);
    if (ok)
        *ok = !enc.hasError();
    return bytes;
}

QByteArray toBytes(const XmlTree &doc, bool *ok)
{
    const QString encoding = declaredEncoding(doc);
    return encode(toText(doc, encoding), encoding, ok);
}

} // namespace XmlText
