#include "fileops/filecopier.h"

#include "core/workfiles.h"
#include "core/writeall.h"
#include "fileops/fsutil.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

QString nextTempName(const QString &dir, const QString &suffix)
{
    return WorkFiles::filePath(dir, suffix);
}

} // namespace

QString FileCopier::freeTempName(const QString &dir, const QString &suffix)
{
    for (;;) {
        const QString name = nextTempName(dir, suffix);
        if (!FsUtil::existsNoFollow(name))
            return name;
    }
}

FileCopier::Result FileCopier::copyToTemp(
    const QString &source, const QString &targetDir, const ChunkHook &hook)
{
    Result result;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.error = in.errorString();
        return result;
    }

    // The name is only looked at when creating it fails: a leftover of an
    // earlier run under the same process id is stepped over, never replaced.
    QFile out;
    for (;;) {
        out.setFileName(nextTempName(targetDir, QStringLiteral(".tmp")));
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (!FsUtil::existsNoFollow(out.fileName())) {
            result.error = out.errorString();
            return result;
        }
    }

    const auto discard = [&](Status status, const QString &error) {
        out.close();
        out.remove();
        result.status = status;
        result.error = error;
        return result;
    };

    std::vector<char> buffer;
    qint64 written = 0;
#ifdef Q_OS_LINUX
    // The kernel copies without a trip through our memory where both ends
    // allow it; otherwise (another file system, FUSE) plain reads and writes.
    bool inKernel = true;
#endif
    for (;;) {
        qint64 n = 0;
#ifdef Q_OS_LINUX
        if (inKernel) {
            n = ::copy_file_range(in.handle(), nullptr, out.handle(), nullptr, size_t(chunkSize), 0);
            if (n < 0 && written == 0
                && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                    || errno == EBADF)) {
                inKernel = false;
                continue;
            }
            if (n < 0)
                return discard(Failed, QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (!inKernel)
#endif
        {
            if (buffer.empty())
                buffer.resize(static_cast<size_t>(chunkSize));
            n = in.read(buffer.data(), chunkSize);
            if (n < 0)
                return discard(Failed, in.errorString());
            if (n > 0 && !writeAll(out, buffer.data(), n))
                return discard(Failed, out.errorString());
        }
        if (n == 0)
            break;
        written += n;
        if (hook && !hook(written))
            return discard(Cancelled, QString());
    }
    // A full card may only say so when the last blocks are flushed.
    out.close();
    if (out.error() != QFileDevice::NoError) {
        const QString error = out.errorString();
        out.remove();
        result.error = error;
        return result;
    }
    result.status = Done;
    result.tempPath = out.fileName();
    return result;
}
