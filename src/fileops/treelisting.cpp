#include "fileops/treelisting.h"

#include "fileops/fsutil.h"
#include "platform/dirlist.h"

#include <algorithm>

TreeListing TreeListing::read(const QString &dir)
{
    TreeListing out;
    const QList<DirEntry> entries = Platform::listDirectory(dir, &out.ok);
    const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    for (const DirEntry &e : entries) {
        if (e.name == QLatin1String(".") || e.name == QLatin1String(".."))
            continue;
        // The listing follows links; only a real directory is walked into.
        if (e.isDir && FsUtil::isRealDir(prefix + e.name))
            out.dirs.append(e.name);
        else
            out.files.append(e.name);
    }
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
