#pragma once
// Reading a directory's entries quickly: names, whether each is a directory
// or a link, without asking the file system about every entry when the
// directory listing already tells. A failure is reported, never taken for an
// empty directory: the collection update drops the records of books it does
// not see.

#include "core/direntry.h"

#include <QList>
#include <QString>

struct DirListing
{
    enum Status {
        Ok,
        Missing, // the directory does not exist (any more)
        Failed, // it exists, or may, but could not be read to the end
    };
    QList<DirEntry> entries; // all of them, "." and ".." too, in no particular order
    Status status = Ok;
    QString error; // the system's reason when not Ok

    bool ok() const { return status == Ok; }
};

namespace Platform {

DirListing readDirectory(const QString &dir);

// `name` with every byte that is not part of valid UTF-8 written as \xNN;
// `valid` tells whether there was none.
QString displayFileName(const QByteArray &name, bool *valid);

} // namespace Platform
