#pragma once
// "Collect debug information" after a collection update: the program state,
// the settings, a listing of the storage, the update's log, the database
// before and after and the stage dumps, packed into a ZIP the user chooses.

#include "readerdb/debugtexts.h"

#include <QString>
#include <QStringList>

class Media;
class UserPrompt;

namespace DebugArchive {

// The archive offered the first time: debug_info.zip in the documents folder
// (the home folder when there is none; C:/TEMP on Windows).
QString defaultArchivePath();

// The folder the pieces are gathered in: beside the archive, named as the
// archive without its suffix.
QString workDirFor(const QString &archive);

// Names this program writes into the folder; a leftover folder holding only
// these may be removed.
QStringList workFileNames(const Media &media);

// Deletes the files in `dir`, stopping at the first that cannot be deleted,
// then the directory; true when it is gone.
bool removeTree(const QString &dir);

// The whole operation: asks for the archive, writes and packs the pieces,
// removes the folder. Every failure is shown in one box and ends the run;
// true after the success box.
bool collect(Media &media, const DebugContext &context, UserPrompt &prompt);

} // namespace DebugArchive
