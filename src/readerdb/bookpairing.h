#pragma once
// Which new book file is which vanished record: a book moved to another
// folder, renamed by Enumerate or in letter case only, keeps its record
// (id, page count, thumbnail, whatever the reader stored) instead of
// losing it to a new one.

#include <QList>
#include <QPair>
#include <QString>

namespace BookPairing {

// A record whose file the scan did not meet.
struct Record
{
    QString path; // "path" as stored
    QString size; // "size" as stored; one that is not a decimal number never pairs
    QString author; // "author" as stored (a transliteration prefix "X: " is ignored)
    QString title;
    qint64 time = -1; // the file's time the record holds, seconds since the epoch; -1: none
};

// A book file the scan met that has no record.
struct File
{
    QString path; // database form, as it would be stored
    qint64 size = 0;
    QString author; // as read from the file
    QString title;
    qint64 time = -1; // modification time, seconds since the epoch
};

// Seconds since the epoch of a record's "date" ("Sat, 04 Dec 2010 14:03:22
// GMT"); -1 when it is not one.
qint64 timeOfBookDate(const QString &date);

// The name without a leading "digits-" (what Enumerate puts in front).
QString withoutNumber(const QString &fileName);

// Same size, and the same name ignoring letter case, or the same name once a
// leading number is taken off, or the same author and title, or the same
// file time.
bool matches(const Record &record, const File &file);

// (record index, file index) of the pairs, in file order, found in stages:
// the same name (any letter case), then the same name without its number,
// then the same author and title, then the same file time. Each stage
// pairs, among the records and files the earlier stages left, a record and
// a file of the same size that match each other only.
QList<QPair<int, int>> pair(const QList<Record> &records, const QList<File> &files);

} // namespace BookPairing
