/*
 * Writes a ZIP archive to a file, one member after another, and finishes it with the central
 * directory. create() opens the target, the add functions reduce their input to a MemberSource and
 * pass it through addMember and writeMember to one of two copy loops, and close() writes the
 * directory from the list of members kept in memory. The archive is not complete until close() has
 * run, which the destructor also does. The file position must stand at the end of the last
 * complete member between calls, because the next header or the directory is written right there.
 * A member that fails is cut off again, so the earlier ones stay usable.
 */
#include "zip/zip.h"

#include "core/logging.h"
#include "zip/zipentry.h"
#include "zip/zipformat.h"
#include "zip/zipnames.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <zlib.h>

using namespace ZipFormat;

namespace {

// Ends the deflater on every path out of a member.
struct Deflater
{
    // Value-initialized because deflateInit2 reads the allocator pointers; null ones select zlib's
    // default allocator.
    z_stream stream {};
    bool started = false;
    bool start(int level, int strategy)
    {
        // Negative window bits make zlib emit a raw deflate stream without its own header and
        // checksum, which is the form ZIP members hold; the CRC-32 goes into the ZIP headers
        // instead.
        started = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) == Z_OK;
        return started;
    }
    ~Deflater()
    {
        // deflateEnd may run only on a stream that deflateInit2 has set up.
        if (started)
            deflateEnd(&stream);
    }
};

// Files too small to gain from deflate are stored.
constexpr qint64 MinDeflateSize = 60;
// Largest value a 32-bit size or offset field can hold. No ZIP64 records are written here, so
// larger values make the member or the directory fail instead of being truncated.
constexpr quint32 MaxField32 = 0xffffffff;

// Picks the deflate level; 0 means the member is stored. The size test comes first, so a file of
// 59 bytes is stored even when the caller asked for level 9. The suffix matters only for AutoLevel
// and must already be lower case.
int levelForFile(const QString &suffix, qint64 size, int level)
{
    if (size < MinDeflateSize)
        return 0;
    if (level != Zip::AutoLevel)
        return level;
    static const QStringList alreadyCompressed = {QStringLiteral("png"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("ogm"),
        QStringLiteral("avi"), QStringLiteral("mov"), QStringLiteral("rm"), QStringLiteral("ra"),
        QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("bz2"), QStringLiteral("gz"),
        QStringLiteral("7z"), QStringLiteral("z"), QStringLiteral("jar")};
    static const QStringList binaries
        = {QStringLiteral("exe"), QStringLiteral("bin"), QStringLiteral("rpm"), QStringLiteral("deb")};
    if (alreadyCompressed.contains(suffix))
        return 0;
    if (binaries.contains(suffix))
        return 2;
    return 9;
}

// DOS time and date in local time. DOS dates cover 1980 to 2107 only, so a
// time outside that range (a file stamped 1970, say) is clamped rather than
// wrapped into a wrong year.
void setDosTime(ZipEntry &entry, const QDateTime &modified)
{
    // An invalid time stays invalid through this line and is caught by the test below, which turns
    // it into the first DOS date.
    QDateTime t = modified.isValid() ? modified.toLocalTime() : QDateTime();
    const QDateTime first(QDate(1980, 1, 1), QTime(0, 0));
    const QDateTime last(QDate(2107, 12, 31), QTime(23, 59, 58));
    if (!t.isValid() || t < first)
        t = first;
    else if (t > last)
        t = last;
    const QDate date = t.date();
    const QTime time = t.time();
    // Packs hours, minutes and two-second steps as 5, 6 and 5 bits. 13:45:30 gives 13 * 2048 + 45
    // * 32 + 15 = 28079; an odd second is rounded down.
    entry.modTime = quint16(time.hour() * 2048 + time.minute() * 32 + time.second() / 2);
    // Packs years since 1980, month and day as 7, 4 and 5 bits. 15 March 2024 gives 44 * 512 + 3 *
    // 32 + 15 = 22639. The clamping above keeps the year part within 0 to 127.
    entry.modDate = quint16((date.year() - 1980) * 512 + date.month() * 32 + date.day());
}

// What one member is made of: an open input (none for a directory member),
// its size, and what the member's method and time are chosen from.
struct MemberSource
{
    // Not owned; it has to stay open until addMember returns.
    QIODevice *input = nullptr;
    // Goes into the local header before the data is read, so the input must deliver exactly this
    // many bytes or the member is rejected.
    qint64 size = 0;
    QString suffix; // lower case, after the name's first dot
    QString path; // for diagnostics
    QDateTime modified;
};

// Takes a bare file name, since a dot in a directory part would be found first. "Photo.PNG" gives
// "png"; a name without a dot gives an empty string.
QString suffixOf(const QString &fileName)
{
    const int dot = fileName.indexOf(QLatin1Char('.'));
    return dot >= 0 ? fileName.mid(dot + 1).toLower() : QString();
}

} // namespace

