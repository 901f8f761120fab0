#pragma once
// Names made unique by a number, as ids and file names in a book must be:
// "base", then "base_2", "base_3"... before the suffix. Each base goes on
// from the number it reached, so a book repeating one name many times costs
// a step per repeat, not a search from 2 each time.

#include <QHash>
#include <QSet>
#include <QString>

class UniqueNames
{
public:
    explicit UniqueNames(Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
        : m_sensitivity(sensitivity)
    {
    }

    // The first free name of base + suffix, now taken.
    QString take(const QString &base, const QString &suffix = QString());

private:
    QString key(const QString &name) const
    {
        return m_sensitivity == Qt::CaseSensitive ? name : name.toLower();
    }

    Qt::CaseSensitivity m_sensitivity;
    QSet<QString> m_taken; // keys of the names given
    QHash<QString, int> m_next; // by key of base + suffix: the next number to try
};
