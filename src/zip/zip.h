#pragma once
// Writer of new ZIP archives into a file: single stored files, directory
// trees deflated at a chosen level, then the central directory at close.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <memory>

class ZipPrivate;

enum class ZipResult {
    Ok = 0,
    ZlibNotLoaded = 1,
    ZlibFailed = 2,
    CannotOpenFile = 4,
    NoArchive = 5,
    NoSuchFile = 6,
    FileReadError = 7,
    FileWriteError = 8,
    FileSeekError = 9,
};

class Zip
{
    Q_DECLARE_TR_FUNCTIONS(Zip)

public:
    // Level 12 for addTree: stored, fast or best deflate chosen by each file's suffix.
    static constexpr int AutoLevel = 12;

    Zip();
    ~Zip(); // closes the archive like close()
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    // Creates (or truncates) the archive file. An archive still open is closed first.
    ZipResult create(const QString &path);
    // Adds one file, stored, named root + its file name.
    ZipResult addStoredFile(const QString &path, const QString &root = QString());
    // Adds one member named `name` (Latin-1) holding `data`; level as for addTree.
    ZipResult addData(const QString &name, const QByteArray &data, int level);
    // Adds a directory tree under its own name; level 0 stores, 1-9 deflate,
    // AutoLevel picks per file. A directory without files of its own gets a member "name/".
    ZipResult addTree(const QString &dirPath, int level);
    // Writes the central directory and the end record and closes the file.
    ZipResult close();
    bool isOpen() const;
    // Why the last create() failed, in the system's words (empty after a success).
    QString createErrorString() const;

    static QString errorText(ZipResult result);

private:
    std::unique_ptr<ZipPrivate> d;
};
