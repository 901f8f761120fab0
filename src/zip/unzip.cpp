#include "zip/unzip.h"

#include "core/logging.h"
#include "zip/pkwarekeys.h"
#include "zip/zipformat.h"
#include "zip/zipnames.h"

#include <QFile>
#include <QHash>
#include <QVector>

#include <zlib.h>

using namespace ZipFormat;

namespace {

// A hostile directory may list millions of such members.
constexpr int maxUnsupportedKept = 100;

// Ends the inflater on every path out of an extraction.
struct Inflater
{
    z_stream stream {};
    bool started = false;
    bool start()
    {
        started = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
        return started;
    }
    ~Inflater()
    {
        if (started)
            inflateEnd(&stream);
    }
};

// Fills the 32-bit fields that hold the 0xffffffff placeholder from the
// ZIP64 extra field (tag 1), which lists the 64-bit values of only those
// fields, in this order. False when a placeholder has no value there.
bool readZip64Extra(QByteArrayView extra, quint64 *const fields[], int count, bool *found = nullptr)
{
    for (qsizetype p = 0; p + 4 <= extra.size();) {
        const quint16 tag = get16(extra.data() + p);
        const quint16 length = get16(extra.data() + p + 2);
        p += 4;
        if (p + length > extra.size())
            return false;
        if (tag == Zip64ExtraTag) {
            if (found)
                *found = true;
            qsizetype at = p;
            for (int i = 0; i < count; ++i) {
                if (*fields[i] != 0xffffffff)
                    continue;
                if (at + 8 > p + length)
                    return false;
                *fields[i] = get64(extra.data() + at);
                at += 8;
            }
            return true;
        }
        p += length;
    }
    for (int i = 0; i < count; ++i) {
        if (*fields[i] == 0xffffffff)
            return false;
    }
    return true;
}

} // namespace

class UnZipPrivate
{
public:
    UnZipPrivate()
        : readBuffer(BufferSize, Qt::Uninitialized)
        , secondBuffer(BufferSize, Qt::Uninitialized)
    {
    }

    UnZipResult openArchive();
    UnZipResult locateEndRecord();
    bool readZip64EndRecord(qint64 endRecordAt);
    UnZipResult readCentralRecord();
    UnZipResult checkLocalHeader(int index);
    UnZipResult extract(ZipEntry &entry, QIODevice *output);
    UnZipResult copyData(const ZipEntry &entry, qint64 size, PkwareKeys *keys, QIODevice *output);
    void closeArchive();

    bool seekTo(qint64 pos) const;
    bool readFully(char *into, qint64 length) const { return device->read(into, length) == length; }

    QString password;
    QList<ZipEntry> entries;
    // Members left out for a compression method this reader lacks, with
    // their names and methods only: a caller can say why a book is missing.
    QList<ZipEntry> unsupported;
    // Result of each entry's local header check, kept so a failed check is
    // reported again instead of extracting from an unchecked offset.
    QVector<UnZipResult> headerResults;
    // Each entry's name as the central directory stores it, for comparing
    // with its local header byte for byte.
    QVector<QByteArray> storedNames;
    QHash<QString, int> firstIndexOfName;
    std::unique_ptr<QIODevice> device; // owned from open until close
    QByteArray readBuffer; // raw reads: record bodies, member data
    QByteArray secondBuffer; // names, comments, descriptors, inflated output
    quint64 centralDirOffset = 0;
    quint64 entryCount = 0;
    // Taken once when the archive is opened: asking a file for its size
    // costs a system call, and seekTo runs for every member.
    qint64 deviceSize = 0;
};

bool UnZipPrivate::seekTo(qint64 pos) const
{
    // Refuse positions past the end ourselves: a file would allow them and
    // only fail at the next read, a buffer would complain on the console.
    return pos >= 0 && pos <= deviceSize && device->seek(pos);
}

void UnZipPrivate::closeArchive()
{
    entries.clear();
    unsupported.clear();
    headerResults.clear();
    storedNames.clear();
    firstIndexOfName.clear();
    device.reset();
    centralDirOffset = 0;
    entryCount = 0;
}

