#include "core/entrynumbering.h"

#include <algorithm>

int numberingWidth(int rows)
{
    return int(QString::number(rows).size());
}

QString withoutNumber(const QString &name, int width)
{
    if (name.size() <= width || name.at(width) != QLatin1Char('-'))
        return name;
    for (int i = 0; i < width; ++i) {
        const QChar c = name.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return name;
    }
    return name.mid(width + 1);
}

namespace {

// Hidden entries are settings and system folders, not books: their names are
// what other programs look for, so they are neither renamed nor counted.
bool takesNumber(const QString &name)
{
    return !name.startsWith(QLatin1Char('.'));
}

} // namespace

QList<EntryRename> numberingRenames(const QStringList &rows, bool numbered)
{
    const int entries = int(std::count_if(rows.cbegin(), rows.cend(), takesNumber));
    const int width = numberingWidth(entries);
    QList<EntryRename> renames;
    int number = 0;
    for (const QString &name : rows) {
        if (!takesNumber(name))
            continue;
        ++number;
        QString wanted = withoutNumber(name, width);
        if (numbered)
            wanted = QStringLiteral("%1-").arg(number, width, 10, QLatin1Char('0')) + wanted;
        if (wanted != name)
            renames.append({name, wanted});
    }
    return renames;
}
