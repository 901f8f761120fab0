#include "core/orderfile.h"

#include "core/replacefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// An order file of a real directory is a few kilobytes; past this much we stop reading.
constexpr qint64 kMaxOrderBytes = 64 * 1024 * 1024;
// No file system allows a longer name (255 UTF-16 units or bytes); a longer
// line cannot match an entry and is skipped without being kept in memory.
constexpr int kMaxLineBytes = 4096;
// More names than a FAT directory can hold: a crafted file of millions of
// short lines stops here instead of filling memory at every listing.
constexpr int kMaxNames = 100000;
constexpr qint64 kMaxNameBytes = 8 * 1024 * 1024;

// Turns the file's bytes into names line by line as they stream past, so
// blank and over-long lines are never kept.
class OrderReader
{
public:
    void feed(const char *data, qint64 size)
    {
        const char *const end = data + size;
        while (data < end) {
            const char *newline = static_cast<const char *>(std::memchr(data, '\n', size_t(end - data)));
            const char *stop = newline ? newline : end;
            if (!m_skipping) {
                if (m_line.size() + (stop - data) > kMaxLineBytes) {
                    m_skipping = true;
                    m_line.clear();
                } else {
                    m_line.append(data, stop - data);
                }
            }
            if (!newline)
                break;
            endLine();
            data = newline + 1;
        }
    }

    QStringList finish()
    {
        if (!m_line.isEmpty())
            endLine();
        return m_names;
    }

    bool full() const { return m_names.size() >= kMaxNames || m_nameBytes >= kMaxNameBytes; }

private:
    void endLine()
    {
        if (!m_skipping) {
            if (m_firstLine && m_line.startsWith("\xEF\xBB\xBF"))
                m_line.remove(0, 3);
            const QString name = QString::fromUtf8(m_line).trimmed();
            if (!name.isEmpty() && !OrderFile::isIndexFile(name) && !full()) {
                m_names.append(name);
                m_nameBytes += m_line.size();
            }
        }
        m_firstLine = false;
        m_skipping = false;
        m_line.clear();
    }

    QStringList m_names;
    QByteArray m_line; // the current line so far
    qint64 m_nameBytes = 0;
    bool m_skipping = false; // the current line is too long to be a name
    bool m_firstLine = true;
};

bool writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    return ReplacingFile::write(path, data, error);
}

QString linkIgnored(const QString &path)
{
    return QCoreApplication::translate("OrderFile", "%1 is a symbolic link; ignored").arg(path);
}

// Opens `path` for reading only when it is a regular file. A FIFO would
// block open() until a writer comes, a device would feed endless bytes, so
// the check is made on the opened descriptor, which never blocks, and not on
// the name, which could be swapped in between. A symbolic link is not
// followed: the first line of whatever file it points to would become a
// collection title in the reader's database.
bool openRegularFile(QFile &file, const QString &path, QString *ignored)
{
#if defined(Q_OS_UNIX)
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ELOOP && ignored)
            *ignored = linkIgnored(path);
        return false; // missing or unreadable: the same as an empty file
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (ignored)
            *ignored
                = QCoreApplication::translate("OrderFile", "%1 is not a regular file; ignored").arg(path);
        return false;
    }
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#else
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (ignored)
            *ignored = linkIgnored(path);
        return false;
    }
    if (!info.exists())
        return false;
    if (!info.isFile()) {
        if (ignored)
            *ignored
                = QCoreApplication::translate("OrderFile", "%1 is not a regular file; ignored").arg(path);
        return false;
    }
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

} // namespace

namespace OrderFile {

bool isIndexFile(const QString &name)
{
    return name == orderFileName() || name == nameFileName();
}

QStringList readOrder(const QString &dir, QString *ignored)
{
    QFile file;
    if (!openRegularFile(file, QDir(dir).filePath(orderFileName()), ignored))
        return {};
    OrderReader reader;
    char buffer[64 * 1024];
    qint64 total = 0;
    while (total < kMaxOrderBytes && !reader.full()) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        total += n;
        reader.feed(buffer, n);
    }
    return reader.finish();
}