UnZipResult UnZipPrivate::openArchive()
{
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) {
        qCDebug(lcZip) << "Unable to open device for reading";
        device.reset();
        return UnZipResult::CannotOpen;
    }

    UnZipResult result = locateEndRecord();
    if (result != UnZipResult::Ok) {
        closeArchive();
        return result;
    }
    if (entryCount == 0)
        return UnZipResult::Ok;

    char *sig = readBuffer.data();
    for (;;) {
        if (device->read(sig, 4) != 4) {
            if (!entries.isEmpty()) {
                qCDebug(lcZip) << "Corrupted zip archive. Some files might be extracted.";
                return UnZipResult::PartlyDamaged;
            }
            qCDebug(lcZip) << "Corrupted or invalid zip archive";
            closeArchive();
            return UnZipResult::Damaged;
        }
        // The directory ends at the first record of another kind, normally the end record.
        if (get32(sig) != CentralHeaderSignature)
            return UnZipResult::Ok;
        result = readCentralRecord();
        if (result != UnZipResult::Ok) {
            closeArchive();
            return result;
        }
    }
}

UnZipResult UnZipPrivate::locateEndRecord()
{
    deviceSize = device->size();
    const qint64 size = deviceSize;
    if (size < EndRecordSize)
        return UnZipResult::NotAnArchive;

    // The end record and its comment fill at most the last 22 + 65,535
    // bytes, which fit the second buffer: one read, one backward scan.
    const qint64 tailSize = qMin<qint64>(size, EndRecordSize + MaxCommentSize);
    if (!seekTo(size - tailSize))
        return UnZipResult::SeekError;
    char *tail = secondBuffer.data();
    if (!readFully(tail, tailSize))
        return UnZipResult::ReadError;

    // Prefer the last record whose comment ends exactly at the end of the
    // file and whose directory lies before it: record-like bytes inside a
    // comment rarely pass both.
    const qint64 tailStart = size - tailSize;
    qint64 exact = -1;
    qint64 loose = -1;
    for (qint64 p = tailSize - EndRecordSize; p >= 0 && exact < 0; --p) {
        // 0xffffffff is the ZIP64 placeholder: the offset is in the ZIP64 end record.
        const quint32 offset = get32(tail + p + 16);
        if (get32(tail + p) != EndRecordSignature || (offset != 0xffffffff && offset > tailStart + p))
            continue;
        if (loose < 0)
            loose = p;
        if (p + EndRecordSize + get16(tail + p + 20) == tailSize)
            exact = p;
    }
    const qint64 at = exact >= 0 ? exact : loose;
    if (at < 0)
        return UnZipResult::NotAnArchive;
    const char *record = tail + at;
    // Record layout: signature 0, entry count 10, directory size 12, offset 16, comment length 20.
    if (at + EndRecordSize + get16(record + 20) > tailSize)
        return UnZipResult::ReadError; // the comment is cut short
    entryCount = get16(record + 10);
    centralDirOffset = get32(record + 16);
    // A ZIP64 archive puts a locator right before the end record; its own
    // end record has the real count and offset. Without the locator the
    // 32-bit values stand, placeholders or not.
    if (!readZip64EndRecord(tailStart + at))
        return UnZipResult::NotAnArchive;
    // Info-ZIP writing ZIP64 to a pipe leaves the placeholder without a
    // ZIP64 end record: the directory then ends where the end record starts.
    if (centralDirOffset == 0xffffffff && quint64(tailStart + at) >= get32(record + 12))
        centralDirOffset = quint64(tailStart + at) - get32(record + 12);
    if (centralDirOffset > quint64(size) || !seekTo(qint64(centralDirOffset)))
        return UnZipResult::SeekError;
    return UnZipResult::Ok;
}

bool UnZipPrivate::readZip64EndRecord(qint64 endRecordAt)
{
    const qint64 locatorAt = endRecordAt - Zip64LocatorSize;
    char *b = readBuffer.data();
    if (locatorAt < 0 || !seekTo(locatorAt) || !readFully(b, Zip64LocatorSize)
        || get32(b) != Zip64LocatorSignature)
        return true;
    // Locator: signature, disk 4, end record offset 8, disk count 4.
    const quint64 recordAt = get64(b + 8);
    if (recordAt > quint64(locatorAt) || quint64(locatorAt) - recordAt < quint64(Zip64EndRecordSize)
        || !seekTo(qint64(recordAt)) || !readFully(b, Zip64EndRecordSize) || get32(b) != Zip64EndRecordSignature) {
        qCDebug(lcZip) << "ZIP64 locator without its end record";
        return false;
    }
    // Record: signature, size 8, versions 2 + 2, disks 4 + 4, entries on
    // this disk 8, entries 8, directory size 8, directory offset 8.
    entryCount = get64(b + 32);
    centralDirOffset = get64(b + 48);
    return true;
}

