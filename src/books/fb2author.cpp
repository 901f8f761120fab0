/*
 * Builds one display name from an author's parts and joins several names into one text, giving an
 * empty string when nothing is left to show.
 */
#include "books/fb2author.h"

QString fb2AuthorName(const Fb2AuthorParts &parts)
{
    QStringList names;
    for (const QString *part : {&parts.first, &parts.middle, &parts.last}) {
        // Simplified before the test, so a part of blanks alone counts as empty.
        const QString name = part->simplified();
        if (!name.isEmpty())
            names.append(name);
    }
    return names.isEmpty() ? parts.nickname.simplified() : names.join(QLatin1Char(' '));
}

QString joinFb2Authors(const QStringList &names)
{
    QStringList present;
    for (const QString &name : names) {
        if (!name.isEmpty())
            present.append(name);
    }
    return present.join(QLatin1String(" & "));
}
