// Panel operations whose work lands with the viewer and the file operations.
// Keys and buttons already reach them; until then each does nothing.

#include "panels/fpanel.h"

void FPanel::viewCurrentFile() { }

void FPanel::startRename() { }

void FPanel::transferSelection(bool move, bool convert)
{
    Q_UNUSED(move);
    Q_UNUSED(convert);
}

void FPanel::makeDirectory() { }

void FPanel::deleteSelection() { }
