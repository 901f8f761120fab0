#include "books/fb2tolerant.h"

#include "books/htmlentities.h"

#include "core/logging.h"
#include "core/xmlattributelimit.h"
#include "core/xmlencoding.h"
#include "core/xmllimits.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringDecoder>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace {

class Fb2TolerantText
{
    Q_DECLARE_TR_FUNCTIONS(Fb2Tolerant)
};

struct FaultCount
{
    int faults = 0;
    qint64 firstLine = 0;
    Fb2Fault last; // libxml2's last error: the one that stopped it, when it stopped

    void add(qint64 line)
    {
        ++faults;
        if (line > 0 && (firstLine == 0 || line < firstLine))
            firstLine = line;
    }
};

// UTF-16 and UTF-32 text cannot be scanned byte by byte for '&' and '<'.
bool isAsciiCompatible(const QByteArray &data)
{
    if (data.startsWith("\xFE\xFF") || data.startsWith("\xFF\xFE"))
        return false;
    return data.size() < 2 || (data.at(0) != '\0' && data.at(1) != '\0');
}

// A book in a legacy encoding as UTF-8, decoded as the strict readers decode
// it: a byte the encoding has no letter for must not stop libxml2's parse and
// lose the rest of the book. Empty for Unicode encodings (libxml2 reads those
// itself, and refuses a book that is not in its declared one) and for those
// we cannot decode.
QByteArray legacyAsUtf8(const QByteArray &document, FaultCount &count)
{
    const QString encoding = XmlEncoding::ofBytes(document);
    if (encoding.startsWith(QLatin1String("UTF"), Qt::CaseInsensitive))
        return QByteArray();
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (!decoder.isValid())
        return QByteArray();
    const QString text = decoder.decode(document);
    if (decoder.hasError())
        count.add(0);
    return text.toUtf8();
}

// libxml2 reports encoding and output failures to its process-wide handlers,
// which print to stderr; the recovering parse counts faults through the
// context and wants nothing printed. Restores the handlers of this thread.
class QuietLibxml
{
public:
    QuietLibxml()
        : m_generic(xmlGenericError)
        , m_genericContext(xmlGenericErrorContext)
        , m_structured(xmlStructuredError)
        , m_structuredContext(xmlStructuredErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, ignoreGeneric);
        xmlSetStructuredErrorFunc(nullptr, ignoreStructured);
    }
    ~QuietLibxml()
    {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }
    QuietLibxml(const QuietLibxml &) = delete;
    QuietLibxml &operator=(const QuietLibxml &) = delete;

private:
    static void ignoreGeneric(void *, const char *, ...) { }
#if LIBXML_VERSION >= 21200
    static void ignoreStructured(void *, const xmlError *) { }
#else
    static void ignoreStructured(void *, xmlErrorPtr) { }
#endif

    xmlGenericErrorFunc m_generic;
    void *m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void *m_structuredContext;
};

