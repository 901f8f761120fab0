#pragma once
// The reader's state brought back from a history copy after the reader made
// its database anew: part of the update's plan, printed with it.

#include "readerdb/history/historycopy.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct StatePlan
{
    struct Book
    {
        qint64 id = 0; // today's id (0 on a PRS-T book the write records)
        QString path; // today's path
        qint64 oldId = 0; // the copy's
        QString oldPath; // the copy's, when the book moved since
        QString what; // "position, 3 bookmarks"
    };
    struct Collection
    {
        QString title;
        int members = 0; // those whose book is still there
    };

    HistoryCopy copy; // where the state comes from
    QList<Book> brought;
    QStringList readSince; // paths whose state of today is kept
    QList<Collection> collections; // made on the reader, brought back
    QStringList folders; // PRS-T cache folders to move: "OLD -> NEW"
    QStringList notes; // paths whose cacheExt.xml entry comes back

    bool isEmpty() const { return brought.isEmpty() && collections.isEmpty(); }
    QString toText() const;
    QJsonObject toJson() const;
};
