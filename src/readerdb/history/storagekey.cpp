/*
 * Derives a folder name for a storage that stays the same when its volume is mounted elsewhere.
 * forRoot resolves the path, finds the volume's UUID through the links in /dev/disk/by-uuid and
 * lets fromParts build the name, which falls back to a hash of the path.
 */
#include "readerdb/history/storagekey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// Twelve hex digits keep 48 bits of the hash.
QString shortHash(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// The UUID whose link under /dev/disk/by-uuid points at `device`.
QString uuidOf(const QString &device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return QString();
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    // QDir::System is needed because the links lead to device nodes, which are not regular files.
    QDirIterator it(QStringLiteral("/dev/disk/by-uuid"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().canonicalFilePath() == target)
            return it.fileName();
    }
    return QString();
}

// A UUID may hold nothing but what a folder name can: letters, digits, '-'.
QString cleaned(const QString &uuid)
{
    QString out;
    for (const QChar c : uuid) {
        // The bound of 128 drops non-ASCII letters, which isLetterOrNumber accepts.
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
        else if (c == QLatin1Char('-'))
            out += c;
    }
    return out.left(64);
}

} // namespace

namespace StorageKey {

QString fromParts(const QString &uuid, const QString &pathInVolume, const QString &canonicalRoot)
{
    const QString id = cleaned(uuid);
    // Tested after cleaning, so a UUID without a usable character also takes the path.
    if (id.isEmpty())
        return QStringLiteral("path-") + shortHash(canonicalRoot);
    if (pathInVolume.isEmpty() || pathInVolume == QLatin1String("."))
        return QStringLiteral("uuid-") + id;
    return QStringLiteral("uuid-%1-%2").arg(id, shortHash(pathInVolume));
}

QString forRoot(const QString &storageRoot)
{
    QString root = QFileInfo(storageRoot).canonicalFilePath();
    // The canonical path is empty when the folder doesn't exist.
    if (root.isEmpty())
        root = QDir::cleanPath(QFileInfo(storageRoot).absoluteFilePath());
    const QStorageInfo volume(root);
    QString uuid;
    QString inVolume;
    if (volume.isValid()) {
        uuid = uuidOf(QString::fromLocal8Bit(volume.device()));
        inVolume = QDir(volume.rootPath()).relativeFilePath(root);
    }
    return fromParts(uuid, inVolume, root);
}

} // namespace StorageKey
