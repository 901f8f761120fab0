/*
 * Derives the size and the database path of a kept copy from its file list, and turns its
 * description into JSON and back. toJson and fromJson share their keys, so a key changed in one
 * has to change in the other. The folder path dir is not part of the JSON, so whoever reads a
 * description has to set it before databaseFile gives a usable path.
 */
#include "readerdb/history/historycopy.h"

#include <QJsonArray>

qint64 HistoryCopy::size() const
{
    qint64 total = 0;
    for (const File &f : files)
        total += f.size;
    return total;
}

QString HistoryCopy::databaseFile() const
{
    return files.isEmpty() ? QString() : dir + QLatin1Char('/') + files.first().name;
}

QJsonObject HistoryCopy::toJson() const
{
    QJsonArray list;
    for (const File &f : files) {
        // JSON numbers are doubles, which hold whole byte counts exactly up to 2^53; fromJson
        // casts back to qint64.
        list.append(QJsonObject {{QStringLiteral("name"), f.name}, {QStringLiteral("path"), f.storagePath},
            {QStringLiteral("size"), double(f.size)}, {QStringLiteral("sha1"), QString::fromLatin1(f.sha1)}});
    }
    QJsonObject o {{QStringLiteral("id"), id}, {QStringLiteral("storage"), storage},
        {QStringLiteral("date"), date.toString(Qt::ISODateWithMs)}, {QStringLiteral("kind"), kind},
        {QStringLiteral("reason"), reason}, {QStringLiteral("program"), program},
        {QStringLiteral("storageRoot"), storageRoot}, {QStringLiteral("files"), list},
        {QStringLiteral("size"), double(size())}};
    // Counts are left out until someone has looked at the copy, so that fromJson brings back -1
    // and isDescribed stays false.
    if (isDescribed()) {
        o.insert(QStringLiteral("books"), books);
        o.insert(QStringLiteral("collections"), collections);
        o.insert(QStringLiteral("withState"), withState);
    }
    // The key's presence marks the damage, so a damaged copy stays damaged even with an empty
    // reason.
    if (damaged)
        o.insert(QStringLiteral("damaged"), damage);
    return o;
}

HistoryCopy HistoryCopy::fromJson(const QJsonObject &o)
{
    HistoryCopy c;
    c.id = o.value(QStringLiteral("id")).toString();
    c.storage = o.value(QStringLiteral("storage")).toString();
    c.date = QDateTime::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODateWithMs);
    c.kind = o.value(QStringLiteral("kind")).toString();
    c.reason = o.value(QStringLiteral("reason")).toString();
    c.program = o.value(QStringLiteral("program")).toString();
    c.storageRoot = o.value(QStringLiteral("storageRoot")).toString();
    for (const QJsonValue &v : o.value(QStringLiteral("files")).toArray()) {
        const QJsonObject f = v.toObject();
        c.files.append({f.value(QStringLiteral("name")).toString(), f.value(QStringLiteral("path")).toString(),
            qint64(f.value(QStringLiteral("size")).toDouble()), f.value(QStringLiteral("sha1")).toString().toLatin1()});
    }
    c.books = o.value(QStringLiteral("books")).toInt(-1);
    c.collections = o.value(QStringLiteral("collections")).toInt(-1);
    c.withState = o.value(QStringLiteral("withState")).toInt(-1);
    if (o.contains(QStringLiteral("damaged"))) {
        c.damaged = true;
        c.damage = o.value(QStringLiteral("damaged")).toString();
    }
    return c;
}
