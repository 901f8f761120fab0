/*
 * Replaces Cyrillic letters one by one with Latin strings taken from a single lookup table.
 * letter() gives the entry of one character, while text() walks a whole string and copies what has
 * no entry; both share the table and keep no other state. The mapping cannot be turned back, since
 * Е and Э both become E, and Ь and Ъ both become an apostrophe.
 */
#include "readerdb/transliteration.h"

#include <QHash>

namespace {

const QHash<QChar, QString> &table()
{
    // Built on first use; pairs of upper and lower case, one per letter.
    static const QHash<QChar, QString> map = [] {
        struct Entry
        {
            char16_t upper, lower;
            const char *upperLatin, *lowerLatin;
        };
        static const Entry entries[] = {
            {u'А', u'а', "A", "a"},
            {u'Б', u'б', "B", "b"},
            {u'В', u'в', "V", "v"},
            {u'Г', u'г', "G", "g"},
            {u'Д', u'д', "D", "d"},
            {u'Е', u'е', "E", "e"},
            {u'Ё', u'ё', "YO", "yo"},
            {u'Ж', u'ж', "ZH", "zh"},
            {u'З', u'з', "Z", "z"},
            {u'И', u'и', "I", "i"},
            {u'Й', u'й', "J", "j"},
            {u'К', u'к', "K", "k"},
            {u'Л', u'л', "L", "l"},
            {u'М', u'м', "M", "m"},
            {u'Н', u'н', "N", "n"},
            {u'О', u'о', "O", "o"},
            {u'П', u'п', "P", "p"},
            {u'Р', u'р', "R", "r"},
            {u'С', u'с', "S", "s"},
            {u'Т', u'т', "T", "t"},
            {u'У', u'у', "U", "u"},
            {u'Ф', u'ф', "F", "f"},
            {u'Х', u'х', "H", "h"},
            {u'Ц', u'ц', "C", "c"},
            {u'Ч', u'ч', "CH", "ch"},
            {u'Ш', u'ш', "SH", "sh"},
            {u'Щ', u'щ', "SHC", "sch"},
            {u'Ь', u'ь', "'", "'"},
            {u'Ы', u'ы', "Y", "y"},
            {u'Ъ', u'ъ', "'", "'"},
            {u'Э', u'э', "E", "e"},
            {u'Ю', u'ю', "YU", "yu"},
            {u'Я', u'я', "YA", "ya"},
        };
        // Both cases go into one hash, so a lookup needs no case folding and the case of the input
        // picks the Latin string.
        QHash<QChar, QString> m;
        for (const Entry &e : entries) {
            m.insert(QChar(e.upper), QString::fromLatin1(e.upperLatin));
            m.insert(QChar(e.lower), QString::fromLatin1(e.lowerLatin));
        }
        return m;
    }();
    return map;
}

} // namespace

namespace Transliteration {

QString letter(QChar c)
{
    return table().value(c);
}

QString text(const QString &s)
{
    const auto &map = table();
    QString out;
    // Room for two Latin characters per letter; the string grows if longer entries need more.
    // "Жук" becomes "ZHuk".
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        const auto it = map.constFind(c);
        if (it == map.constEnd())
            out += c;
        else
            out += *it;
    }
    return out;
}

} // namespace Transliteration
