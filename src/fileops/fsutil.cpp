/*
 * Looks at single entries and changes them through std::filesystem, except that on Unix status and
 * copyAttributes use the system calls directly. Errors come back as values: a failed look reads as
 * missing, false or zero, and a failed rename, link, directory creation or removal returns false,
 * with the system's text in `error` when the caller gave one. The functions share no state, so an
 * answer can be outdated by the time a caller acts on it.
 */
#include "fileops/fsutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Off Windows the name is encoded as QFile would do it, so that entries listed through Qt are
// found again here.
fs::path toPath(const QString &s)
{
#ifdef Q_OS_WIN
    return fs::path(s.toStdWString());
#else
    return fs::path(QFile::encodeName(s).toStdString());
#endif
}

QString errorText(const std::error_code &ec)
{
    return QString::fromLocal8Bit(ec.message().c_str());
}

} // namespace

namespace FsUtil {

Status status(const QString &path)
{
    Status out;
#ifdef Q_OS_UNIX
    struct stat st;
    // Any failure, not just a missing entry, leaves the defaults: Kind::Missing, size 0 and
    // hasAttributes false.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return out;
    if (S_ISREG(st.st_mode)) {
        out.kind = Kind::File;
        out.size = qint64(st.st_size);
    } else if (S_ISLNK(st.st_mode)) {
        out.kind = Kind::Link;
    } else if (S_ISDIR(st.st_mode)) {
        out.kind = Kind::Dir;
    } else {
        out.kind = Kind::Other;
    }
    // Drops the file type and keeps the permission bits with set-uid, set-gid and sticky: 0100644
    // becomes 0644.
    out.mode = unsigned(st.st_mode & 07777);
    out.accessSec = qint64(st.st_atim.tv_sec);
    out.accessNsec = qint64(st.st_atim.tv_nsec);
    out.modifySec = qint64(st.st_mtim.tv_sec);
    out.modifyNsec = qint64(st.st_mtim.tv_nsec);
    out.hasAttributes = true;
#else
    std::error_code ec;
    const fs::path p = toPath(path);
    const fs::file_status st = fs::symlink_status(p, ec);
    switch (st.type()) {
    case fs::file_type::not_found:
    // symlink_status gives none when the look itself failed; that counts as Missing, as a failed
    // lstat does.
    case fs::file_type::none:
        return out;
    case fs::file_type::regular: {
        out.kind = Kind::File;
        const auto size = fs::file_size(p, ec);
        out.size = ec ? 0 : qint64(size);
        break;
    }
    case fs::file_type::symlink:
        out.kind = Kind::Link;
        break;
    case fs::file_type::directory:
        out.kind = Kind::Dir;
        break;
    default:
        out.kind = Kind::Other;
    }
#endif
    return out;
}

Kind kind(const QString &path)
{
    return status(path).kind;
}

QString missingText()
{
    return errorText(std::make_error_code(std::errc::no_such_file_or_directory));
}

bool isSymLink(const QString &path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(toPath(path), ec));
}

bool existsNoFollow(const QString &path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(toPath(path), ec));
}

bool isRealDir(const QString &path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(toPath(path), ec));
}

qint64 fileSize(const QString &path)
{
    return status(path).size;
}

// False when either path does not exist. Links are followed here, so a link and its target count
// as one file.
bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    return fs::equivalent(toPath(a), toPath(b), ec) && !ec;
}

bool isInsideOrSame(const QString &path, const QString &dir)
{
    // Walked upwards by identity rather than compared as text, so a differently
    // spelt or case-folded path to the same directory is caught too.
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (true) {
        if (sameFile(p, dir))
            return true;
        // "/a/b" against "/a" tests "/a/b", then "/a", and answers true. Against "/x" the walk
        // reaches "/", whose parent is itself, and ends with false.
        const QString parent = QFileInfo(p).path();
        if (parent == p || parent.isEmpty())
            return false;
        p = parent;
    }
}

bool renameReplacing(const QString &from, const QString &to, QString *error, bool *crossDevice)
{
    std::error_code ec;
    fs::rename(toPath(from), toPath(to), ec);
    // Written on success too, so a flag used again cannot keep an old true.
    if (crossDevice)
        *crossDevice = ec == std::errc::cross_device_link;
    if (ec && error)
        *error = errorText(ec);
    return !ec;
}

void copyAttributes(const QString &from, const QString &to)
{
    copyAttributes(from, status(from), to);
}

void copyAttributes(const QString &from, const Status &fromStatus, const QString &to)
{
#ifdef Q_OS_UNIX
    Q_UNUSED(from);
    // Without this the default zeros would be applied: no permission bits at all and times in
    // 1970.
    if (!fromStatus.hasAttributes)
        return;
    const QByteArray dst = QFile::encodeName(to);
    // Permissions first: some storage stamps the time anew on a change of mode.
    ::chmod(dst.constData(), mode_t(fromStatus.mode));
    // Both times given: some FUSE storage ignores a time left out (UTIME_OMIT).
    struct timespec times[2];
    times[0].tv_sec = time_t(fromStatus.accessSec);
    times[0].tv_nsec = long(fromStatus.accessNsec);
    times[1].tv_sec = time_t(fromStatus.modifySec);
    times[1].tv_nsec = long(fromStatus.modifyNsec);
    ::utimensat(AT_FDCWD, dst.constData(), times, 0);
#else
    Q_UNUSED(fromStatus);
    std::error_code ec;
    const fs::path src = toPath(from);
    const fs::path dst = toPath(to);
    const auto st = fs::status(src, ec);
    if (!ec)
        fs::permissions(dst, st.permissions(), ec);
    // Overwrites `ec`, so permissions that could not be set do not keep the time from being
    // copied.
    const auto time = fs::last_write_time(src, ec);
    if (!ec)
        fs::last_write_time(dst, time, ec);
#endif
}

bool copySymLink(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    fs::copy_symlink(toPath(from), toPath(to), ec);
    if (ec && error)
        *error = errorText(ec);
    return !ec;
}

bool makeDir(const QString &path, QString *error)
{
    std::error_code ec;
    const bool made = fs::create_directory(toPath(path), ec);
    // create_directory answers false without an error when the directory is already there. Turned
    // into an error here, so that true means this call made it.
    if (!made && !ec)
        ec = std::make_error_code(std::errc::file_exists);
    if (ec && error)
        *error = errorText(ec);
    return !ec;
}

bool removeEntry(const QString &path, QString *error)
{
    std::error_code ec;
    // A path that is already gone gives no error and counts as removed; a directory that still has
    // entries is an error.
    fs::remove(toPath(path), ec);
    if (ec && error)
        *error = errorText(ec);
    return !ec;
}

} // namespace FsUtil