bool isNameStart(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(uchar c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Length of a well-formed reference at `at` (which holds '&'), or 0.
qsizetype referenceLength(const QByteArray &text, qsizetype at)
{
    // No entity or character reference of a real book is longer.
    constexpr qsizetype maxLength = 64;
    const qsizetype end = std::min(text.size(), at + maxLength);
    qsizetype i = at + 1;
    if (i < end && text.at(i) == '#') {
        ++i;
        const bool hex = i < end && text.at(i) == 'x';
        if (hex)
            ++i;
        const qsizetype digits = i;
        while (i < end && (std::isdigit(uchar(text.at(i))) || (hex && std::isxdigit(uchar(text.at(i))))))
            ++i;
        return i > digits && i < end && text.at(i) == ';' ? i + 1 - at : 0;
    }
    if (i >= end || !isNameStart(uchar(text.at(i))))
        return 0;
    while (i < end && isNameChar(uchar(text.at(i))))
        ++i;
    return i < end && text.at(i) == ';' ? i + 1 - at : 0;
}

// Where the markup construct opening at `at` ends (past its last byte), for
// the constructs in which '&' is not a reference or must be left alone: a
// comment, a CDATA section, a processing instruction, the document type
// (whose entity values are parsed again where they are used). -1 for any
// other '<'.
qsizetype skippedConstructEnd(const QByteArray &text, qsizetype at)
{
    const auto endOf = [&](const char *marker, qsizetype from) {
        const qsizetype found = text.indexOf(marker, from);
        return found < 0 ? text.size() : found + qsizetype(qstrlen(marker));
    };
    const QByteArrayView rest = QByteArrayView(text).sliced(at);
    if (rest.startsWith("<!--"))
        return endOf("-->", at + 4);
    if (rest.startsWith("<![CDATA["))
        return endOf("]]>", at + 9);
    if (rest.startsWith("<?"))
        return endOf("?>", at + 2);
    if (rest.startsWith("<!DOCTYPE")) {
        const qsizetype close = text.indexOf('>', at);
        const qsizetype subset = text.indexOf('[', at);
        if (subset < 0 || (close >= 0 && close < subset))
            return close < 0 ? text.size() : close + 1;
        // The subset ends at a "]" followed, after blanks, by ">".
        for (qsizetype close = text.indexOf(']', subset); close >= 0; close = text.indexOf(']', close + 1)) {
            qsizetype after = close + 1;
            while (after < text.size() && std::isspace(uchar(text.at(after))))
                ++after;
            if (after < text.size() && text.at(after) == '>')
                return after + 1;
        }
        return text.size();
    }
    return -1;
}

// Whether the '<' at `at` can open markup. libxml2 drops a '<' that cannot
// (and the '?' of a stray "<?>", the "</" of "</ b>") on its way to reading
// the rest as text.
bool opensMarkup(const QByteArray &text, qsizetype at)
{
    const auto nameStartAt = [&](qsizetype i) { return i < text.size() && isNameStart(uchar(text.at(i))); };
    if (nameStartAt(at + 1))
        return true;
    if (at + 1 >= text.size())
        return false;
    const QByteArrayView rest = QByteArrayView(text).sliced(at);
    switch (text.at(at + 1)) {
    case '/':
    case '?':
        return nameStartAt(at + 2);
    case '!':
        return rest.startsWith("<!--") || rest.startsWith("<![CDATA[") || rest.startsWith("<!DOCTYPE");
    default:
        return false;
    }
}

// The general entities that a document type declares in its internal subset.
QSet<QByteArray> declaredEntities(QByteArrayView doctype)
{
    QSet<QByteArray> names;
    static const QByteArray marker = QByteArrayLiteral("<!ENTITY");
    for (qsizetype at = doctype.indexOf(marker); at >= 0; at = doctype.indexOf(marker, at + 1)) {
        qsizetype i = at + marker.size();
        while (i < doctype.size() && std::isspace(uchar(doctype.at(i))))
            ++i;
        const qsizetype start = i;
        while (i < doctype.size() && isNameChar(uchar(doctype.at(i))))
            ++i;
        if (i > start)
            names.insert(doctype.sliced(start, i - start).toByteArray());
    }
    return names;
}

// The character reference that stands for the reference `reference` when
// libxml2 would lose it: XML's predefined entities, and HTML's named ones
// that the document does not declare itself. Empty for any other.
QByteArray referenceAsCharacter(QByteArrayView reference, const QSet<QByteArray> &declared, bool &html)
{
    html = false;
    if (reference.startsWith("&#"))
        return QByteArray();
    const QByteArrayView name = reference.sliced(1, reference.size() - 2);
    const bool predefined = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
    if (!predefined && declared.contains(name.toByteArray()))
        return QByteArray();
    const char32_t character = name == "apos" ? U'\'' : htmlEntityCharacter(name);
    if (character == 0)
        return QByteArray();
    html = !predefined;
    return "&#" + QByteArray::number(uint(character)) + ';';
}

// Escapes every '&' that starts no reference and every '<' that opens no
// markup, and writes the predefined entities and the undeclared HTML ones as
// character references; comments, CDATA sections, processing instructions
// and the document type are copied as they are.
QByteArray mendMarkup(const QByteArray &text, FaultCount &count)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 32);
    QSet<QByteArray> declared;
    qint64 line = 1;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '<') {
            if (!opensMarkup(text, i)) {
                count.add(line);
                out.append("&#60;");
                ++i;
                continue;
            }
            const qsizetype end = skippedConstructEnd(text, i);
            if (end > i) {
                const QByteArrayView construct = QByteArrayView(text).sliced(i, end - i);
                if (construct.startsWith("<!DOCTYPE"))
                    declared.unite(declaredEntities(construct));
                line += construct.count('\n');
                out.append(construct);
                i = end;
                continue;
            }
        } else if (c == '&') {
            const qsizetype length = referenceLength(text, i);
            if (length == 0) {
                count.add(line);
                out.append("&#38;");
                ++i;
                continue;
            }
            bool html = false;
            const QByteArray character
                = referenceAsCharacter(QByteArrayView(text).sliced(i, length), declared, html);
            if (html)
                count.add(line);
            out.append(character.isEmpty() ? text.mid(i, length) : character);
            i += length;
            continue;
        } else if (c == '\n') {
            ++line;
        }
        out.append(c);
        ++i;
    }
    return out;
}

