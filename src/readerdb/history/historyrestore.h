#pragma once
// Putting one copy of the history back on its storage: a plan that says
// what changes, then the write, which first keeps the file it replaces.

#include "readerdb/history/historycopy.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class HistoryStore;

struct RestorePlan
{
    HistoryCopy copy;
    QString storageRoot;
    QString storageKey; // the storage's own key
    QString target; // the database file on the storage
    bool otherStorage = false; // the copy was kept from another storage
    bool forced = false; // ... and the user named it all the same
    QStringList booksBack; // paths the copy has and the file now has not
    QStringList booksGone; // paths the file has now and the copy has not
    QStringList leftOut; // paths of the copy whose file does not exist: not recorded
    bool unchanged = false; // the file on the storage holds the copy's bytes
    QString refusal; // why it cannot be restored; empty when it can

    bool canWrite() const { return refusal.isEmpty(); }
    QString toText() const;
    QJsonObject toJson() const;
};

namespace HistoryRestore {

// What restoring `copy` onto the storage at `storageRoot` changes.
// `forceStorage`: the user named this storage for a copy from another one.
RestorePlan plan(const HistoryCopy &copy, const QString &storageRoot, bool forceStorage);
// Keeps the present file in the history, then writes the copy (without the
// records left out) in place of it. False with the reason; the file on
// the storage is then as it was.
bool write(const RestorePlan &plan, HistoryStore &store, QString &error);

} // namespace HistoryRestore
