/*
 * Parses a cacheExt XML file into the byte positions of its entries' path values, and builds a
 * copy of the file with some of those paths replaced. load() reads the file and hands the bytes to
 * parse(), which checks encoding and well-formedness before it walks them and records where each
 * path value starts and ends. withPaths() then splices new values in at those positions, so
 * everything outside a changed value comes out byte for byte as it was read. The positions are
 * offsets into the stored bytes, so entries and bytes must come from the same parse.
 */
#include "readerdb/cacheext.h"

#include "core/xmlencoding.h"
#include "readerdb/xmlwellformed.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CacheExt", text);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameEnd(char c)
{
    return isSpace(c) || c == '/' || c == '>' || c == '=';
}

// An attribute value as the parser reads it: references replaced, each
// white-space character a space. The file was checked well-formed and has
// no document type, so only the predefined entities can occur.
QString decodeValue(QByteArrayView raw)
{
    // A character reference is appended directly, so "&#10;" stays a line break while a raw one
    // becomes a space. For "a&#38;b", name is "#38", code is 38 and "&" is appended; i then moves
    // to the ";", and the loop goes on at "b".
    const QString text = QString::fromUtf8(raw);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            out += QLatin1Char(' ');
            continue;
        }
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char(';'), i);
        const QStringView name = QStringView(text).mid(i + 1, end - i - 1);
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x")) ? name.mid(2).toUInt(&ok, 16)
                                                                   : name.mid(1).toUInt(&ok, 10);
            const char32_t ch = char32_t(code);
            out += QString::fromUcs4(&ch, 1);
        } else if (name == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (name == QLatin1String("apos"))
            out += QLatin1Char('\'');
        i = end;
    }
    return out;
}