// Line and column (in characters, from 1) of byte `offset` of UTF-8 text.
Fb2Fault placeOf(QByteArrayView utf8, qsizetype offset, const QString &message)
{
    const QByteArrayView before = utf8.first(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    qint64 column = 1;
    for (qsizetype i = lineStart; i < offset; ++i)
        column += (uchar(utf8.at(i)) & 0xC0) != 0x80;
    return {before.count('\n') + 1, column, message};
}

// A NUL byte stops libxml2 for good, and what follows it is lost; NULs
// that only pad the end lose nothing.
std::optional<Fb2Fault> findNul(QByteArrayView utf8)
{
    const qsizetype at = utf8.indexOf('\0');
    if (at < 0)
        return std::nullopt;
    for (qsizetype i = at; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '\0' && c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return placeOf(utf8, at, Fb2TolerantText::tr("a NUL character, which XML does not allow"));
    }
    return std::nullopt;
}

#if LIBXML_VERSION >= 21200
void countFault(void *data, const xmlError *error)
#else
void countFault(void *data, xmlErrorPtr error)
#endif
{
#if LIBXML_VERSION >= 21300
    auto *count = static_cast<FaultCount *>(data);
#else
    // Parser errors reach a context's handler with the context as data.
    auto *count = static_cast<FaultCount *>(static_cast<xmlParserCtxtPtr>(data)->_private);
#endif
    // Undeclared prefixes are no fault to the strict readers, which work
    // with names as written.
    if (!count || error->level < XML_ERR_ERROR || error->domain == XML_FROM_NAMESPACE)
        return;
    count->add(error->line);
    count->last = {error->line, error->int2, QString::fromUtf8(error->message).trimmed()};
}

struct ParserContextFree
{
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
struct DocumentFree
{
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};

} // namespace

Fb2Recovery recoverFb2(const QByteArray &document)
{
    Fb2Recovery result;
    // The limits that keep the strict parsers fast hold here too.
    if (const auto crowded = findAttributeExcess(document)) {
        result.error = crowded->message();
        result.fault = {crowded->line, crowded->column, result.error};
        return result;
    }
    if (const auto deep
        = XmlLimits::find(QByteArrayView(document), XmlLimits::MaxNesting, maxXmlAttributes)) {
        result.error = XmlLimits::describe(*deep, XmlLimits::MaxNesting, maxXmlAttributes);
        result.fault = placeOf(document, deep->offset, result.error);
        return result;
    }

    FaultCount count;
    const QByteArray utf8 = legacyAsUtf8(document, count);
    if (!utf8.isEmpty() || isAsciiCompatible(document)) {
        if (const auto nul = findNul(utf8.isEmpty() ? document : utf8)) {
            result.fault = *nul;
            result.error = nul->message;
            return result;
        }
    }
    const QByteArray text = !utf8.isEmpty() ? mendMarkup(utf8, count)
        : isAsciiCompatible(document)       ? mendMarkup(document, count)
                                            : document;

    xmlInitParser();
    const QuietLibxml quiet;
    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context) {
        result.error = QStringLiteral("No memory for the XML parser");
        return result;
    }
    // The handler is the context's own, not the process-wide one.
#if LIBXML_VERSION >= 21300
    xmlCtxtSetErrorHandler(context.get(), countFault, &count);
#else
    context->_private = &count;
    context->sax->serror = countFault;
#endif
    // No XML_PARSE_NOENT, DTDLOAD, DTDATTR or HUGE: entities stay references
    // and libxml2's own size and amplification limits apply.
    int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Already decoded: the declaration's encoding must not switch the input again.
    if (!utf8.isEmpty())
        options |= XML_PARSE_IGNORE_ENC;
    std::unique_ptr<xmlDoc, DocumentFree> doc(xmlCtxtReadMemory(context.get(), text.constData(),
        int(text.size()), nullptr, utf8.isEmpty() ? nullptr : "UTF-8", options));
    // In recovery mode only a halt turns SAX off: an entity loop, a limit of
    // libxml2's own. The rest of the document is lost then.
    if (context->disableSAX != 0) {
        result.fault = count.last;
        result.error = QStringLiteral("The XML parser stopped: ") + count.last.message;
        return result;
    }
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        result.error = QStringLiteral("No root element could be recovered");
        return result;
    }
    xmlChar *dumped = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &dumped, &size, "UTF-8");
    if (!dumped) {
        result.error = QStringLiteral("The recovered document could not be written");
        return result;
    }
    result.xml = QByteArray(reinterpret_cast<const char *>(dumped), size);
    xmlFree(dumped);
    result.repairs = {count.faults, count.firstLine};
    return result;
}

