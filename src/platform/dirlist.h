#pragma once
// Reading a directory's entries quickly: names and whether each is a
// directory, without asking the file system about every entry when the
// directory listing already tells.

#include <QList>
#include <QString>

struct DirEntry
{
    QString name;
    bool isDir = false; // a symbolic link counts as what it points to
};

namespace Platform {

// Every entry of `dir`, hidden ones and "." and ".." included, in no
// particular order. A directory that cannot be read gives an empty list and
// `ok` (when given) false.
QList<DirEntry> listDirectory(const QString &dir, bool *ok = nullptr);

} // namespace Platform