UnZipResult UnZipPrivate::readCentralRecord()
{
    // The 42 bytes after the signature; field offsets below are from the
    // record start minus the 4 signature bytes.
    char *h = readBuffer.data();
    if (!readFully(h, CentralHeaderSize - 4))
        return UnZipResult::ReadError;
    const quint8 versionNeeded = quint8(h[6 - 4]);
    const quint16 flags = get16(h + 8 - 4);
    const quint16 method = get16(h + 10 - 4);
    quint16 nameLength = get16(h + 28 - 4);
    const quint16 extraLength = get16(h + 30 - 4);
    const quint16 commentLength = get16(h + 32 - 4);
    quint64 compressedSize = get32(h + 20 - 4);
    quint64 uncompressedSize = get32(h + 24 - 4);
    quint64 localOffset = get32(h + 42 - 4);

    // Decide by what the member needs, not by what wrote it: deflate and
    // traditional encryption need 2.0, ZIP64 4.5; strong encryption (flag
    // bit 6) and newer methods are beyond this reader.
    const char *skipReason = nullptr;
    if (method != 0 && method != 8)
        skipReason = "Unsupported compression method. Skipping file.";
    else if (versionNeeded > 45 || (flags & 0x0040))
        skipReason = "Unsupported PKZip version. Skipping file.";
    else if (nameLength == 0)
        skipReason = "Skipping file with no name.";
    if (skipReason) {
        qCDebug(lcZip) << skipReason;
        if (method != 0 && method != 8 && nameLength > 0 && unsupported.size() < maxUnsupportedKept) {
            if (!readFully(secondBuffer.data(), nameLength))
                return UnZipResult::ReadError;
            ZipEntry entry;
            entry.flags = flags;
            entry.method = method;
            entry.name = ZipNames::decode(QByteArrayView(secondBuffer.constData(), nameLength), flags);
            unsupported.append(entry);
            nameLength = 0;
        }
        return seekTo(device->pos() + nameLength + extraLength + commentLength) ? UnZipResult::Ok
                                                                                : UnZipResult::SeekError;
    }

    // Name and extra field side by side in the second buffer: the extra
    // field may carry the name in UTF-8.
    char *text = secondBuffer.data();
    char *extra = text + 0x10000;
    if (!readFully(text, nameLength))
        return UnZipResult::ReadError;
    // An extra field past the end is a failed skip, as it always was.
    if (device->pos() + extraLength > deviceSize)
        return UnZipResult::SeekError;
    if (extraLength > 0 && !readFully(extra, extraLength))
        return UnZipResult::ReadError;
    quint64 *const zip64Fields[] = {&uncompressedSize, &compressedSize, &localOffset};
    if (!readZip64Extra(QByteArrayView(extra, extraLength), zip64Fields, 3)) {
        qCDebug(lcZip) << "ZIP64 placeholder without its value. Skipping file.";
        return commentLength == 0 || seekTo(device->pos() + commentLength) ? UnZipResult::Ok
                                                                           : UnZipResult::SeekError;
    }

    ZipEntry entry;
    entry.flags = flags;
    entry.method = method;
    entry.modTime = get16(h + 12 - 4);
    entry.modDate = get16(h + 14 - 4);
    entry.crc = get32(h + 16 - 4);
    entry.compressedSize = compressedSize;
    entry.uncompressedSize = uncompressedSize;
    entry.localHeaderOffset = localOffset;
    const QByteArray storedName(text, nameLength);
    entry.name = ZipNames::decode(storedName, flags, QByteArrayView(extra, extraLength));
    if (commentLength > 0) {
        if (!readFully(text, commentLength))
            return UnZipResult::ReadError;
        entry.comment = ZipNames::decode(QByteArrayView(text, commentLength), flags);
    }

    if (!firstIndexOfName.contains(entry.name))
        firstIndexOfName.insert(entry.name, entries.size());
    entries.append(entry);
    storedNames.append(storedName);
    headerResults.append(UnZipResult::Ok);
    return UnZipResult::Ok;
}