namespace {

// Length of the well-formed UTF-8 sequence at `at`, or 0.
int utf8SequenceLength(QByteArrayView text, qsizetype at)
{
    const uchar lead = uchar(text.at(at));
    const int length = lead < 0x80     ? 1
        : lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                       : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((uchar(text.at(at + i)) & 0xC0) != 0x80)
            return 0;
    }
    const uchar second = uchar(text.at(at + 1 < text.size() ? at + 1 : at));
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// The first byte of `text` (one line that does not decode) where decoding
// goes wrong: for UTF-8 the start of the first bad sequence, for other
// encodings the first byte that gives an error by itself.
qsizetype firstUndecodable(QByteArrayView text, const QString &encoding)
{
    if (encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
        for (qsizetype i = 0; i < text.size();) {
            const int length = utf8SequenceLength(text, i);
            if (length == 0)
                return i;
            i += length;
        }
        return 0;
    }
    QStringDecoder bytewise(encoding.toLatin1().constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString ignored = bytewise.decode(text.sliced(i, 1));
        if (bytewise.hasError())
            return i;
    }
    return 0;
}

} // namespace

Fb2Fault findUndecodable(const QByteArray &document)
{
    const QString encoding = XmlEncoding::ofBytes(document);
    QStringDecoder whole(encoding.toLatin1().constData());
    if (!whole.isValid())
        return {1, 1, Fb2TolerantText::tr("the encoding \"%1\" is not known").arg(encoding)};
    const QString decoded = whole.decode(document);
    if (!whole.hasError() || !isAsciiCompatible(document))
        return Fb2Fault();
    // The line that does not decode, then the byte in it: lines split at
    // '\n' whatever the encoding, since it is ASCII-compatible.
    QStringDecoder decoder(encoding.toLatin1().constData());
    qint64 line = 1;
    for (qsizetype start = 0; start < document.size(); ++line) {
        qsizetype end = document.indexOf('\n', start);
        end = end < 0 ? document.size() : end + 1;
        const QByteArrayView text = QByteArrayView(document).sliced(start, end - start);
        // Its error stays set: the first line after which it is set has the byte.
        const QString decodedLine = decoder.decode(text);
        if (decoder.hasError()) {
            const qsizetype at = firstUndecodable(text, encoding);
            const QString hex = QString::number(uchar(text.at(at)), 16).toUpper();
            const QString before = QStringDecoder(encoding.toLatin1().constData()).decode(text.first(at));
            return {line, before.size() + 1,
                Fb2TolerantText::tr("the byte 0x%1 is not valid %2").arg(hex, encoding)};
        }
        start = end;
    }
    return Fb2Fault();
}

bool readFb2Tolerant(const QByteArray &document, const std::function<bool(const QByteArray &)> &parse,
    Fb2Repairs &repairs, const std::function<bool()> &stopped, Fb2Fault *fault)
{
    repairs = Fb2Repairs();
    if (fault)
        *fault = Fb2Fault();
    if (parse(document))
        return true;
    if (stopped && stopped())
        return false;
    const Fb2Recovery recovery = recoverFb2(document);
    if (recovery.xml.isEmpty()) {
        qCDebug(lcBooks) << "FB2 not recovered:" << recovery.error;
        if (fault)
            *fault = !recovery.fault.message.isEmpty() ? recovery.fault : findUndecodable(document);
        return false;
    }
    repairs = recovery.repairs;
    qCDebug(lcBooks) << "FB2 recovered:" << repairs.faults << "faults, the first at line"
                     << repairs.firstLine;
    if (parse(recovery.xml))
        return true;
    if (fault)
        *fault = findUndecodable(document);
    return false;
}
