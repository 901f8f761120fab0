#pragma once
// The renames and moves the program made on a reader's storage since the
// storage's last written collection update, in a small file on the computer
// per storage: the next update pairs those books with their records before
// anything else, whatever their type, and clears what it used once written.

#include "core/moverecorder.h"

#include <QHash>
#include <QList>
#include <QString>

namespace MoveJournal {

// One rename or move; paths relative to the storage root.
struct Entry
{
    QString from;
    QString to;
    bool operator==(const Entry &other) const { return from == other.from && to == other.to; }
};

// The journal an update went by: a written update takes these entries out.
struct Reading
{
    QString storage; // as storageOf gives it
    QList<Entry> entries;
};

// The storage `path` lies on: the nearest folder at or above it that holds a
// reader database, as a canonical path; empty when there is none.
QString storageOf(const QString &path);

// The entries of a storage (its root as storageOf gives it), oldest first.
// A journal cut off in the middle of a line reads up to that line.
QList<Entry> read(const QString &storageRoot);
bool append(const QString &storageRoot, const Entry &entry);
// Drops `used` (as read before) from the journal; entries added since stay.
bool remove(const QString &storageRoot, const QList<Entry> &used);

// Where the entries, in order, took the entry that was at `path`: the path
// itself when none moved it; empty when a later entry put another file in
// its place.
QString follow(const QList<Entry> &entries, const QString &path);

// The journal file of a storage.
QString fileOf(const QString &storageRoot);

} // namespace MoveJournal

// Writes each move made within one reader storage to that storage's journal.
class MoveJournalRecorder : public MoveRecorder
{
public:
    void moved(const QString &from, const QString &to) override;

private:
    QString storageOfFolder(const QString &folder);
    QHash<QString, QString> m_storageOfFolder; // folder -> storage root or empty, looked up once
};
