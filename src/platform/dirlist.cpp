#include "platform/dirlist.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace Platform {

QList<DirEntry> listDirectory(const QString &dir, bool *ok)
{
    QList<DirEntry> out;
    const QByteArray path = QFile::encodeName(dir);
    DIR *d = ::opendir(path.constData());
    if (ok)
        *ok = d != nullptr;
    if (!d)
        return out;
    while (const dirent *e = ::readdir(d)) {
        DirEntry entry;
        entry.name = QFile::decodeName(e->d_name);
#if defined(_DIRENT_HAVE_D_TYPE) || defined(DT_DIR)
        if (e->d_type == DT_DIR) {
            entry.isDir = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            // Some file systems do not fill in the type, and a link is
            // whatever it points to.
            struct stat st;
            const QByteArray full = path + '/' + QByteArray(e->d_name);
            entry.isDir = ::stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
#else
        struct stat st;
        const QByteArray full = path + '/' + QByteArray(e->d_name);
        entry.isDir = ::stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
        out.append(entry);
    }
    ::closedir(d);
    return out;
}

} // namespace Platform

#else

#include <QDir>
#include <QDirIterator>

namespace Platform {

QList<DirEntry> listDirectory(const QString &dir, bool *ok)
{
    QList<DirEntry> out;
    const QDir d(dir);
    if (ok)
        *ok = d.exists() && d.isReadable();
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        out.append({it.fileName(), it.fileInfo().isDir()});
    }
    return out;
}

} // namespace Platform

#endif
