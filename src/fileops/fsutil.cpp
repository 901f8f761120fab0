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

Kind kind(const QString &path)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(toPath(path), ec);
    switch (st.type()) {
    case fs::file_type::not_found:
    case fs::file_type::none:
        return Kind::Missing;
    case fs::file_type::regular:
        return Kind::File;
    case fs::file_type::symlink:
        return Kind::Link;
    case fs::file_type::directory:
        return Kind::Dir;
    default:
        return Kind::Other;
    }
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
    std::error_code ec;
    const fs::path p = toPath(path);
    if (!fs::is_regular_file(fs::symlink_status(p, ec)))
        return 0;
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : qint64(size);
}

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
    if (crossDevice)
        *crossDevice = ec == std::errc::cross_device_link;
    if (ec && error)
        *error = errorText(ec);
    return !ec;
}

void copyAttributes(const QString &from, const QString &to)
{
    std::error_code ec;
    const fs::path src = toPath(from);
    const fs::path dst = toPath(to);
    // Permissions first: some storage stamps the time anew on a change of mode.
    const auto status = fs::status(src, ec);
    if (!ec)
        fs::permissions(dst, status.permissions(), ec);
#ifdef Q_OS_UNIX
    // Both times given: some FUSE storage ignores a time left out (UTIME_OMIT).
    struct stat st;
    if (::stat(src.c_str(), &st) == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, dst.c_str(), times, 0);
    }
#else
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
    if (!made && !ec)
        ec = std::make_error_code(std::errc::file_exists);
    if (ec && error)
        *error = errorText(ec);
    return !ec;
}

bool removeEntry(const QString &path, QString *error)
{
    std::error_code ec;
    fs::remove(toPath(path), ec);
    if (ec && error)
        *error = errorText(ec);
    return !ec;
}

} // namespace FsUtil
