/*
 * Renders a finished plan of restored reading state in two forms, translated text and JSON. Both
 * methods read the plan's fields without changing them, so they can be called in either order. The
 * text shows the copy's date in local time and gives today's ids, while the JSON also carries the
 * old ids and writes the date as it is stored.
 */
#include "readerdb/history/stateplan.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

} // namespace

QString StatePlan::toText() const
{
    // Both strings go in through one arg() call, so a percent sign in the id is not taken for a
    // place marker.
    QString out = QCoreApplication::translate("StatePlan", "Reader's state from the copy of %1 (%2):\n")
                      .arg(copy.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), copy.id);
    for (const Book &b : brought) {
        out += QCoreApplication::translate("StatePlan", "  state brought back - %1 (id %2): %3").arg(b.path).arg(b.id).arg(b.what);
        // An empty old path means that the book did not move, so the remark is left out.
        if (!b.oldPath.isEmpty())
            out += QCoreApplication::translate("StatePlan", " (was %1)").arg(b.oldPath);
        out += QLatin1Char('\n');
    }
    for (const QString &p : readSince)
        out += QCoreApplication::translate("StatePlan", "  read since, today's state kept - %1\n").arg(p);
    for (const Collection &c : collections)
        out += QCoreApplication::translate("StatePlan", "  collection brought back - %1 (%2 books)\n").arg(c.title).arg(c.members);
    for (const QString &p : notes)
        out += QCoreApplication::translate("StatePlan", "  notes brought back (cacheExt.xml) - %1\n").arg(p);
    for (const QString &f : folders)
        out += QCoreApplication::translate("StatePlan", "  cache folder moved - %1\n").arg(f);
    // Cache folders and notes are listed above but not counted in this line.
    out += QCoreApplication::translate("StatePlan", "%1 books get their state back, %2 keep today's, %3 collections come back\n")
               .arg(brought.size())
               .arg(readSince.size())
               .arg(collections.size());
    return out;
}

QJsonObject StatePlan::toJson() const
{
    QJsonArray books;
    // The ids are stored as doubles, which hold whole numbers exactly up to 2^53.
    for (const Book &b : brought)
        books.append(QJsonObject {{QStringLiteral("id"), double(b.id)}, {QStringLiteral("path"), b.path},
            {QStringLiteral("oldId"), double(b.oldId)}, {QStringLiteral("oldPath"), b.oldPath},
            {QStringLiteral("what"), b.what}});
    QJsonArray colls;
    for (const Collection &c : collections)
        colls.append(QJsonObject {{QStringLiteral("title"), c.title}, {QStringLiteral("books"), c.members}});
    return {{QStringLiteral("copy"), copy.id}, {QStringLiteral("date"), copy.date.toString(Qt::ISODate)},
        {QStringLiteral("brought"), books}, {QStringLiteral("readSince"), QJsonArray::fromStringList(readSince)},
        {QStringLiteral("collections"), colls}, {QStringLiteral("folders"), QJsonArray::fromStringList(folders)},
        {QStringLiteral("notes"), QJsonArray::fromStringList(notes)}};
}
