/*
 * Tells from the type of the file system whether a directory's storage limits names, and checks
 * names against those limits. The two are independent: problem applies the strict rules to
 * whatever name it gets, so callers ask restricted first.
 */
#include "fileops/storagenames.h"

#include <QCoreApplication>
#include <QStorageInfo>

bool StorageNames::restricted(const QString &dir)
{
#ifdef Q_OS_WIN
    Q_UNUSED(dir);
    return true;
#else
    // Whole type names are compared in lower case; an unlisted or empty type counts as
    // unrestricted.
    const QByteArray type = QStorageInfo(dir).fileSystemType().toLower();
    static const char *const types[] = {"vfat", "msdos", "fat", "exfat", "fuse.fusefat", "fuse.exfat",
        "fuse.fuse-exfat", "fuseblk", "ntfs", "ntfs3", "fuse.ntfs-3g"};
    for (const char *t : types) {
        if (type == t)
            return true;
    }
    return false;
#endif
}

QString StorageNames::problem(const QString &name)
{
    static const QString forbidden = QStringLiteral(":?\"*<>|\\");
    // The first offending character is reported, before the ending is looked at: "a:b." names the
    // colon. A tab is shown as 0x09.
    for (const QChar c : name) {
        if (forbidden.contains(c))
            return QStringLiteral("\u201c%1\u201d").arg(c);
        if (c.unicode() < 0x20)
            return QCoreApplication::translate("FPanel", "control character %1")
                .arg(QStringLiteral("0x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')));
    }
    if (name.endsWith(QLatin1Char('.')))
        return QCoreApplication::translate("FPanel", "a dot at the end");
    if (name.endsWith(QLatin1Char(' ')))
        return QCoreApplication::translate("FPanel", "a blank at the end");
    return QString();
}

QString StorageNames::message(const QString &problem)
{
    return QCoreApplication::translate("FPanel", "name not allowed on this storage: %1").arg(problem);
}
