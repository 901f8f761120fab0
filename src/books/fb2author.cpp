#include "books/fb2author.h"

#include <QStringList>

QString fb2AuthorName(const QString &first, const QString &middle, const QString &last, const QString &nickname)
{
    QStringList parts;
    for (const QString &part : {first, middle, last}) {
        const QString p = part.simplified();
        if (!p.isEmpty())
            parts.append(p);
    }
    return parts.isEmpty() ? nickname.simplified() : parts.join(QLatin1Char(' '));
}
