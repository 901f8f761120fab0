/*
 * Reads a directory in one pass and turns raw file name bytes into text that can be shown. On
 * Unix, readDirectory walks the entries with readdir, takes ASCII names as they are and sends the
 * others through displayFileName, which relies on utf8SequenceLength to tell valid runs from stray
 * bytes. An entry's type comes from the listing where it is given, otherwise from stat and lstat.
 * On other systems Qt's directory iterator supplies names and types. A directory that cannot be
 * opened yields a status and a reason, with no entries.
 */
#include "platform/dirlist.h"

#include <QtGlobal>

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0.
int utf8SequenceLength(const QByteArray &s, int i)
{
    const auto byte = [&s](int k) { return static_cast<unsigned char>(s.at(k)); };
    const unsigned char lead = byte(i);
    int length = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (lead < 0x80)
        return 1;
    // The lead byte gives the length and the top bits of the code point. For C3 A9, C3 means two
    // bytes and leaves 3; the loop below adds 29 hex, giving E9, which is é.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        code = lead & 0x07;
    } else {
        // A continuation byte (80 to BF) or F8 and above cannot start a sequence.
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a name cut off inside
    // a sequence.
    if (i + length > s.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past Unicode are not UTF-8.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

namespace Platform {

// Copies valid runs whole and escapes the bytes between them: the bytes 61 FF 62 become a\xFFb,
// with `valid` set to false. `valid` may be null.
QString displayFileName(const QByteArray &name, bool *valid)
{
    QString out;
    bool allValid = true;
    int start = 0; // first byte of the valid run not yet decoded
    int i = 0;
    while (i < name.size()) {
        const int n = utf8SequenceLength(name, i);
        if (n > 0) {
            i += n;
            continue;
        }
        allValid = false;
        out += QString::fromUtf8(name.constData() + start, i - start);
        const QString hex = QString::number(static_cast<unsigned char>(name.at(i)), 16).toUpper();
        out += QLatin1String("\\x") + hex.rightJustified(2, QLatin1Char('0'));
        // Only one byte is given up, so the next one gets its own chance: E2 41 becomes \xE2A, not
        // two escapes.
        start = ++i;
    }
    out += QString::fromUtf8(name.constData() + start, name.size() - start);
    if (valid)
        *valid = allValid;
    return out;
}

} // namespace Platform

#if defined(Q_OS_UNIX)

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace Platform {

namespace {

bool isAscii(const char *s)
{
    for (; *s; ++s) {
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    }
    return true;
}

void fail(DirListing &out, int error)
{
    out.status = error == ENOENT ? DirListing::Missing : DirListing::Failed;
    out.error = QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

DirListing readDirectory(const QString &dir)
{
    DirListing out;
    // The encoded bytes are kept because the stat calls below join them with the raw entry name;
    // an escaped display name would not find the file.
    const QByteArray path = QFile::encodeName(dir);
    DIR *d = ::opendir(path.constData());
    if (!d) {
        fail(out, errno);
        return out;
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and only an error sets errno, so
        // an old value must not linger.
        errno = 0;
        const dirent *e = ::readdir(d);
        if (!e) {
            // The end, or a read error half-way: a partial listing would
            // look like books that vanished.
            if (errno != 0) {
                const int error = errno;
                fail(out, error);
                // fail() would turn ENOENT into Missing, but this directory was opened, so the
                // listing is Failed whatever the error.
                out.status = DirListing::Failed;
                out.entries.clear();
            }
            break;
        }
        DirEntry entry;
        if (isAscii(e->d_name)) {
            entry.name = QString::fromLatin1(e->d_name);
        } else {
            const QByteArray raw(e->d_name);
            entry.name = displayFileName(raw, &entry.validName);
        }
        // stat follows links: a link to a directory counts as a directory, and a dangling link
        // does not.
        const auto statEntry = [&] {
            struct stat st;
            const QByteArray full = path + '/' + QByteArray(e->d_name);
            entry.isDir = ::stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        };
#if defined(_DIRENT_HAVE_D_TYPE) || defined(DT_DIR)
        if (e->d_type == DT_DIR) {
            entry.isDir = true;
        } else if (e->d_type == DT_LNK) {
            entry.isLink = true; // a link is whatever it points to
            statEntry();
        } else if (e->d_type == DT_UNKNOWN) {
            // Some file systems do not fill in the type.
            struct stat st;
            const QByteArray full = path + '/' + QByteArray(e->d_name);
            entry.isLink = ::lstat(full.constData(), &st) == 0 && S_ISLNK(st.st_mode);
            statEntry();
        }
#else
        struct stat st;
        const QByteArray full = path + '/' + QByteArray(e->d_name);
        entry.isLink = ::lstat(full.constData(), &st) == 0 && S_ISLNK(st.st_mode);
        statEntry();
#endif
        out.entries.append(entry);
    }
    ::closedir(d);
    return out;
}

} // namespace Platform

#else

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace Platform {

DirListing readDirectory(const QString &dir)
{
    DirListing out;
    const QFileInfo info(dir);
    if (!info.exists()) {
        out.status = DirListing::Missing;
        out.error = QStringLiteral("No such file or directory");
        return out;
    }
    if (!info.isDir() || !info.isReadable()) {
        out.status = DirListing::Failed;
        out.error = info.isDir() ? QStringLiteral("Permission denied") : QStringLiteral("Not a directory");
        return out;
    }
    // Without NoDotAndDotDot in the filter, "." and ".." are listed too, as on Unix.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        DirEntry entry;
        entry.name = it.fileName();
        entry.isDir = it.fileInfo().isDir();
        entry.isLink = it.fileInfo().isSymLink();
        out.entries.append(entry);
    }
    return out;
}

} // namespace Platform

#endif
