#pragma once
// Writing the reader database back after an update (with a ".bak" copy of
// the file as it was) and throwing the update away by reading the file again.

class Media;
class UserPrompt;
class QString;

// Backs the file up, then writes the document (or the text taken over from
// the preview) through a temporary file that replaces the original only when
// complete: a full card or a pulled cable leaves the old file in place.
// Every failure is shown in a box; true after the success box.
bool saveXml(Media &media, UserPrompt &prompt);

// Reads the file again into `media`, dropping every change in memory. A
// failure is shown in a warning box and leaves `media` not loaded.
bool cancelXml(Media &media, UserPrompt &prompt);

// The encoding the XML declaration at the start of `text` names; "UTF-8"
// when there is none.
QString declaredEncodingOfText(const QString &text);
