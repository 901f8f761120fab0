/*
 * Shortens a path for display by cutting off the device root, then the books root.
 */
#include "readerdb/logpaths.h"

#include <QDir>

QString logPath(const QString &path, const QString &deviceRoot, const QString &booksRoot)
{
    QString relative = QDir::cleanPath(path);
    const QString device = QDir::cleanPath(deviceRoot);
    // The added slash rejects a sibling that merely begins alike; the root "/" therefore needs its
    // own branch.
    if (relative.startsWith(device + QLatin1Char('/')))
        relative = relative.mid(device.size() + 1);
    else if (device == QLatin1String("/") && relative.startsWith(device))
        relative = relative.mid(1);
    if (booksRoot.isEmpty())
        return relative;
    if (relative == booksRoot)
        return QStringLiteral(".");
    if (relative.startsWith(booksRoot + QLatin1Char('/')))
        return relative.mid(booksRoot.size() + 1);
    return path;
}
