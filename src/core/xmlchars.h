#pragma once
// The characters an XML 1.0 document may hold. Text from books and file
// names goes into the reader's database; one character outside this set and
// the file no longer parses, on the reader or here.

#include <QString>
#include <QStringView>

namespace XmlChars {

// Tab, line feed, carriage return, U+0020-U+D7FF, U+E000-U+FFFD and the
// planes above.
constexpr bool isAllowed(char32_t u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)
        || (u >= 0x10000 && u <= 0x10FFFF);
}

// Whether every character is allowed and every surrogate is one of a pair.
bool isClean(QStringView text);

// `text` without the characters XML 1.0 forbids and without lone surrogates;
// the same string (no copy) when it holds none.
QString clean(const QString &text);

} // namespace XmlChars
