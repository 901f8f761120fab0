/*
 * Reads one directory level in a single pass, and joins or splits paths as plain text without
 * touching the disk.
 */
#include "fileops/treelisting.h"

#include "core/direntry.h"
#include "platform/dirlist.h"

#include <algorithm>

TreeListing TreeListing::read(const QString &dir)
{
    TreeListing out;
    const DirListing listing = Platform::readDirectory(dir);
    // An unreadable directory can look empty; only this flag tells them apart.
    out.ok = listing.ok();
    for (const DirEntry &e : listing.entries) {
        if (isDotEntry(e.name))
            continue;
        // Only a real directory is walked into, never a link to one.
        if (e.isDir && !e.isLink)
            out.dirs.append(e.name);
        else
            out.files.append(e.name);
    }
    // Compares UTF-16 code units, not locale order: "B" comes before "a".
    std::sort(out.dirs.begin(), out.dirs.end());
    std::sort(out.files.begin(), out.files.end());
    return out;
}

int longestName(const QStringList &names)
{
    int width = 0;
    for (const QString &n : names)
        width = std::max(width, int(n.size()));
    return width;
}

QString childPath(const QString &dir, const QString &name)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

QString lastComponent(const QString &path)
{
    // Without a slash, -1 + 1 = 0 keeps the whole string; "a/b/" gives an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