// State of one archive being written. An open device means an archive is in progress, and entries
// mirrors the complete members in the file, which is all writeDirectory needs to describe them.
class ZipPrivate
{
public:
    // The two buffers are allocated once and reused for each member. That works because a member
    // is copied completely before the next one starts, also during the recursion of addTree.
    ZipPrivate()
        : inputBuffer(BufferSize, Qt::Uninitialized)
        , outputBuffer(BufferSize, Qt::Uninitialized)
    {
    }

    ZipResult addEntry(const QFileInfo &input, const QString &root, int level);
    ZipResult addMember(const QString &memberName, const MemberSource &source, int level);
    ZipResult writeMember(ZipEntry &entry, const MemberSource &source, const QByteArray &name, int level);
    ZipResult copyStored(
        QIODevice &input, const QString &path, qint64 expected, quint32 &crc, qint64 &written);
    ZipResult copyDeflated(QIODevice &input, const QString &path, qint64 expected, int level, bool png,
        quint32 &crc, qint64 &written);
    ZipResult addTree(const QString &dirPath, const QString &root, int level);
    ZipResult writeDirectory();
    bool writeAll(const char *data, qint64 length) { return device->write(data, length) == length; }

    QList<ZipEntry> entries; // one per member written, in writing order
    std::unique_ptr<QFile> device; // the archive, owned from create until close
    QString createError; // the system's reason the last create() failed
    QByteArray inputBuffer;
    QByteArray outputBuffer;
    QString comment; // written as the end record's comment
};

// Adds one file or one directory member. For a directory, root is already the full member name;
// for a file it is put before the file name as it is, so it needs its own trailing slash: "docs/"
// and "a.txt" give "docs/a.txt".
ZipResult ZipPrivate::addEntry(const QFileInfo &input, const QString &root, int level)
{
    const bool isDir = input.isDir();
    const QString name = isDir ? root : root + input.fileName();
    MemberSource source;
    source.path = input.absoluteFilePath();
    source.modified = input.lastModified();
    // Open the input first: its size is measured on the open file, and a
    // file that cannot be opened leaves nothing behind.
    QFile file(source.path);
    if (!isDir) {
        if (!file.open(QIODevice::ReadOnly)) {
            qCDebug(lcZip).noquote() << QStringLiteral("An error occurred while opening %1").arg(source.path);
            return ZipResult::CannotOpenFile;
        }
        source.input = &file;
        source.size = file.size();
        source.suffix = suffixOf(input.fileName());
    }
    return addMember(name, source, isDir ? 0 : level);
}