UnZipResult UnZipPrivate::checkLocalHeader(int index)
{
    ZipEntry &entry = entries[index];
    if (!seekTo(entry.localHeaderOffset))
        return UnZipResult::SeekError;
    char *h = readBuffer.data();
    if (!readFully(h, 4))
        return UnZipResult::ReadError;
    if (get32(h) != LocalHeaderSignature)
        return UnZipResult::NotAnArchive;
    // The 26 bytes after the signature; offsets are from the record start minus 4.
    if (!readFully(h, LocalHeaderSize - 4))
        return UnZipResult::ReadError;
    if (get16(h + 6 - 4) != entry.flags || get16(h + 8 - 4) != entry.method
        || get16(h + 10 - 4) != entry.modTime || get16(h + 12 - 4) != entry.modDate)
        return UnZipResult::HeaderMismatch;
    const quint32 localCrc = get32(h + 14 - 4);
    quint64 localCompressed = get32(h + 18 - 4);
    quint64 localUncompressed = get32(h + 22 - 4);
    const quint16 nameLength = get16(h + 26 - 4);
    const quint16 extraLength = get16(h + 28 - 4);
    if (nameLength == 0)
        return UnZipResult::HeaderMismatch;
    char *name = secondBuffer.data();
    char *extra = name + 0x10000;
    if (!readFully(name, nameLength))
        return UnZipResult::ReadError;
    if (QByteArrayView(name, nameLength) != storedNames.at(index)) {
        qCDebug(lcZip) << "Filename in local header mismatches.";
        return UnZipResult::HeaderMismatch;
    }
    if (device->pos() + extraLength > deviceSize)
        return UnZipResult::SeekError;
    if (extraLength > 0 && !readFully(extra, extraLength))
        return UnZipResult::ReadError;
    // A ZIP64 local header has both sizes in its extra field, placeholders
    // or not (some writers put them there for every member).
    quint64 *const zip64Fields[] = {&localUncompressed, &localCompressed};
    bool wide = false; // then a data descriptor has 8-byte sizes
    const bool zip64Sizes = readZip64Extra(QByteArrayView(extra, extraLength), zip64Fields, 2, &wide);
    if (!entry.hasDataDescriptor()
        && (!zip64Sizes || localCrc != entry.crc || localCompressed != entry.compressedSize
            || localUncompressed != entry.uncompressedSize))
        return UnZipResult::HeaderMismatch;
    const qint64 dataOffset = device->pos();
    entry.dataOffset = quint64(dataOffset);

    if (entry.hasDataDescriptor()) {
        // Optional signature, then CRC-32, compressed and uncompressed size.
        if (entry.compressedSize > quint64(deviceSize - dataOffset)
            || !seekTo(dataOffset + qint64(entry.compressedSize)))
            return UnZipResult::SeekError;
        const int sizesLength = wide ? 20 : 12;
        char *desc = secondBuffer.data();
        if (!readFully(desc, 4))
            return UnZipResult::ReadError;
        if (get32(desc) == DataDescriptorSignature) {
            if (!readFully(desc, sizesLength))
                return UnZipResult::ReadError;
        } else if (!readFully(desc + 4, sizesLength - 4)) {
            return UnZipResult::ReadError;
        }
        const quint64 compressed = wide ? get64(desc + 4) : get32(desc + 4);
        const quint64 uncompressed = wide ? get64(desc + 12) : get32(desc + 8);
        if (get32(desc) != entry.crc || compressed != entry.compressedSize || uncompressed != entry.uncompressedSize)
            return UnZipResult::HeaderMismatch;
    }
    return UnZipResult::Ok;
}

UnZipResult UnZipPrivate::extract(ZipEntry &entry, QIODevice *output)
{
    if (!seekTo(qint64(entry.dataOffset)))
        return UnZipResult::SeekError;

    // Sizes past the file are read as far as it goes, then found damaged.
    qint64 size = qint64(qMin<quint64>(entry.compressedSize, quint64(deviceSize)));
    std::unique_ptr<PkwareKeys> keys;
    if (entry.isEncrypted()) {
        keys = std::make_unique<PkwareKeys>(password.toLatin1());
        char *header = readBuffer.data();
        if (size < 12 || !readFully(header, 12)) {
            qCDebug(lcZip).noquote() << QStringLiteral("Unable to decrypt %1").arg(entry.name);
            return UnZipResult::Damaged;
        }
        keys->decrypt(header, 12);
        // The last header byte repeats the CRC's high byte, or the time's
        // when the CRC was not known yet (data descriptor).
        const quint8 check = entry.hasDataDescriptor() ? quint8(entry.modTime >> 8) : quint8(entry.crc >> 24);
        if (quint8(header[11]) != check) {
            qCDebug(lcZip).noquote() << QStringLiteral("Unable to decrypt %1").arg(entry.name);
            return UnZipResult::DecryptFailed;
        }
        size -= 12;
    }

    if (size == 0)
        return entry.crc == 0 && entry.uncompressedSize == 0 ? UnZipResult::Ok : UnZipResult::Damaged;
    return copyData(entry, size, keys.get(), output);
}

