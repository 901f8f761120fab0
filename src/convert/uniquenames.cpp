/*
 * Tries the plain name first and numbers it only on a clash, comparing keys so that case can be
 * ignored.
 */
#include "convert/uniquenames.h"

#include <algorithm>

QString UniqueNames::take(const QString &base, const QString &suffix)
{
    QString name = base + suffix;
    if (m_taken.contains(key(name))) {
        int &next = m_next[key(name)];
        // A fresh entry is 0, so the first number tried is 2.
        next = std::max(next, 2);
        do
            name = base + QLatin1Char('_') + QString::number(next++) + suffix;
        while (m_taken.contains(key(name)));
    }
    m_taken.insert(key(name));
    return name;
}
