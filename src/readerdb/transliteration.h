#pragma once
// Russian letters to Latin, for readers whose menus cannot show Cyrillic:
// used to prefix authors and fill the title sort key.

#include <QChar>
#include <QString>

namespace Transliteration {

// The Latin string of one letter; empty when the character has none.
QString letter(QChar c);
// Every letter with an entry replaced, every other character kept.
QString text(const QString &s);

} // namespace Transliteration
