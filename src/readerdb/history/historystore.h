#pragma once
// The history of the reader databases on the computer:
// $XDG_DATA_HOME/shelfwise/history/STORAGE/DATE/, one folder per copy with
// the files as they were on the storage and a description ("copy.json").

#include "readerdb/history/historycopy.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What is kept per storage: the last `keepCount` copies and those younger
// than `keepDays` days, within `maxBytes` altogether; never less than the
// newest copy.
struct HistoryLimits
{
    int keepCount = 30;
    int keepDays = 90;
    qint64 maxBytes = 200LL * 1024 * 1024;

    // From the Collections settings.
    static HistoryLimits fromSettings();
};

namespace HistoryPrune {
// The ids of `newestFirst` that the limits no longer keep at `now`.
QStringList toRemove(const QList<HistoryCopy> &newestFirst, const HistoryLimits &limits, const QDateTime &now);
} // namespace HistoryPrune

class HistoryStore
{
public:
    // A file of the storage to keep: where it is now and its path on the storage.
    struct Source
    {
        QString file;
        QString storagePath;
    };
    struct KeepResult
    {
        enum Outcome { Kept, Identical, Failed };
        Outcome outcome = Failed;
        HistoryCopy copy; // the new one, or the newest one it equals
        QStringList pruned; // ids removed afterwards
        QString error;
    };

    explicit HistoryStore(const QString &root = defaultRoot());
    // "shelfwise/history" in the user's data folder.
    static QString defaultRoot();
    QString root() const { return m_root; }

    // Copies of one storage, newest first. A folder whose description does
    // not read is listed as damaged.
    QList<HistoryCopy> copies(const QString &storage) const;
    std::optional<HistoryCopy> find(const QString &storage, const QString &id) const;
    // Storage keys that have copies.
    QStringList storages() const;

    // Copies the files (the database first) into a new folder; a copy equal
    // to the newest one is not kept twice. Then prunes the storage's copies.
    // Nothing on the storage is changed.
    KeepResult keep(const QString &storage, const QString &storageRoot, const QString &kind,
        const QList<Source> &sources, const QString &reason, const HistoryLimits &limits,
        const QDateTime &now = QDateTime::currentDateTimeUtc());
    // Removes what the limits no longer keep; the ids removed.
    QStringList prune(const QString &storage, const HistoryLimits &limits, const QDateTime &now) const;
    // Writes the description of `copy` again (after it was looked at).
    bool saveDescription(const HistoryCopy &copy) const;

    static QString descriptionName() { return QStringLiteral("copy.json"); }

private:
    QString m_root;
};
