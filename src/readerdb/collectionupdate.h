#pragma once
// The collection update: rebuilds the reader's collections in the in-memory
// database from the storage's directory tree, records new books, drops
// records of vanished files. Writes nothing to the storage.

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class LogSink;
class Media;

class CollectionUpdate
{
public:
    CollectionUpdate(Media &media, LogSink &log);

    // Runs every stage; true when it reached the end, false when it stopped
    // (not loaded, cancelled, no books). The document is changed either way;
    // re-read the file to discard.
    bool run();

    // The stamp comment's date: "Sat Dec 4 14:03:22 2010", English names.
    static QString stampDate();

    static QString programName() { return QStringLiteral("shelfwise"); }
    static QString programVersion() { return QStringLiteral("1.12"); }

private:
    void removeCollections();
    void removeNonDatabaseRecords();
    void scanDirectory(
        const QString &prefix, const QString &parentName, int index, int numberWidth, const QString &dirPath);
    bool removeMissingMedia();
    bool removeMissingBooks();
    bool removeRecords(
        const QList<QDomElement> &records, const std::function<bool(const QString &path)> &missing);
    void transliterate();
    void collectOthers();
    void createCollections();
    void stamp();
    void dump(int stage);

    Media &m_media;
    LogSink &m_log;
    bool m_dumps = false;
    // "path" -> id of the first book element with it: the scan asks once per
    // book, a walk through the document each time would make it quadratic.
    QHash<QString, qint32> m_idByPath;
    QSet<QString> m_newPaths; // paths of the books this scan recorded
    // Canonical paths of the directories scanned, so a link back up the tree
    // is not followed round and round.
    QSet<QString> m_visited;
    QString m_storage; // canonical path of the storage root
};

// The update as one call, for the panel and the command line. When it stops
// before the end the file is read again, so the document in memory is the
// file's and a later update starts clean; a failing re-read is logged and
// leaves the Media not loaded.
bool updateCollections(Media &media, LogSink &log);