// Writes a member as a unit: either it is complete and recorded in entries, or the file is cut
// back to where it started and entries is unchanged.
ZipResult ZipPrivate::addMember(const QString &memberName, const MemberSource &source, int level)
{
    quint16 flags = 0;
    const QByteArray name = ZipNames::encode(memberName, flags);
    // The name length and the member count are 16-bit fields in the ZIP records. The test runs
    // before anything is written, so there is nothing to undo; 65535 members are accepted, the
    // next one is refused.
    if (name.size() > 0xffff || entries.size() >= 0xffff) {
        qCDebug(lcZip) << "Too many members or too long a name for a ZIP archive:" << name;
        return ZipResult::FileWriteError;
    }
    // Start of the local header, and the length the file returns to if the member fails.
    const qint64 headerOffset = device->pos();
    ZipEntry entry;
    entry.flags = flags;
    const ZipResult result = writeMember(entry, source, name, level);
    if (result != ZipResult::Ok) {
        // Cut the unfinished member off so the file never holds a local
        // header that lies about the bytes after it.
        if (!device->resize(headerOffset) || !device->seek(headerOffset))
            qCDebug(lcZip) << "Could not remove the unfinished member from" << device->fileName();
        return result;
    }
    // Recorded only after success, because writeDirectory lists whatever is in entries.
    entries.append(entry);
    return ZipResult::Ok;
}

// Writes the local header, then the data, then goes back to fill in the CRC and compressed size.
// Those two are known only once the data has been copied, so the device must be seekable. It
// leaves partial output behind on failure and relies on addMember to remove it.
ZipResult ZipPrivate::writeMember(
    ZipEntry &entry, const MemberSource &source, const QByteArray &name, int level)
{
    const QString &path = source.path;
    const qint64 offset = device->pos();
    if (offset > qint64(MaxField32)) {
        qCDebug(lcZip) << "Archive too large for 32-bit offsets while adding" << path;
        return ZipResult::FileWriteError;
    }
    const qint64 size = source.size;
    if (source.input) {
        if (size > qint64(MaxField32)) {
            qCDebug(lcZip) << "File too large for a ZIP archive without ZIP64:" << path;
            return ZipResult::FileWriteError;
        }
        // The final level is settled before the header is built, since the method field and the
        // choice of copy loop both follow from it. A directory has no input and keeps the 0 passed
        // by addEntry.
        level = levelForFile(source.suffix, size, level);
    }

    entry.localHeaderOffset = quint32(offset);
    entry.method = level != 0 ? 8 : 0;
    setDosTime(entry, source.modified);
    entry.uncompressedSize = quint32(size);
    // writeDirectory encodes this again with toUtf8, so the central header repeats the name bytes
    // of the local header.
    entry.name = QString::fromUtf8(name);

    // Local header; CRC-32 and compressed size are patched in after the data.
    char h[LocalHeaderSize] = {};
    // Fields not set below stay zero, among them the extra field length at offset 28, so the data
    // follows directly after the name.
    put32(h, LocalHeaderSignature);
    put16(h + 4, 20); // version needed: 2.0
    put16(h + 6, entry.flags);
    put16(h + 8, entry.method);
    put16(h + 10, entry.modTime);
    put16(h + 12, entry.modDate);
    put32(h + 22, quint32(entry.uncompressedSize));
    put16(h + 26, quint16(name.size()));
    if (!writeAll(h, LocalHeaderSize) || !writeAll(name.constData(), name.size()))
        return ZipResult::FileWriteError;

    quint32 crc = 0;
    qint64 written = 0;
    if (source.input) {
        QIODevice &input = *source.input;
        const ZipResult r = level == 0
            ? copyStored(input, path, size, crc, written)
            : copyDeflated(input, path, size, level, source.suffix == QLatin1String("png"), crc, written);
        if (r != ZipResult::Ok)
            return r;
    }
    // Remembered because patching the header moves the position back.
    const qint64 end = device->pos();
    // Checked after copying because deflate can make data slightly larger than its input, so the
    // size test at the top is not enough. The end position matters too, as the next header starts
    // there.
    if (written > qint64(MaxField32) || end > qint64(MaxField32)) {
        qCDebug(lcZip) << "Archive too large for 32-bit sizes while adding" << path;
        return ZipResult::FileWriteError;
    }
    entry.crc = crc;
    entry.compressedSize = quint32(written);

    char patch[8];
    put32(patch, entry.crc);
    put32(patch + 4, quint32(entry.compressedSize));
    // Offset 14 holds the CRC and offset 18 the compressed size, so the eight patch bytes cover
    // both and stop before the uncompressed size at 22.
    if (!device->seek(offset + 14))
        return ZipResult::FileSeekError;
    if (!writeAll(patch, sizeof patch))
        return ZipResult::FileWriteError;
    // Back behind the data; without this the next local header or the directory would overwrite
    // this member.
    if (!device->seek(end))
        return ZipResult::FileSeekError;
    return ZipResult::Ok;
}