QString collectionName(const QString &dir, QString *ignored)
{
    QFile file;
    if (openRegularFile(file, QDir(dir).filePath(nameFileName()), ignored) && file.size() > 0) {
        QString line = QString::fromUtf8(file.readLine(64 * 1024));
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        return line.trimmed();
    }
    return QFileInfo(QDir::cleanPath(dir)).fileName();
}

int naturalCompare(const QString &a, const QString &b)
{
    // Runs of digits compare by their value ("2" before "10"), everything
    // else letter by letter without regard to case. Not the locale's
    // collation: the order must not change with the language a user runs in.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Leading zeros say nothing of the value.
            qsizetype si = i, sj = j;
            while (si + 1 < ei && a.at(si) == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && b.at(sj) == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            const int digits = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (digits != 0)
                return digits;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded();
        const QChar cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

QList<DirEntry> arrange(QList<DirEntry> listing, const QStringList &order,
    const std::function<bool(const DirEntry &)> &showUnplaced, bool natural)
{
    if (natural) {
        std::sort(listing.begin(), listing.end(), [](const DirEntry &a, const DirEntry &b) {
            if (a.isDir != b.isDir)
                return a.isDir;
            // ".." is the way up, not a name: it stays on top.
            if ((a.name == QLatin1String("..")) != (b.name == QLatin1String("..")))
                return a.name == QLatin1String("..");
            const int c = naturalCompare(a.name, b.name);
            // Names equal but for case ("a", "A") keep one order every time.
            return c != 0 ? c < 0 : a.name < b.name;
        });
    } else {
        std::sort(listing.begin(), listing.end(), [](const DirEntry &a, const DirEntry &b) {
            if (a.isDir != b.isDir)
                return a.isDir;
            return a.name < b.name;
        });
    }

    QList<bool> placed(listing.size(), false);
    QList<int> ordered;
    if (!order.isEmpty()) {
        QHash<QString, int> byName; // names in one directory are unique
        byName.reserve(listing.size());
        for (int i = 0; i < listing.size(); ++i)
            byName.insert(listing.at(i).name, i);
        for (const QString &name : order) {
            const auto it = byName.constFind(name);
            if (it == byName.cend() || placed.at(*it) || isDotEntry(name) || !listing.at(*it).validName)
                continue;
            placed[*it] = true;
            ordered.append(*it);
        }
    }

    QList<DirEntry> out;
    out.reserve(listing.size());
    const auto addUnplaced = [&](bool dirs) {
        for (int i = 0; i < listing.size(); ++i) {
            const DirEntry &e = listing.at(i);
            if (!placed.at(i) && e.isDir == dirs && (!showUnplaced || showUnplaced(e)))
                out.append(e);
        }
    };
    addUnplaced(true);
    for (int i : std::as_const(ordered))
        out.append(listing.at(i));
    addUnplaced(false);
    return out;
}

bool writeOrder(const QString &dir, const QStringList &names, QString *error)
{
    QByteArray data;
    for (const QString &name : names) {
        data += name.toUtf8();
        data += '\n';
    }
    return writeAtomically(QDir(dir).filePath(orderFileName()), data, error);
}

bool writeName(const QString &dir, const QString &name, QString *error)
{
    return writeAtomically(QDir(dir).filePath(nameFileName()), name.toUtf8(), error);
}

bool renameEntry(const QString &dir, const QString &from, const QString &to, QString *error)
{
    const QStringList order = readOrder(dir);
    if (!order.contains(from))
        return true;
    QStringList renamed;
    renamed.reserve(order.size());
    for (const QString &name : order) {
        if (name == from)
            renamed.append(to);
        else if (name != to)
            renamed.append(name);
    }
    return writeOrder(dir, renamed, error);
}

} // namespace OrderFile
