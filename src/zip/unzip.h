#pragma once
// Reader of ZIP archives held in a file or any QIODevice: lists member names
// in central-directory order and extracts one member by name into a device.

#include "zip/zipentry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class UnZipPrivate;

enum class UnZipResult {
    Ok,
    CannotOpen,
    PartlyDamaged, // the central directory is cut short; the members read so far are listed
    Damaged,
    NotFound,
    ReadError,
    WriteError,
    SeekError,
    NoDevice,
    NotAnArchive,
    HeaderMismatch,
    DecompressError,
    DecryptFailed,
};

class UnZip
{
public:
    UnZip();
    ~UnZip();
    UnZip(const UnZip &) = delete;
    UnZip &operator=(const UnZip &) = delete;

    // Opens the file read-only. NotFound when it does not exist.
    UnZipResult open(const QString &path);
    // Takes ownership of the device (deleted at close, also when opening
    // fails) and reads its central directory. A device that is not open yet
    // is opened read-only; it must be seekable.
    UnZipResult open(QIODevice *device);
    void close();
    bool isOpen() const;

    // Members that can be extracted, in central-directory order. Members this
    // reader cannot handle (other methods, ZIP64, strong encryption) are left out.
    QStringList entryNames() const;
    QList<ZipEntry> entries() const;
    // Members left out because their compression method is neither store
    // nor deflate: name and method only, the first 100 of them.
    QList<ZipEntry> unsupportedEntries() const;

    // Writes the uncompressed content of the first member named exactly
    // `name` to `output`, an open writable device owned by the caller. Data is
    // streamed in chunks; on failure what was written so far stays there.
    UnZipResult extractEntry(const QString &name, QIODevice *output);
    // The same for member `index` of entries(): an archive may hold two
    // members of one name.
    UnZipResult extractEntry(int index, QIODevice *output);

    // For members with traditional PKWARE encryption; empty by default.
    void setPassword(const QString &password);

private:
    std::unique_ptr<UnZipPrivate> d;
};
