/*
 * Lets the files and entries that a reader keys by a book's path follow the book when it moves, in
 * two phases. PathKeyedPlanner::follow only looks at the storage and gathers the work in
 * PathKeyedChanges; applyPathKeyedChanges carries it out later, first the cacheExt.xml entries,
 * then the moves in planned order. As the storage may change in between, the second phase checks
 * again what the plan relied on. The helpers that write or move return an empty string for success
 * and otherwise the reason, which ends up in the list given to the caller.
 */
#include "readerdb/pathkeyedfiles.h"

#include "core/replacefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace {

// A "path" that could lead out of the folder it is joined to names nothing
// the reader keeps there.
bool isPlainPath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    // Splitting keeps empty parts, so "a//b" and "a/" are refused along with "a/../b".
    for (const QStringView part : QStringView(path).split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// Two names for one thing: only the letter case differs on a storage that
// ignores it. Some FAT drivers (fusefat) give each spelling its own inode
// number, so a spelling that its folder does not list counts as the same.
bool sameEntry(const QString &a, const QString &b)
{
    // With the error code a missing file gives false here instead of an exception.
    std::error_code ec;
    if (std::filesystem::equivalent(std::filesystem::path(a.toStdU16String()), std::filesystem::path(b.toStdU16String()), ec)
        && !ec)
        return true;
    if (a == b || a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    // Climbs both paths together and looks only at levels whose names differ. For a = "R/Books/x"
    // and b = "R/books/x" the last names agree, so the listing of "R" decides: if it has "books",
    // that is a folder of its own and the answer is false; if not, "books" is another spelling of
    // "Books". The paths differ in letter case alone, so they have the same depth and meet at
    // their common parent.
    QString path = b;
    QString other = a;
    while (path != other) {
        const QFileInfo here(path);
        if (here.fileName() != QFileInfo(other).fileName()) {
            // Hidden and system entries are listed too, as a name missing from this list is taken
            // for a mere spelling.
            const QStringList listed = QDir(here.absolutePath())
                                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            if (listed.contains(here.fileName()))
                return false;
        }
        path = here.absolutePath();
        other = QFileInfo(other).absolutePath();
    }
    return true;
}

// Compares with links resolved. A path that does not exist resolves to an empty string and counts
// as outside; the added slash keeps "/media/R2" out of "/media/R".
bool isInside(const QString &path, const QString &canonicalRoot)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/')));
}

// Rewrites the planned entry paths in cacheExt.xml. Every check comes before the first write, so a
// refusal leaves both the file and its backup untouched.
QString writeCacheExt(const PathKeyedChanges &c)
{
    const QString &file = c.cacheExtFile;
    const QString backup = file + QLatin1String(".bak");
    for (const QString &name : {file, backup}) {
        if (isSymLink(name))
            return QCoreApplication::translate("PathKeyedFiles", "%1 is a symbolic link; nothing is written through it").arg(name);
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > CacheExt::MaxFileSize)
        return QCoreApplication::translate("PathKeyedFiles", "%1 could not be read again: %2").arg(file, in.errorString());
    const QByteArray now = in.readAll();
    in.close();
    // The plan's choice of free and taken paths holds only for the bytes it was made from, so any
    // difference calls the whole rewrite off.
    if (now != c.cacheExtBytes)
        return QCoreApplication::translate("PathKeyedFiles", "%1 changed since the update read it; its entries stay under the old paths").arg(file);
    CacheExt before;
    QString error;
    if (!before.parse(now, error))
        return QCoreApplication::translate("PathKeyedFiles", "%1: %2").arg(file, error);
    const QByteArray bytes = before.withPaths(c.entryPaths);
    // The very bytes, read back as the reader will read them.
    CacheExt after;
    if (!after.parse(bytes, error))
        return QCoreApplication::translate("PathKeyedFiles", "%1 would not be well-formed: %2").arg(file, error);
    // Well-formed output is not enough: each new path must also be found in it, or nothing is
    // written.
    for (const auto &[from, to] : c.entryPaths) {
        if (!after.hasEntry(to))
            return QCoreApplication::translate("PathKeyedFiles", "%1: the entry of %2 could not be changed").arg(file, from);
    }
    // The backup is made from the bytes just compared, and before the file itself is replaced, so
    // the former content is at hand if the second write fails.
    if (!ReplacingFile::write(backup, now, &error))
        return QCoreApplication::translate("PathKeyedFiles", "Can't copy %1 to %2: %3").arg(file, backup, error);
    if (!ReplacingFile::write(file, bytes, &error))
        return QCoreApplication::translate("PathKeyedFiles", "Can't write %1: %2").arg(file, error);
    return QString();
}

// Empty parent folders the move left behind go, up to the folder that holds
// them all.
void removeEmptyParents(const QString &path, const QString &base)
{
    QString dir = QFileInfo(path).absolutePath();
    // rmdir refuses a folder that still holds something, which ends the climb. With base "R/T" and
    // path "R/T/a/b/x", "R/T/a/b" goes first, then "R/T/a"; the length test keeps "R/T" itself.
    while (dir.size() > base.size() && dir.startsWith(base + QLatin1Char('/')) && QDir().rmdir(dir))
        dir = QFileInfo(dir).absolutePath();
}

// One file, or an empty folder, to a place where nothing stands.
QString renameEntry(const QString &src, const QString &dst)
{
    // A POSIX rename silently replaces an existing file, so the target has to be checked
    // beforehand.
    if (existsNoFollow(dst))
        return QCoreApplication::translate("PathKeyedFiles", "%1 exists already; %2 is left where it is").arg(dst, src);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(src.toStdU16String()), std::filesystem::path(dst.toStdU16String()), ec);
    if (ec)
        return QCoreApplication::translate("PathKeyedFiles", "Can't move %1 to %2: %3")
            .arg(src, dst, QString::fromLocal8Bit(ec.message().c_str()));
    return QString();
}

