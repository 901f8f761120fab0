#pragma once
// Writing the reader database back after an update (with a ".bak" copy of
// the file as it was) and throwing the update away by reading the file again.

class Media;
class UserPrompt;

// Checks the text to write as the next load would (hand-edited text is
// parsed and must be a database of the storage's kind; nothing too large or
// too deep), replaces the ".bak" copy with the file as it is, then writes
// through a temporary file that replaces the original only when complete: a
// full card or a pulled cable leaves the old file and the old copy in place.
// After the write the file is read again, so that the document, the panel's
// cache and the ids are the file's, as after a fresh load.
// Every failure is shown in a box; true after the success box.
bool saveXml(Media &media, UserPrompt &prompt);

// Reads the file again into `media`, dropping every change in memory. A
// failure is shown in a warning box and leaves `media` not loaded.
bool cancelXml(Media &media, UserPrompt &prompt);
