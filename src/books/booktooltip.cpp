/*
 * Builds the author-and-title tip from a book's record, obtained through the caller's cache, or
 * from the file name alone.
 */
#include "books/booktooltip.h"
#include "books/getbookinfo.h"

#include <QCoreApplication>

namespace {

QString toolTipOf(const BookInfo &info)
{
    // Zero means the count is not known; the tip then has two lines instead of three.
    if (info.pageCount != 0)
        return QStringLiteral("%1\n%2\n").arg(info.author, info.title)
            + QCoreApplication::translate("BookToolTip", "Page: %1").arg(info.pageCount);
    return QStringLiteral("%1\n%2").arg(info.author, info.title);
}

} // namespace

QString bookToolTip(BookInfoCache &cache, const QString &dir, const QString &name)
{
    BookInfo info;
    if (!getBookInfo(info, cache, dir + QLatin1Char('/') + name, bookType(name)))
        return QString();
    return toolTipOf(info);
}

QString waitingToolTip(const QString &name)
{
    BookInfo info;
    readPlainInfo(name, info);
    return toolTipOf(info);
}
