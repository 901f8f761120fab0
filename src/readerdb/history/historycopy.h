#pragma once
// One copy in the history: a reader database (and the files kept with it) as
// it was on the storage before the program wrote it, with its description.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

struct HistoryCopy
{
    struct File
    {
        QString name; // in the copy's folder
        QString storagePath; // relative to the storage root
        qint64 size = 0;
        QByteArray sha1; // hex
    };

    QString id; // the folder's name: its date, sortable
    QString dir; // full path of the folder
    QString storage; // the storage key it was kept under
    QDateTime date; // UTC
    QString kind; // "media.xml", "cache.xml" or "books.db"
    QString reason; // what wrote it: "collection update", "restore", ...
    QString program; // "shelfwise 1.12"
    QString storageRoot; // where the storage was mounted then
    QList<File> files; // the database first
    // Filled in by a look at the copy (HistoryDescribe); -1 until then.
    int books = -1;
    int collections = -1;
    int withState = -1; // book records that carry the reader's state
    bool damaged = false;
    QString damage; // why it does not load

    qint64 size() const;
    // The copy of the database file itself; empty without files.
    QString databaseFile() const;
    bool isDescribed() const { return books >= 0 || damaged; }

    QJsonObject toJson() const;
    static HistoryCopy fromJson(const QJsonObject &o);
};