// Copies the input unchanged while computing its CRC. The byte count doubles as compressed size
// and must end up equal to expected. An empty input skips the loop and succeeds with a CRC of 0.
ZipResult ZipPrivate::copyStored(
    QIODevice &input, const QString &path, qint64 expected, quint32 &crc, qint64 &written)
{
    char *buffer = inputBuffer.data();
    uLong sum = crc32(0, nullptr, 0);
    qint64 got;
    while ((got = input.read(buffer, BufferSize)) > 0) {
        written += got;
        // Stops as soon as the input exceeds its measured size, so a file that keeps growing
        // cannot extend the loop; the comparison after the loop then reports it.
        if (written > expected)
            break;
        sum = crc32(sum, reinterpret_cast<const Bytef *>(buffer), uInt(got));
        if (!writeAll(buffer, got)) {
            qCDebug(lcZip).noquote() << QStringLiteral("Error while writing %1").arg(path);
            return ZipResult::FileWriteError;
        }
    }
    if (got < 0) {
        qCDebug(lcZip).noquote() << QStringLiteral("Error while reading %1").arg(path);
        return ZipResult::FileReadError;
    }
    if (written != expected) {
        qCDebug(lcZip) << "File changed size while being added:" << path;
        return ZipResult::FileReadError;
    }
    crc = quint32(sum);
    return ZipResult::Ok;
}

// Compresses the input chunk by chunk. The CRC covers the uncompressed bytes, while written counts
// the compressed ones. The end is recognized by reaching expected, not by a read that returns
// nothing, so the last chunk can be given to zlib together with Z_FINISH.
ZipResult ZipPrivate::copyDeflated(QIODevice &input, const QString &path, qint64 expected, int level,
    bool png, quint32 &crc, qint64 &written)
{
    Deflater deflater;
    // Run-length matching suits PNG's filtered rows and is much faster.
    if (!deflater.start(level, png ? Z_RLE : Z_DEFAULT_STRATEGY)) {
        qCDebug(lcZip) << "Could not initialize zlib for compression";
        return ZipResult::ZlibFailed;
    }
    z_stream &zs = deflater.stream;
    char *in = inputBuffer.data();
    char *out = outputBuffer.data();
    uLong sum = crc32(0, nullptr, 0);
    qint64 total = 0;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const qint64 got = input.read(in, BufferSize);
        if (got < 0) {
            qCDebug(lcZip).noquote() << QStringLiteral("Error while reading %1").arg(path);
            return ZipResult::FileReadError;
        }
        total += got;
        // An empty read before expected is reached means the file shrank; a total above it means
        // the file grew.
        if ((got == 0 && total < expected) || total > expected) {
            qCDebug(lcZip) << "File changed size while being added:" << path;
            return ZipResult::FileReadError;
        }
        sum = crc32(sum, reinterpret_cast<const Bytef *>(in), uInt(got));
        flush = total == expected ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef *>(in);
        zs.avail_in = uInt(got);
        // A completely filled output buffer means zlib may hold more, so deflate is called again
        // until it leaves space. Only then is the input chunk used up, or after Z_FINISH the
        // stream complete, and the input buffer free for the next read.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(out);
            zs.avail_out = BufferSize;
            deflate(&zs, flush);
            const qint64 produced = BufferSize - zs.avail_out;
            if (!writeAll(out, produced)) {
                qCDebug(lcZip).noquote() << QStringLiteral("Error while writing %1").arg(path);
                return ZipResult::FileWriteError;
            }
            written += produced;
        } while (zs.avail_out == 0);
    }
    // Bytes beyond the measured size mean the file grew while it was read.
    char probe;
    // An error result is rejected as well, since anything other than 0 fails this test.
    if (input.read(&probe, 1) != 0) {
        qCDebug(lcZip) << "File changed size while being added:" << path;
        return ZipResult::FileReadError;
    }
    crc = quint32(sum);
    return ZipResult::Ok;
}

