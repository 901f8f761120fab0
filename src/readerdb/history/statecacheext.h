#pragma once
// The x50 readers' cacheExt.xml (one <text path=...> per book: thumbnail,
// notes, highlights) brought back from a history copy: the entries of the
// books that are there today and have none, under today's path.

#include <QHash>
#include <QString>
#include <QStringList>

struct HistoryCopy;

namespace StateCacheExt {

// `todayPathByCopyPath`: the books matched between the copy and today.
// The paths whose entry comes back (today's), and the bytes the file is
// to hold then; nothing when no entry comes back or the copy has no
// cacheExt.xml. False with the reason when a file does not parse.
bool plan(const HistoryCopy &copy, const QString &todayFile, const QHash<QString, QString> &todayPathByCopyPath,
    QStringList &paths, QByteArray &bytes, QString &error);

} // namespace StateCacheExt
