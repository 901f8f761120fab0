/*
 * Keeps a journal per reader storage, one line for each rename, holding the old and new relative
 * path as a JSON pair. MoveJournalRecorder::moved finds the storage through storageOf and appends
 * an entry; later read returns the entries in order, follow carries an old path through them, and
 * remove takes out the used ones. A root must be spelled as storageOf returns it, since the
 * journal's file name is a hash of that string.
 */
#include "readerdb/movejournal.h"

#include "core/logging.h"
#include "readerdb/devicefinder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Far more than the renames of a whole reader; a file past it is not ours
// to read into memory.
constexpr qint64 kMaxJournalSize = 4 * 1024 * 1024;

// The character after the base must be a slash: "books/a" covers "books/a/x.epub" but not
// "books/ab.epub". A path that starts with the base and differs from it is longer, so at() stays
// in range.
bool isUnder(const QString &path, const QString &base)
{
    return path == base || (path.startsWith(base) && path.at(base.size()) == QLatin1Char('/'));
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? QString(folder + name)
                                             : QString(folder + QLatin1Char('/') + name);
}

// Expects `path` to lie below `root` and does not check it. With root "/media/R" (8 characters),
// "/media/R/a/x.epub" is cut at 9 to "a/x.epub"; the root "/" is itself the slash, so one
// character goes.
QString relativeTo(const QString &root, const QString &path)
{
    if (root == QLatin1String("/"))
        return path.mid(1);
    return path.mid(root.size() + 1);
}

// JSON escapes a line break inside a name, so an entry is exactly one line and read can go line by
// line.
QByteArray lineOf(const MoveJournal::Entry &e)
{
    return QJsonDocument(QJsonArray {e.from, e.to}).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

namespace MoveJournal {

QString fileOf(const QString &storageRoot)
{
    const QByteArray key = QCryptographicHash::hash(storageRoot.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/moves/")
        + QString::fromLatin1(key) + QStringLiteral(".moves");
}

QString storageOf(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    const QStringList databases
        = {DeviceFinder::internalMediaName(), DeviceFinder::sdMediaName(), DeviceFinder::prstMediaName()};
    QDir dir(canonical);
    // The folder itself is tested before its parents, so the nearest database wins; cdUp fails at
    // the top and ends the search.
    do {
        for (const QString &name : databases) {
            if (QFileInfo(dir.filePath(name)).isFile())
                return dir.path();
        }
    } while (dir.cdUp());
    return QString();
}

QList<Entry> read(const QString &storageRoot)
{
    QList<Entry> entries;
    QFile file(fileOf(storageRoot));
    if (!file.exists())
        return entries;
    if (file.size() > kMaxJournalSize || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcReaderDb) << "move journal not read:" << file.fileName() << file.errorString();
        return entries;
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.endsWith('\n'))
            break; // cut off while it was written
        // A complete line that is not a pair of strings fails the test below and is skipped;
        // reading goes on with the next.
        const QJsonArray pair = QJsonDocument::fromJson(line).array();
        if (pair.size() == 2 && pair.at(0).isString() && pair.at(1).isString())
            entries.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return entries;
}

bool append(const QString &storageRoot, const Entry &entry)
{
    const QString name = fileOf(storageRoot);
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    if (file.size() > kMaxJournalSize || !file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcReaderDb) << "move not journalled:" << name << file.errorString();
        return false;
    }
    const QByteArray line = lineOf(entry);
    return file.write(line) == line.size() && file.flush();
}

bool remove(const QString &storageRoot, const QList<Entry> &used)
{
    if (used.isEmpty())
        return true;
    // Read afresh, so that entries appended since the caller's reading are kept. removeOne takes
    // the oldest match for each used entry, so a later repeat of the same move stays.
    QList<Entry> left = read(storageRoot);
    for (const Entry &e : used)
        left.removeOne(e);
    const QString name = fileOf(storageRoot);
    if (left.isEmpty())
        return !QFileInfo::exists(name) || QFile::remove(name);
    // The old journal stands until commit replaces it, and commit fails if a write did.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const Entry &e : std::as_const(left))
        file.write(lineOf(e));
    return file.commit();
}

QString follow(const QList<Entry> &entries, const QString &path)
{
    QString at = path;
    for (const Entry &e : entries) {
        // Entries "a" to "b", then "b" to "c", take "a/x.epub" to "b/x.epub" and on to "c/x.epub".
        // A folder's entry thus moves what is in it, and the order of entries matters.
        if (isUnder(at, e.from))
            at = e.to + at.mid(e.from.size());
        else if (isUnder(at, e.to))
            return QString(); // another file took its place
    }
    return at;
}

} // namespace MoveJournal

QString MoveJournalRecorder::storageOfFolder(const QString &folder)
{
    // An empty root is remembered too, hence the test against constEnd and not for emptiness.
    const auto known = m_storageOfFolder.constFind(folder);
    if (known != m_storageOfFolder.constEnd())
        return *known;
    const QString root = MoveJournal::storageOf(folder);
    m_storageOfFolder.insert(folder, root);
    return root;
}

void MoveJournalRecorder::moved(const QString &from, const QString &to)
{
    const QFileInfo source(from), target(to);
    const QString root = storageOfFolder(source.absolutePath());
    // Only a move within one storage keeps a record: across storages the
    // book has a record in the other database, or none.
    if (root.isEmpty() || storageOfFolder(target.absolutePath()) != root)
        return;
    // The folders are resolved, not the files: canonicalFilePath is empty for a name that no
    // longer exists, as the old one after a move.
    const QString fromFolder = QFileInfo(source.absolutePath()).canonicalFilePath();
    const QString toFolder = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (fromFolder.isEmpty() || toFolder.isEmpty())
        return;
    const MoveJournal::Entry entry {relativeTo(root, joined(fromFolder, source.fileName())),
        relativeTo(root, joined(toFolder, target.fileName()))};
    if (entry.from != entry.to)
        MoveJournal::append(root, entry);
}
