#pragma once
// The reader's state of a PRS-T library brought back from a history copy:
// the rows of the content tables, re-keyed to today's _id, and the cache
// folders of the books moved to their new ids.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct HistoryCopy;
class Media;
struct LoadedCopy;
struct StatePlan;

namespace StatePrst {

// One content row of the copy, ready to be written under another id.
struct Row
{
    QString table;
    QStringList columns; // without _id
    QVariantList values;
};

struct Transfer
{
    qint64 oldId = 0;
    qint64 newId = 0;
    QString path; // today's
    QList<Row> rows;
};

// Books of today without content rows whose copy had some (matched as the
// bring-back matches them).
int lostCount(const Media &media, const LoadedCopy &kept);
// Matches today's rows with the copy's, reads the copy's rows into the
// plan's transfers and leaves their write to the save.
bool plan(Media &media, const HistoryCopy &copy, const LoadedCopy &kept, StatePlan &plan, QString &error);
// Inserts the rows in one transaction; a book with rows today is skipped.
bool write(const QString &dbFile, const QList<Transfer> &transfers, QString &error);
// "Sony_Reader/database/cache/books/OLD" to ".../NEW" for each transfer
// whose old folder is there, whose new one is not (the reader's own of
// today stays) and whose old id names no book today (whose folder it may
// be); the moves ("OLD -> NEW").
QStringList moveCacheFolders(const QString &storageRoot, const QList<Transfer> &transfers,
    const QList<qint64> &todayIds, bool dryRun);

} // namespace StatePrst
