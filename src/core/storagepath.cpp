/*
 * Compares by text prefix, adding no second slash to a storage such as "/".
 */
#include "core/storagepath.h"

bool isOnStorage(const QString &path, const QString &storage)
{
    if (storage.isEmpty() || path.isEmpty())
        return false;
    if (path == storage)
        return true;
    return path.startsWith(storage.endsWith(QLatin1Char('/')) ? storage : storage + QLatin1Char('/'));
}
