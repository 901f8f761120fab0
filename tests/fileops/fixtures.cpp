/*
 * Builds small trees on disk and reads them back in forms a test can compare: bytes, a sorted
 * listing, times in UTC.
 */
#include "fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

bool writeFile(const QString &path, const QByteArray &data, const QDateTime &mtime)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    // The flush must come first: bytes still buffered would be written after the time was set and
    // move it again.
    if (mtime.isValid() && (!f.flush() || !f.setFileTime(mtime, QFileDevice::FileModificationTime)))
        return false;
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A marker text sets a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList treeOf(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    const QDir base(dir);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString rel = base.relativeFilePath(info.filePath());
        // The link test comes first because isDir() follows links and would mark a link to a
        // directory with '/'.
        if (info.isSymLink())
            rel += QLatin1Char('@');
        else if (info.isDir())
            rel += QLatin1Char('/');
        out << rel;
    }
    out.sort();
    return out;
}

QDateTime mtimeOf(const QString &path)
{
    return QFileInfo(path).lastModified().toUTC();
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}
