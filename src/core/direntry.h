#pragma once
// One entry of a directory listing, as the platform listing gives it and the
// order-file placement arranges it.

#include <QString>

struct DirEntry
{
    // The name as Qt decodes it. When the bytes on disk are not valid UTF-8
    // it holds them with each bad byte written as \xNN, for messages only:
    // no file can be opened by it.
    QString name;
    bool isDir = false; // a symbolic link counts as what it points to
    bool isLink = false; // the entry itself is a symbolic link
    bool validName = true; // the name on disk is valid UTF-8
};

// "." or "..": never an entry to copy, delete or mark.
inline bool isDotEntry(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}
