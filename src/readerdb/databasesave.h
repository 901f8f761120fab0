#pragma once
// Writing a reader database back after a collection update, whatever its
// kind: media.xml / cache.xml through saveXml, a PRS-T books.db through
// saveBooksDb.

class Media;
class UserPrompt;

// Writes the changes of the update in `media`'s document to a PRS-T
// books.db: refused when the file changed since it was read, when another
// program holds a journal on it or it fails its integrity check; a copy
// goes to "books.db.bak" first; one transaction, checked before it is
// committed. Nothing is written when nothing changed. Every failure is
// shown in a box; afterwards the file is read again. A journal another
// program left is rolled back when `recover` is set or the user says yes.
bool saveBooksDb(Media &media, UserPrompt &prompt, bool recover = false);

// The save of the database `media` was loaded from.
bool saveDatabase(Media &media, UserPrompt &prompt, bool recover = false);
