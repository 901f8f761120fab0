/*
 * Checks and filters text one character at a time. Both isClean() and clean() step by the length
 * allowedAt() returns, so a surrogate pair is judged and copied as a whole.
 */
#include "core/xmlchars.h"

namespace {

// Length in UTF-16 units of the allowed character at `at`, 0 when it is
// forbidden or a lone surrogate.
int allowedAt(QStringView text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate()) {
        if (at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            return XmlChars::isAllowed(QChar::surrogateToUcs4(c, text.at(at + 1))) ? 2 : 0;
        return 0;
    }
    if (c.isLowSurrogate())
        return 0;
    return XmlChars::isAllowed(c.unicode()) ? 1 : 0;
}

} // namespace

bool XmlChars::isClean(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const int n = allowedAt(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

QString XmlChars::clean(const QString &text)
{
    if (isClean(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int n = allowedAt(text, i);
        if (n == 0) {
            // Only one unit is dropped: after a lone high surrogate the next unit is judged by
            // itself, so an ordinary letter there is kept.
            ++i;
            continue;
        }
        out.append(QStringView(text).mid(i, n));
        i += n;
    }
    return out;
}
