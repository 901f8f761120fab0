/*
 * Keeps dated copies of storage files below a root folder, one subfolder per storage, and thins
 * them out by count, age and total size. Taking a copy builds it in a ".partial" folder, compares
 * its hashes with the newest copy, writes the description and renames the folder into place;
 * pruning follows. Listing reads the folders back and marks a copy it cannot vouch for as damaged
 * instead of hiding it. Folder names begin with a UTC time, so sorting by name gives the age order
 * that the duplicate check and the pruning both rely on.
 */
#include "readerdb/history/historystore.h"

#include "core/settings.h"
#include "core/writeall.h"
#include "readerdb/collectionupdate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// The file copied chunk by chunk, hashed on the way: one read of the source.
bool copyHashed(const QString &from, const QString &to, HistoryCopy::File &out, QString &error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("History", "cannot read %1: %2").arg(from, in.errorString());
        return false;
    }
    QFile copy(to);
    if (!copy.open(QIODevice::WriteOnly)) {
        error = QCoreApplication::translate("History", "cannot write %1: %2").arg(to, copy.errorString());
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    qint64 size = 0;
    QByteArray chunk;
    // An empty chunk ends the loop at the end of the file and on a read error alike, so the error
    // is asked for afterwards; without that, a source cut short would pass as complete.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        hash.addData(chunk);
        size += chunk.size();
        if (!writeAll(copy, chunk)) {
            error = QCoreApplication::translate("History", "cannot write %1: %2").arg(to, copy.errorString());
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        error = QCoreApplication::translate("History", "cannot read %1: %2").arg(from, in.errorString());
        return false;
    }
    // Buffered bytes may reach the disk only here, so a full disk can show up at this point. A
    // failed copy leaves its target behind, and keep() removes it with the whole partial folder.
    if (!copy.flush()) {
        error = QCoreApplication::translate("History", "cannot write %1: %2").arg(to, copy.errorString());
        return false;
    }
    out.size = size;
    out.sha1 = hash.result().toHex();
    return true;
}

bool sameFiles(const HistoryCopy &a, const HistoryCopy &b)
{
    // Files are compared by position, so the same two files listed in the opposite order count as
    // different. Date, reason and program play no part: a copy taken later with the same content
    // is still the same.
    if (a.kind != b.kind || a.files.size() != b.files.size())
        return false;
    for (int i = 0; i < a.files.size(); ++i) {
        if (a.files.at(i).sha1 != b.files.at(i).sha1 || a.files.at(i).storagePath != b.files.at(i).storagePath)
            return false;
    }
    return true;
}

} // namespace

HistoryLimits HistoryLimits::fromSettings()
{
    const Settings &s = settings();
    HistoryLimits l;
    l.keepCount = s.history_keep_count;
    l.keepDays = s.history_keep_days;
    // Widened before multiplying: 2048 MB is 2147483648 bytes, one more than a 32-bit int holds.
    l.maxBytes = qint64(s.history_max_mb) * 1024 * 1024;
    return l;
}

namespace HistoryPrune {

QStringList toRemove(const QList<HistoryCopy> &newestFirst, const HistoryLimits &limits, const QDateTime &now)
{
    QStringList out;
    qint64 total = 0;
    bool full = false;
    for (int i = 0; i < newestFirst.size(); ++i) {
        const HistoryCopy &c = newestFirst.at(i);
        // The total also counts the newest copy and those already marked for removal. With a limit
        // of 200 MB and sizes of 150, 80 and 10 MB it runs 150, 230, 240, so both older copies go.
        total += c.size();
        if (i == 0)
            continue; // the newest copy is all there is of the storage's last state
        // With keepDays at 90, a copy 89 days old is young and one of 90 days is not. Zero
        // switches the age rule off, and a copy without a valid date depends on the count.
        const bool young = limits.keepDays > 0 && c.date.isValid() && c.date.daysTo(now) < limits.keepDays;
        full = full || total > limits.maxBytes;
        // Size overrules the other two limits; otherwise a copy goes when it is both beyond the
        // count and no longer young. The index starts at 0, so a keepCount of 30 covers indexes 0
        // to 29.
        if (full || (i >= limits.keepCount && !young))
            out.append(c.id);
    }
    return out;
}

} // namespace HistoryPrune

HistoryStore::HistoryStore(const QString &root)
    : m_root(root)
{
}

QString HistoryStore::defaultRoot()
{
    // The generic location carries no application name, so the path is the same for every program
    // that uses this class.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/shelfwise/history");
}

