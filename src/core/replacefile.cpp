/*
 * Replaces a file by writing a work file beside it and renaming that over the target, so the old
 * content stays until the new one is complete. The order is open, write to the device, then
 * commit; the static write does all three. Without a successful commit, the destructor deletes the
 * work file.
 */
#include "core/replacefile.h"

#include "core/workfiles.h"
#include "core/writeall.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path toPath(const QString &s)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(s.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(s).toStdString());
#endif
}

} // namespace

bool isSymLink(const QString &path)
{
    // With an error code the call does not throw; a path that can't be examined counts as no link.
    std::error_code ec;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(toPath(path), ec));
}

bool existsNoFollow(const QString &path)
{
    // The link itself is examined, so a dangling one still exists.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(toPath(path), ec));
}

ReplacingFile::ReplacingFile(const QString &target)
    : m_target(target)
{
}

ReplacingFile::~ReplacingFile()
{
    if (!m_committed && !m_work.fileName().isEmpty()) {
        m_work.close();
        m_work.remove();
    }
}

bool ReplacingFile::open()
{
    // Same directory as the target, since a rename can't cross file systems.
    const QString dir = QFileInfo(m_target).path();
    // A name taken (by a leftover of an earlier run under the same process
    // id) is stepped over, never opened: NewOnly does not follow a link.
    for (int tries = 0; tries < 1000; ++tries) {
        m_work.setFileName(WorkFiles::filePath(dir, QStringLiteral(".tmp")));
        if (m_work.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        // No such name exists, so the failure has another cause and a new name would not help.
        if (!existsNoFollow(m_work.fileName()))
            break;
    }
    m_error = m_work.errorString();
    // An empty name keeps the destructor from removing a file this object did not create.
    m_work.setFileName(QString());
    return false;
}

bool ReplacingFile::commit()
{
    if (!m_work.isOpen())
        return false;
    const QFileInfo old(m_target);
    const bool keepPermissions = !old.isSymLink() && old.isFile();
    // Closed before the rename, as closing can still report an error and Windows may refuse to
    // rename an open file.
    m_work.close();
    if (m_work.error() != QFileDevice::NoError) {
        m_error = m_work.errorString();
        return false;
    }
    if (keepPermissions)
        m_work.setPermissions(old.permissions());
    std::error_code ec;
    // rename() puts the new file in place of the name itself: a link there
    // is replaced, not followed.
    std::filesystem::rename(toPath(m_work.fileName()), toPath(m_target), ec);
    if (ec) {
        m_error = QString::fromLocal8Bit(ec.message().c_str());
        return false;
    }
    m_committed = true;
    return true;
}

QString ReplacingFile::errorString() const
{
    // A failed write sets no m_error, so the device's own reason is given.
    return m_error.isEmpty() ? m_work.errorString() : m_error;
}

bool ReplacingFile::write(const QString &target, const QByteArray &data, QString *error)
{
    ReplacingFile file(target);
    if (file.open() && writeAll(file.device(), data) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