// The reverse of decodeValue(). Tab and line breaks are written as references because raw ones
// would be read back as spaces. Only the quote that delimits the value is escaped: a"b becomes
// a&quot;b between double quotes and stays as it is between single ones. Bytes of multi-byte
// characters match no case and pass through.
QByteArray encodeValue(const QString &value, char quote)
{
    QByteArray out;
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '"': out += quote == '"' ? QByteArray("&quot;") : QByteArray("\""); break;
        case '\'': out += quote == '\'' ? QByteArray("&apos;") : QByteArray("'"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArrayView prefixOf(QByteArrayView name)
{
    const qsizetype colon = name.indexOf(':');
    return colon < 0 ? QByteArrayView() : name.first(colon);
}

// Without a colon indexOf() gives -1, so the slice starts at 0 and the whole name is returned.
QByteArrayView localOf(QByteArrayView name)
{
    return name.sliced(name.indexOf(':') + 1);
}

} // namespace

bool CacheExt::load(const QString &fileName, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.size() > MaxFileSize) {
        error = tr("the file is too large");
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll() returns what it got even when reading fails, so the error state is what tells a
    // short read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return parse(data, error);
}

// The scan is a plain walk over the bytes: in UTF-8 the markup characters
// never occur inside a multi-byte character, and libxml2 has said that the
// text is well-formed before the walk trusts it.
bool CacheExt::parse(const QByteArray &bytes, QString &error)
{
    // Emptied before any check, so a parse that fails doesn't leave the entries of an earlier file
    // behind.
    m_bytes.clear();
    m_entries.clear();
    m_byPath.clear();
    const QString encoding = XmlEncoding::ofBytes(bytes);
    if (encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0
        && encoding.compare(QLatin1String("US-ASCII"), Qt::CaseInsensitive) != 0) {
        error = tr("written in %1, not in UTF-8 as the reader writes it").arg(encoding);
        return false;
    }
    // Stateless makes a character cut off at the end of the data an error, instead of being held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        error = tr("not valid UTF-8");
        return false;
    }
    if (const auto malformed = findMalformation(text)) {
        error = tr("not well-formed XML (line %1, column %2: %3)")
                    .arg(malformed->line)
                    .arg(malformed->column)
                    .arg(malformed->message);
        return false;
    }

    const qsizetype n = bytes.size();
    const char *b = bytes.constData();
    int depth = 0;
    QByteArrayView rootPrefix;
    bool rootSeen = false;
    qsizetype pos = 0;
    const auto skipPast = [&](const char *end) {
        const qsizetype at = bytes.indexOf(end, pos);
        pos = at < 0 ? n : at + qsizetype(qstrlen(end));
    };
    while (pos < n) {
        if (b[pos] != '<') {
            const qsizetype next = bytes.indexOf('<', pos);
            pos = next < 0 ? n : next;
            continue;
        }
        const QByteArrayView rest(b + pos, n - pos);
        if (rest.startsWith("<!--")) {
            // Steps over the opening first, as its own dashes could pass for the end: in
            // "<!-->-->" a search from the start would stop after five bytes.
            pos += 4;
            skipPast("-->");
        } else if (rest.startsWith("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.startsWith("<?")) {
            skipPast("?>");
        } else if (rest.startsWith("<!")) {
            // Entities it declares could stand for anything in a value.
            error = tr("it has a document type, which the reader's file never has");
            return false;
        } else if (rest.startsWith("</")) {
            --depth;
            skipPast(">");
        } else {
            // The tag is read attribute by attribute, since a quoted value may hold a bare ">"
            // that doesn't end the tag.
            qsizetype p = pos + 1;
            while (p < n && !isNameEnd(b[p]))
                ++p;
            const QByteArrayView name(b + pos + 1, p - pos - 1);
            if (depth == 0) {
                if (rootSeen || localOf(name) != "cacheExt") {
                    error = tr("its root element is not \"cacheExt\"");
                    return false;
                }
                rootSeen = true;
                rootPrefix = prefixOf(name);
            }
            // An entry is a direct child of the root with the root's prefix. Prefixes are compared
            // as written, not by the namespace they are bound to. Depth is 1 only between the
            // root's start and end tags, so a "text" nested deeper is passed over.
            const bool isEntry = depth == 1 && localOf(name) == "text" && prefixOf(name) == rootPrefix;
            bool empty = false;
            for (;;) {
                while (p < n && isSpace(b[p]))
                    ++p;
                if (p >= n)
                    break;
                if (b[p] == '>') {
                    ++p;
                    break;
                }
                if (b[p] == '/') {
                    empty = true;
                    // In well-formed text the "/" is directly followed by ">", so both are
                    // skipped. An empty element has no end tag to lower the depth again, hence no
                    // increment for it below.
                    p += 2;
                    break;
                }
                const qsizetype nameStart = p;
                while (p < n && !isNameEnd(b[p]))
                    ++p;
                const QByteArrayView attribute(b + nameStart, p - nameStart);
                while (p < n && b[p] != '"' && b[p] != '\'')
                    ++p;
                if (p >= n)
                    break;
                const char quote = b[p];
                const qsizetype valueStart = ++p;
                while (p < n && b[p] != quote)
                    ++p;
                if (isEntry && attribute == "path") {
                    // The index stored is that of the entry appended next, so this must come
                    // before the append. Entries with the same path share one list and are later
                    // changed together.
                    m_byPath[decodeValue(QByteArrayView(b + valueStart, p - valueStart))].append(
                        int(m_entries.size()));
                    m_entries.append({valueStart, p, quote});
                }
                ++p;
            }
            if (!empty)
                ++depth;
            pos = p;
        }
    }
    m_bytes = bytes;
    return true;
}

QByteArray CacheExt::withPaths(const QList<QPair<QString, QString>> &changes) const
{
    // The new value of each entry that changes, then one pass in file order.
    QHash<int, QString> newValue;
    // Paths are looked up as they were loaded, so a swap (A to B and B to A) works in one call. A
    // path that no entry has is ignored, and if one is given twice the last new value counts.
    for (const auto &[from, to] : changes) {
        for (int entry : m_byPath.value(from))
            newValue.insert(entry, to);
    }
    QByteArray out;
    out.reserve(m_bytes.size() + 256);
    qsizetype copied = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const auto it = newValue.constFind(i);
        if (it == newValue.constEnd())
            continue;
        const Entry &e = m_entries.at(i);
        // Needs the entries in ascending order, as the walk recorded them. With one changed value
        // at bytes 10 to 14 of 40, this copies bytes 0 to 9, the new value follows, copied becomes
        // 15, and the tail after the loop adds bytes 15 to 39.
        out += QByteArrayView(m_bytes).sliced(copied, e.valueStart - copied);
        out += encodeValue(it.value(), e.quote);
        copied = e.valueEnd;
    }
    out += QByteArrayView(m_bytes).sliced(copied);
    return out;
}