QStringList HistoryStore::storages() const
{
    return QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QList<HistoryCopy> HistoryStore::copies(const QString &storage) const
{
    QList<HistoryCopy> out;
    const QDir dir(m_root + QLatin1Char('/') + storage);
    // Unfinished copies end in ".partial" and are not copies yet.
    const QStringList ids = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &id : ids) {
        if (id.endsWith(QLatin1String(".partial")))
            continue;
        const QString folder = dir.filePath(id);
        QFile f(folder + QLatin1Char('/') + descriptionName());
        HistoryCopy c;
        QJsonParseError error {};
        // A description of 1 MiB or more is not read at all and ends up as damaged, like one that
        // fails to open or parse.
        const QJsonDocument doc = f.open(QIODevice::ReadOnly) && f.size() < (1 << 20)
            ? QJsonDocument::fromJson(f.readAll(), &error)
            : QJsonDocument();
        if (doc.isObject()) {
            c = HistoryCopy::fromJson(doc.object());
        } else {
            c.damaged = true;
            c.damage = QCoreApplication::translate("History", "its description cannot be read");
        }
        // Identity and place come from the folder itself and replace whatever the description may
        // say about them.
        c.id = id;
        c.dir = folder;
        c.storage = storage;
        if (!c.damaged && c.files.isEmpty()) {
            c.damaged = true;
            c.damage = QCoreApplication::translate("History", "its description names no file");
        }
        for (const HistoryCopy::File &file : std::as_const(c.files)) {
            // A description names files in its folder and places on the
            // storage; nothing that leads out of either is restored.
            if (QDir::isAbsolutePath(file.storagePath) || file.storagePath.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
                c.damaged = true;
                c.damage = QCoreApplication::translate("History", "its description names a place outside the storage");
                break;
            }
            // The name must be a plain one for a regular file in this folder. An empty name fails
            // too, since the path is then the folder itself.
            if (file.name.contains(QLatin1Char('/')) || file.name.startsWith(QLatin1Char('.'))
                || !QFileInfo(folder + QLatin1Char('/') + file.name).isFile()) {
                c.damaged = true;
                c.damage = QCoreApplication::translate("History", "the file %1 is missing").arg(file.name);
                break;
            }
        }
        out.append(c);
    }
    return out;
}

std::optional<HistoryCopy> HistoryStore::find(const QString &storage, const QString &id) const
{
    // Damaged copies are found as well, so the caller has to look at `damaged` before using the
    // result.
    for (const HistoryCopy &c : copies(storage)) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}

bool HistoryStore::saveDescription(const HistoryCopy &copy) const
{
    // Writes to `copy.dir`, which must exist; keep() points it at the partial folder first.
    QFile f(copy.dir + QLatin1Char('/') + descriptionName());
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && writeAll(f, QJsonDocument(copy.toJson()).toJson(QJsonDocument::Indented)) && f.flush();
}

HistoryStore::KeepResult HistoryStore::keep(const QString &storage, const QString &storageRoot, const QString &kind,
    const QList<Source> &sources, const QString &reason, const HistoryLimits &limits, const QDateTime &now)
{
    KeepResult result;
    const QString storageDir = m_root + QLatin1Char('/') + storage;
    if (!QDir().mkpath(storageDir)) {
        result.error = QCoreApplication::translate("History", "cannot create the folder %1").arg(storageDir);
        return result;
    }
    QString id = now.toUTC().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"));
    // Two copies in the same millisecond get "_2", "_3" and so on after the time, so an existing
    // copy is not overwritten.
    for (int n = 2; QFileInfo::exists(storageDir + QLatin1Char('/') + id); ++n)
        id = now.toUTC().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz")) + QStringLiteral("_%1").arg(n);
    const QString partial = storageDir + QLatin1Char('/') + id + QStringLiteral(".partial");
    // Clears what an interrupted run may have left under this name, as mkdir fails on an existing
    // folder.
    QDir(partial).removeRecursively();
    if (!QDir().mkdir(partial)) {
        result.error = QCoreApplication::translate("History", "cannot create the folder %1").arg(partial);
        return result;
    }
    HistoryCopy c;
    c.id = id;
    c.storage = storage;
    c.date = now.toUTC();
    c.kind = kind;
    c.reason = reason;
    c.program = CollectionUpdate::programName() + QLatin1Char(' ') + CollectionUpdate::programVersion();
    c.storageRoot = storageRoot;
    for (const Source &s : sources) {
        HistoryCopy::File file;
        file.name = QFileInfo(s.storagePath).fileName();
        file.storagePath = s.storagePath;
        // The bytes come from `s.file`, while the name is the last part of the storage path. One
        // failing source gives up the whole copy; the outcome is still Failed, its initial value.
        if (!copyHashed(s.file, partial + QLatin1Char('/') + file.name, file, result.error)) {
            QDir(partial).removeRecursively();
            return result;
        }
        c.files.append(file);
    }
    const QList<HistoryCopy> before = copies(storage);
    // Just the newest copy is compared, so going from state A to B and back to A keeps three
    // copies. A damaged newest copy does not count as equal, and a good one is then stored beside
    // it.
    if (!before.isEmpty() && !before.first().damaged && sameFiles(before.first(), c)) {
        QDir(partial).removeRecursively();
        result.outcome = KeepResult::Identical;
        result.copy = before.first();
        return result;
    }
    c.dir = partial;
    if (!saveDescription(c)) {
        result.error = QCoreApplication::translate("History", "cannot write the description in %1").arg(partial);
        QDir(partial).removeRecursively();
        return result;
    }
    c.dir = storageDir + QLatin1Char('/') + id;
    // The rename comes last because copies() skips ".partial" folders: a copy becomes visible once
    // its files and description are complete.
    if (!QDir().rename(partial, c.dir)) {
        result.error = QCoreApplication::translate("History", "cannot rename %1").arg(partial);
        QDir(partial).removeRecursively();
        return result;
    }
    result.outcome = KeepResult::Kept;
    result.copy = c;
    result.pruned = prune(storage, limits, now);
    return result;
}

QStringList HistoryStore::prune(const QString &storage, const HistoryLimits &limits, const QDateTime &now) const
{
    const QStringList ids = HistoryPrune::toRemove(copies(storage), limits, now);
    QStringList removed;
    for (const QString &id : ids) {
        // A folder that cannot be removed is left out of the result and comes up again at the next
        // pruning.
        if (QDir(m_root + QLatin1Char('/') + storage + QLatin1Char('/') + id).removeRecursively())
            removed.append(id);
    }
    return removed;
}
