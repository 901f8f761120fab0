// Panel operations whose work lands with the viewer. Keys and buttons
// already reach them; until then each does nothing.

#include "panels/fpanel.h"

void FPanel::viewCurrentFile() { }
