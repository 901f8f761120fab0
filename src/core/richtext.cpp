/*
 * Escapes markup before inserting &nbsp;, whose ampersand would otherwise be escaped too.
 */
#include "core/richtext.h"

QString richPath(const QString &path)
{
    return path.toHtmlEscaped().replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
}
