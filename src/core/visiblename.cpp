/*
 * Walks the name by UTF-16 unit, copying what can be shown and writing the rest as hexadecimal
 * escapes.
 */
#include "core/visiblename.h"

#include "core/xmlchars.h"

namespace {

bool breaksLine(char16_t u)
{
    return u == 0x0A || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QString visibleName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A valid pair is copied whole and its second unit skipped; otherwise the next branch
        // would escape both halves.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            out.append(c).append(name.at(i + 1));
            ++i;
        } else if (c.isSurrogate() || !XmlChars::isAllowed(c.unicode()) || breaksLine(c.unicode())) {
            const QString hex = QString::number(c.unicode(), 16).toUpper();
            out += c.unicode() < 0x100 ? QLatin1String("\\x") + hex.rightJustified(2, QLatin1Char('0'))
                                       : QLatin1String("\\u") + hex.rightJustified(4, QLatin1Char('0'));
        } else {
            out.append(c);
        }
    }
    return out;
}
