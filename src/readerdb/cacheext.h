#pragma once
// cacheExt.xml of the x50 readers, read and changed byte for byte: one
// <text path="..."> per book (thumbnail name, periodical data, markups).
// Only the "path" values of moved books change; every other byte stays.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class CacheExt
{
public:
    // A reader's cacheExt.xml is a few megabytes at most.
    static constexpr qint64 MaxFileSize = 128LL * 1024 * 1024;

    // Reads the file; false with the reason in `error` (plain text) when it
    // cannot be read, is not well-formed, or is not a cacheExt.xml.
    bool load(const QString &fileName, QString &error);
    // The same for bytes in memory.
    bool parse(const QByteArray &bytes, QString &error);

    const QByteArray &bytes() const { return m_bytes; }
    bool hasEntry(const QString &path) const { return m_byPath.contains(path); }
    QList<QString> paths() const { return m_byPath.keys(); }

    // The bytes with the "path" of every entry of each first path set to the
    // second; nothing else differs.
    QByteArray withPaths(const QList<QPair<QString, QString>> &changes) const;

private:
    struct Entry
    {
        qsizetype valueStart = 0; // the value's bytes, between its quotes
        qsizetype valueEnd = 0;
        char quote = '"';
    };
    QByteArray m_bytes;
    QList<Entry> m_entries; // in file order
    QHash<QString, QList<int>> m_byPath; // decoded "path" -> entries
};
