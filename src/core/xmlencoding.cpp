#include "core/xmlencoding.h"

#include <QRegularExpression>

#include <algorithm>

namespace XmlEncoding {

QString declared(QStringView text)
{
    // A declaration is short; a hostile first line must not cost a long match.
    static const QRegularExpression declaration(
        QStringLiteral("^\\x{feff}?<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
    const QRegularExpressionMatch m = declaration.match(text.left(512).toString());
    return m.hasMatch() ? m.captured(2) : QStringLiteral("UTF-8");
}

QString ofBytes(const QByteArray &data)
{
    struct Mark
    {
        const char *bytes;
        int size;
        const char *encoding;
    };
    // Longest first: a UTF-32LE mark begins with the UTF-16LE one. The last
    // four are '<' (or "<?") without a mark, XML's own way to tell the width.
    static const Mark marks[] = {
        {"\x00\x00\xFE\xFF", 4, "UTF-32BE"},
        {"\xFF\xFE\x00\x00", 4, "UTF-32LE"},
        {"\xEF\xBB\xBF", 3, "UTF-8"},
        {"\xFE\xFF", 2, "UTF-16BE"},
        {"\xFF\xFE", 2, "UTF-16LE"},
        {"\x00\x00\x00\x3C", 4, "UTF-32BE"},
        {"\x3C\x00\x00\x00", 4, "UTF-32LE"},
        {"\x00\x3C\x00\x3F", 4, "UTF-16BE"},
        {"\x3C\x00\x3F\x00", 4, "UTF-16LE"},
    };
    for (const Mark &m : marks) {
        if (data.size() >= m.size && std::equal(m.bytes, m.bytes + m.size, data.constData())) {
            // The mark wins over what a declaration after it may say.
            return QString::fromLatin1(m.encoding);
        }
    }
    return declared(QString::fromLatin1(data.left(512)));
}

} // namespace XmlEncoding