// Adds a directory recursively below root, with its own name as the last part of the prefix:
// "/data/img" under "docs" gives members starting with "docs/img/". It stops at the first failure,
// and members added before that stay in the archive.
ZipResult ZipPrivate::addTree(const QString &dirPath, const QString &root, int level)
{
    QString extended = root.trimmed();
    // Trailing separators are removed and a single slash added back, so "docs", "docs/" and
    // "docs\" lead to the same prefix. An empty root gets no slash, which keeps member names
    // relative.
    while (extended.endsWith(QLatin1Char('/')) || extended.endsWith(QLatin1Char('\\')))
        extended.chop(1);
    if (!extended.isEmpty())
        extended += QLatin1Char('/');
    const QDir dir(dirPath);
    extended += dir.dirName() + QLatin1Char('/');

    // Symbolic links are left out: following them could loop or leave the tree.
    const QFileInfoList children
        = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
            QDir::Name | QDir::IgnoreCase);
    // Counts files only. A directory holding just subdirectories therefore gets a member of its
    // own, written after those of its children.
    bool addedFile = false;
    for (const QFileInfo &child : children) {
        ZipResult result;
        if (child.isDir()) {
            result = addTree(child.absoluteFilePath(), extended, level);
        } else {
            result = addEntry(child, extended, level);
            addedFile = true;
        }
        if (result != ZipResult::Ok)
            return result;
    }
    // A directory without files of its own still needs a member to exist after extraction.
    if (!addedFile)
        return addEntry(QFileInfo(dirPath), extended, 0);
    return ZipResult::Ok;
}

// Builds the central directory and end record in memory and writes them in one go at the current
// position, which must be the end of the last member. Also valid with no members: the result is an
// end record alone, with counts and size of zero.
ZipResult ZipPrivate::writeDirectory()
{
    const qint64 dirOffset = device->pos();
    QByteArray dir;
    for (const ZipEntry &entry : std::as_const(entries)) {
        // The bytes of the local header; entry.flags already says UTF-8.
        const QByteArray name = entry.name.toUtf8();
        char h[CentralHeaderSize] = {};
        put32(h, CentralHeaderSignature);
        put16(h + 4, 0); // version made by
        put16(h + 6, 20); // version needed: 2.0
        put16(h + 8, entry.flags);
        put16(h + 10, entry.method);
        put16(h + 12, entry.modTime);
        put16(h + 14, entry.modDate);
        put32(h + 16, entry.crc);
        put32(h + 20, quint32(entry.compressedSize));
        put32(h + 24, quint32(entry.uncompressedSize));
        put16(h + 28, quint16(name.size()));
        // Lets a reader find the local header; it counts from the start of the file.
        put32(h + 42, quint32(entry.localHeaderOffset));
        dir.append(h, CentralHeaderSize).append(name);
    }
    // The end record stores both the start and the size of the directory in 32 bits, so the sum is
    // tested before either is narrowed.
    if (dirOffset + dir.size() > qint64(MaxField32)) {
        qCDebug(lcZip) << "Archive too large for 32-bit offsets:" << device->fileName();
        return ZipResult::FileWriteError;
    }
    // The length field is 16 bits wide, so the comment is limited before its size is stored.
    const QByteArray commentBytes = comment.toLatin1().left(MaxCommentSize);
    char end[EndRecordSize] = {};
    put32(end, EndRecordSignature);
    // Members on this disk and members in total, equal for an archive in one piece. addMember
    // keeps the count within 16 bits.
    put16(end + 8, quint16(entries.size()));
    put16(end + 10, quint16(entries.size()));
    put32(end + 12, quint32(dir.size()));
    put32(end + 16, quint32(dirOffset));
    put16(end + 20, quint16(commentBytes.size()));
    dir.append(end, EndRecordSize).append(commentBytes);
    // Flushing makes errors from buffered data show up here, while they can still be returned.
    if (!writeAll(dir.constData(), dir.size()) || !device->flush())
        return ZipResult::FileWriteError;
    return ZipResult::Ok;
}

