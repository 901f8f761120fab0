#pragma once
// Paths as the collection update's log shows them: below the books root,
// which the log names once, so that a line is about the book, not about
// where the storage is mounted.

#include <QString>

// `path`, absolute or relative to `deviceRoot`, without the books root
// (`booksRoot`, relative to the device) in front; a path outside it, or the
// books root itself ("."), as it is otherwise.
QString logPath(const QString &path, const QString &deviceRoot, const QString &booksRoot);
