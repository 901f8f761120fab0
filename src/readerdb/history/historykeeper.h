#pragma once
// The copy kept before each write of a reader database: the one call the
// save makes. A history that cannot be written never stops the save.

#include <QString>

#include <functional>

class Media;
class UserPrompt;

namespace HistoryKeeper {

// "media.xml", "cache.xml" or "books.db": the kind of database `media` holds.
QString kindOf(const Media &media);
// The storage root of `media`'s database.
QString storageRootOf(const Media &media);

// Keeps the database file `media` was loaded from, with its cacheExt.xml,
// in the history; says in the update's log what was kept or why nothing
// was (a failure, without a log, in a warning box).
void keepBeforeWrite(const Media &media, UserPrompt &prompt, const QString &reason);

// Runs the work the update left for after the write (the reader's state
// of a PRS-T brought back), then reads the file again; a failure is shown
// in a box and gives false.
bool runAfterWrite(Media &media, UserPrompt &prompt, const std::function<bool(QString &error)> &work);

} // namespace HistoryKeeper