UnZipResult UnZipPrivate::copyData(const ZipEntry &entry, qint64 size, PkwareKeys *keys, QIODevice *output)
{
    char *in = readBuffer.data();
    char *out = secondBuffer.data();
    uLong crc = crc32(0, nullptr, 0);
    qint64 remaining = size;
    qint64 written = 0;

    Inflater inflater;
    const bool deflated = entry.method == 8;
    if (deflated && !inflater.start())
        return UnZipResult::DecompressError;
    bool streamEnded = !deflated;

    while (remaining > 0) {
        const qint64 got = device->read(in, qMin<qint64>(remaining, BufferSize));
        if (got < 0)
            return UnZipResult::ReadError;
        if (got == 0)
            break;
        remaining -= got;
        if (keys)
            keys->decrypt(in, got);

        if (!deflated) {
            crc = crc32(crc, reinterpret_cast<const Bytef *>(in), uInt(got));
            if (output->write(in, got) != got)
                return UnZipResult::WriteError;
            written += got;
            continue;
        }

        z_stream &zs = inflater.stream;
        zs.next_in = reinterpret_cast<Bytef *>(in);
        zs.avail_in = uInt(got);
        do {
            zs.next_out = reinterpret_cast<Bytef *>(out);
            zs.avail_out = BufferSize;
            const int ret = inflate(&zs, Z_NO_FLUSH);
            if (ret == Z_DATA_ERROR || ret == Z_NEED_DICT || ret == Z_MEM_ERROR)
                return UnZipResult::DecompressError;
            const qint64 produced = BufferSize - zs.avail_out;
            if (produced > 0) {
                if (output->write(out, produced) != produced)
                    return UnZipResult::WriteError;
                crc = crc32(crc, reinterpret_cast<const Bytef *>(out), uInt(produced));
                written += produced;
            }
            if (ret == Z_STREAM_END) {
                streamEnded = true;
                break;
            }
        } while (zs.avail_out == 0);
        if (streamEnded)
            break;
    }

    // A stream cut short or a size that disagrees is damage even if the CRC
    // happens to match.
    if (!streamEnded || crc != entry.crc || quint64(written) != entry.uncompressedSize)
        return UnZipResult::Damaged;
    return UnZipResult::Ok;
}

UnZip::UnZip()
    : d(std::make_unique<UnZipPrivate>())
{
}

UnZip::~UnZip()
{
    close();
}

UnZipResult UnZip::open(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->exists())
        return UnZipResult::NotFound;
    if (!file->open(QIODevice::ReadOnly))
        return UnZipResult::CannotOpen;
    return open(file.release());
}

UnZipResult UnZip::open(QIODevice *device)
{
    if (!device) {
        qCDebug(lcZip) << "Invalid device.";
        return UnZipResult::NoDevice;
    }
    close();
    d->device.reset(device);
    return d->openArchive();
}

void UnZip::close()
{
    if (d->device)
        d->closeArchive();
}

bool UnZip::isOpen() const
{
    return d->device != nullptr;
}

QStringList UnZip::entryNames() const
{
    QStringList names;
    names.reserve(d->entries.size());
    for (const ZipEntry &entry : d->entries)
        names.append(entry.name);
    return names;
}

QList<ZipEntry> UnZip::entries() const
{
    return d->entries;
}

QList<ZipEntry> UnZip::unsupportedEntries() const
{
    return d->unsupported;
}

UnZipResult UnZip::extractEntry(const QString &name, QIODevice *output)
{
    const auto found = d->firstIndexOfName.constFind(name);
    return extractEntry(found == d->firstIndexOfName.constEnd() ? -1 : *found, output);
}

UnZipResult UnZip::extractEntry(int index, QIODevice *output)
{
    if (!output)
        return UnZipResult::NoDevice;
    if (!d->device || index < 0 || index >= d->entries.size())
        return UnZipResult::NotFound;
    ZipEntry &entry = d->entries[index];
    if (!entry.headerChecked) {
        d->headerResults[index] = d->checkLocalHeader(index);
        entry.headerChecked = true;
    }
    if (d->headerResults[index] != UnZipResult::Ok)
        return d->headerResults[index];
    return d->extract(entry, output);
}

void UnZip::setPassword(const QString &password)
{
    d->password = password;
}