// A folder goes file by file into a new folder of the new name: a FAT driver
// (fusefat) loses the contents of a folder renamed as a whole.
QString moveTree(const QString &src, const QString &dst)
{
    const QFileInfo info(src);
    // A link is renamed as the link it is; following it would empty a folder that may lie
    // elsewhere.
    if (info.isSymLink() || !info.isDir())
        return renameEntry(src, dst);
    if (existsNoFollow(dst))
        return QCoreApplication::translate("PathKeyedFiles", "%1 exists already; %2 is left where it is").arg(dst, src);
    if (!QDir().mkdir(dst))
        return QCoreApplication::translate("PathKeyedFiles", "Can't make the folder %1; %2 is left where it is").arg(dst, src);
    // The names are collected before the first move, so the loop does not depend on a listing that
    // changes under it. Hidden and system entries must come along, or the rmdir below would fail.
    const QStringList names
        = QDir(src).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // The first failure ends the walk: what was moved by then stays in `dst`, the rest in
        // `src`.
        const QString why = moveTree(src + QLatin1Char('/') + name, dst + QLatin1Char('/') + name);
        if (!why.isEmpty())
            return why;
    }
    if (!QDir().rmdir(src))
        return QCoreApplication::translate("PathKeyedFiles", "Can't remove the emptied folder %1").arg(src);
    return QString();
}

QString moveOne(const PathKeyedChanges &c, const QString &from, const QString &to)
{
    const QString src = c.storageRoot + QLatin1Char('/') + from;
    const QString dst = c.storageRoot + QLatin1Char('/') + to;
    // Both ends are checked again because the plan may be older than the storage's present state.
    if (!existsNoFollow(src))
        return QCoreApplication::translate("PathKeyedFiles", "%1 is no longer there").arg(src);
    if (existsNoFollow(dst))
        return QCoreApplication::translate("PathKeyedFiles", "%1 exists already; %2 is left where it is").arg(dst, src);
    const QString canonicalRoot = QFileInfo(c.storageRoot).canonicalFilePath();
    const QString parent = QFileInfo(dst).absolutePath();
    // moveTree makes only the last folder of the target, so its parents have to exist by now.
    if (!QDir().mkpath(parent))
        return QCoreApplication::translate("PathKeyedFiles", "Can't make the folder %1; %2 is left where it is").arg(parent, src);
    // A linked folder on the way would carry the move off the storage.
    if (!isInside(parent, canonicalRoot) || !isInside(QFileInfo(src).absolutePath(), canonicalRoot))
        return QCoreApplication::translate("PathKeyedFiles", "%1 leads off the storage; %2 is left where it is").arg(dst, src);
    const QString why = moveTree(src, dst);
    if (!why.isEmpty())
        return why;
    // Only after a complete move are the old parents tidied, up to the thumbnails or annotations
    // folder that `from` lies in.
    const QString base = c.baseOf(from);
    if (!base.isEmpty())
        removeEmptyParents(src, c.storageRoot + QLatin1Char('/') + base);
    return QString();
}

} // namespace

// The paths carry no leading or trailing slash, since their users join them with one. The card
// differs in the first two; the annotations folder is the same on both.
PathKeyedLayout PathKeyedLayout::forStorage(bool sdCard)
{
    if (sdCard)
        return {QStringLiteral("Sony Reader/database/cacheExt.xml"), QStringLiteral("Sony Reader/thumbnail"),
            QStringLiteral("Digital Editions/Annotations")};
    return {QStringLiteral("database/cache/cacheExt.xml"), QStringLiteral("database/thumbnail"),
        QStringLiteral("Digital Editions/Annotations")};
}

// The slash after the base is part of the test, so a sibling such as "database/thumbnails2" does
// not match "database/thumbnail".
QString PathKeyedChanges::baseOf(const QString &relative) const
{
    for (const QString &base : {layout.thumbnails, layout.annotations}) {
        if (relative.startsWith(base + QLatin1Char('/')))
            return base;
    }
    return QString();
}

