#include "core/entrynumbering.h"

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

QList<EntryRename> numberingRenames(const QStringList &rows, bool numbered)
{
    const int width = numberingWidth(int(rows.size()));
    QList<EntryRename> renames;
    for (int row = 0; row < rows.size(); ++row) {
        const QString &name = rows.at(row);
        // Hidden entries are settings and system folders, not books: their
        // names are what other programs look for.
        if (name.startsWith(QLatin1Char('.')))
            continue;
        QString wanted = withoutNumber(name, width);
        if (numbered)
            wanted = QStringLiteral("%1-").arg(row, width, 10, QLatin1Char('0')) + wanted;
        if (wanted != name)
            renames.append({name, wanted});
    }
    return renames;
}