Zip::Zip()
    : d(std::make_unique<ZipPrivate>())
{
}

Zip::~Zip()
{
    close();
}

// Starts a new archive and truncates an existing file at path. An archive still open is finished
// first, but its result is not returned; call close() beforehand to see it. After a failure no
// archive is open, and the add functions return NoArchive.
ZipResult Zip::create(const QString &path)
{
    close();
    d->createError.clear();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        d->createError = file->errorString();
        return ZipResult::CannotOpenFile;
    }
    d->device = std::move(file);
    d->entries.clear();
    return ZipResult::Ok;
}

ZipResult Zip::addStoredFile(const QString &path, const QString &root)
{
    if (!d->device)
        return ZipResult::NoArchive;
    const QFileInfo info(path);
    if (!info.exists())
        return ZipResult::NoSuchFile;
    if (info.isDir())
        return ZipResult::CannotOpenFile; // a directory has no content to store
    return d->addEntry(info, root, 0);
}

// Adds a member from memory under exactly the given name, timed at the moment of the call. The
// buffer lives on the stack, which suffices because addMember has finished with it on return.
ZipResult Zip::addData(const QString &name, const QByteArray &data, int level)
{
    if (!d->device)
        return ZipResult::NoArchive;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    MemberSource source;
    source.input = &buffer;
    source.size = data.size();
    // Uses just the part after the last slash: "v1.2/logo.png" gives "png", not "2/logo.png".
    source.suffix = suffixOf(name.section(QLatin1Char('/'), -1));
    source.path = name;
    source.modified = QDateTime::currentDateTime();
    return d->addMember(name, source, level);
}

ZipResult Zip::addTree(const QString &dirPath, int level)
{
    if (!d->device)
        return ZipResult::NoArchive;
    const QFileInfo info(dirPath);
    if (!info.isDir())
        return ZipResult::NoSuchFile;
    // Making the path absolute and clean resolves "." and "..", so that the prefix is built from a
    // real directory name.
    return d->addTree(QDir::cleanPath(info.absoluteFilePath()), QString(), level);
}

// Writes the directory and releases the file. The state is reset even if writing fails, so a
// second call has nothing to do and returns Ok; the first result is the one to check.
ZipResult Zip::close()
{
    if (!d->device)
        return ZipResult::Ok;
    // Must come before the resets below, as it reads the comment, the entries and the open device.
    const ZipResult result = d->writeDirectory();
    d->comment.clear();
    d->entries.clear();
    d->device->close();
    d->device.reset();
    return result;
}

QString Zip::createErrorString() const
{
    return d->createError;
}

bool Zip::isOpen() const
{
    return d->device != nullptr;
}

// Has no default label, so compilers can warn when a new ZipResult value lacks a text; a value
// outside the list ends at the last return.
QString Zip::errorText(ZipResult result)
{
    switch (result) {
    case ZipResult::Ok:
        return tr("ZIP operation completed successfully.");
    case ZipResult::ZlibNotLoaded:
        return tr("Failed to initialize or load zlib library.");
    case ZipResult::ZlibFailed:
        return tr("zlib library error.");
    case ZipResult::CannotOpenFile:
        return tr("Unable to create or open file.");
    case ZipResult::NoArchive:
        return tr("No archive has been created yet.");
    case ZipResult::NoSuchFile:
        return tr("File or directory does not exist.");
    case ZipResult::FileReadError:
        return tr("File read error.");
    case ZipResult::FileWriteError:
        return tr("File write error.");
    case ZipResult::FileSeekError:
        return tr("File seek error.");
    }
    return tr("Unknown error.");
}