PathKeyedPlanner::PathKeyedPlanner(const QString &storageRoot, bool sdCard)
    : m_root(storageRoot)
{
    m_changes.storageRoot = storageRoot;
    m_changes.layout = PathKeyedLayout::forStorage(sdCard);
}

bool PathKeyedPlanner::loadCacheExt()
{
    // One attempt per planner, failed or not: later calls repeat its outcome without touching the
    // storage.
    if (m_cacheExtTried)
        return m_cacheExt.has_value();
    m_cacheExtTried = true;
    const QString file = m_root + QLatin1Char('/') + m_changes.layout.cacheExt;
    // A storage without one is left as it always was.
    if (!existsNoFollow(file))
        return false;
    QString error;
    CacheExt cacheExt;
    if (isSymLink(file))
        error = QCoreApplication::translate("PathKeyedFiles", "it is a symbolic link");
    else if (!QFileInfo(file).isFile())
        error = QCoreApplication::translate("PathKeyedFiles", "it is not a file");
    else
        cacheExt.load(file, error);
    if (!error.isEmpty()) {
        m_cacheExtProblem = QCoreApplication::translate("PathKeyedFiles", "%1 does not load (%2): the reading data of moved books stays under their old paths")
                                .arg(file, error);
        return false;
    }
    // From here on follow keeps this set in step with the plan, while the stored bytes remain as
    // read, for writeCacheExt to compare with.
    const QList<QString> paths = cacheExt.paths();
    m_entryPaths = QSet<QString>(paths.cbegin(), paths.cend());
    m_changes.cacheExtFile = file;
    m_changes.cacheExtBytes = cacheExt.bytes();
    m_cacheExt = std::move(cacheExt);
    return true;
}

// Gives the followers of one book, blocked ones included, but adds only the unblocked to the
// changes. On internal storage a move from "a/x.epub" to "b/y.epub" looks for the folder
// "database/thumbnail/a/x.epub" and the file "Digital Editions/Annotations/a/x.epub.annot". Books
// must be passed in the order of their moves, as each call builds on the state left by earlier
// ones.
QList<UpdatePlan::Follower> PathKeyedPlanner::follow(const QString &from, const QString &to)
{
    using Follower = UpdatePlan::Follower;
    QList<Follower> out;
    if (!isPlainPath(from) || !isPlainPath(to))
        return out;
    const PathKeyedLayout &layout = m_changes.layout;
    // loadCacheExt has to run first, as it fills m_entryPaths.
    if (loadCacheExt() && m_entryPaths.contains(from)) {
        Follower f {Follower::CacheExtEntry, layout.cacheExt, layout.cacheExt, m_entryPaths.contains(to)};
        if (!f.blocked) {
            // The old path becomes free for a later book and the new one taken: after "a" to "b",
            // an entry going from "c" to "b" is blocked.
            m_entryPaths.remove(from);
            m_entryPaths.insert(to);
            m_changes.entryPaths.append({from, to});
        }
        out.append(f);
    }
    const auto file = [&](Follower::Kind kind, const QString &relFrom, const QString &relTo, bool isDir) {
        const QFileInfo source(m_root + QLatin1Char('/') + relFrom);
        // Only what the reader made: a folder or a file, never a link.
        if (source.isSymLink() || !source.exists() || source.isDir() != isDir)
            return;
        const QString target = m_root + QLatin1Char('/') + relTo;
        const bool taken = existsNoFollow(target);
        // Only the letter case changed, on a storage that ignores it: the
        // reader finds it under the new name as it is.
        if (taken && sameEntry(source.filePath(), target))
            return;
        // Nothing has moved on disk yet, so a place promised to an earlier book shows only in
        // m_targets.
        Follower f {kind, relFrom, relTo, m_targets.contains(relTo) || taken};
        if (!f.blocked) {
            m_targets.insert(relTo);
            m_changes.moves.append({relFrom, relTo});
        }
        out.append(f);
    };
    file(Follower::Thumbnails, layout.thumbnails + QLatin1Char('/') + from,
        layout.thumbnails + QLatin1Char('/') + to, true);
    file(Follower::Annotations, layout.annotations + QLatin1Char('/') + from + QLatin1String(".annot"),
        layout.annotations + QLatin1Char('/') + to + QLatin1String(".annot"), false);
    return out;
}

// A failure adds its line to the result and the remaining changes are still tried, so one stuck
// file does not hold back the other books' data.
QStringList applyPathKeyedChanges(const PathKeyedChanges &changes)
{
    QStringList left;
    if (!changes.entryPaths.isEmpty()) {
        const QString why = writeCacheExt(changes);
        if (!why.isEmpty())
            left.append(why);
    }
    for (const auto &[from, to] : changes.moves) {
        const QString why = moveOne(changes, from, to);
        if (!why.isEmpty())
            left.append(why);
    }
    return left;
}
