/*
 * Turns directory names into collection names with free functions that share no state: the width
 * feeds the number, and the number feeds the composed name.
 */
#include "readerdb/collectionnames.h"

#include "core/replacerule.h"

#include <QRegularExpression>

namespace CollectionNames {

int childNumberWidth(int subdirectoryCount)
{
    return QString::number(subdirectoryCount + 1).size();
}

QString number(const QString &prefix, int index, int width)
{
    if (width <= 0)
        return QString();
    // Prefix "02", index 3 and width 2 give "02.03"; an index wider than the width is not cut.
    const QString own = QStringLiteral("%1").arg(index, width, 10, QLatin1Char('0'));
    return prefix.isEmpty() ? own : prefix + QLatin1Char('.') + own;
}

QString withoutNumber(const QString &name)
{
    // Whitespace must follow the digits and dots, so a bare "2001" stays whole.
    static const QRegularExpression leadingNumber(QStringLiteral("^[0-9.]+\\s+(.*)$"));
    QString out = name;
    return out.replace(leadingNumber, QStringLiteral("\\1"));
}

QString compose(const QString &base, const QString &parentName, const QString &number, const Options &options)
{
    QString name = base;
    if (options.concatenate && !parentName.isEmpty())
        name = parentName + options.separator + name;
    // The rule sees the parent's name and separator too, but not the number, which is added
    // afterwards.
    if (options.rule && !options.rule->isEmpty())
        name = options.rule->apply(name);
    if (options.enumerate && !number.isEmpty())
        name = number + QLatin1Char(' ') + name;
    return name;
}

} // namespace CollectionNames
