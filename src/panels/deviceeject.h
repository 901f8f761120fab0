#pragma once
// "Un&mount": the panel that shows the reader leaves it, then the reader is
// ejected and the panel forgets it.

#include "platform/eject.h"

#include <QString>

#include <functional>

class FPanel;

// The platform's eject, or a test's stand-in for it. It runs on a thread of
// its own while the window waits.
using StorageEjector = std::function<EjectResult(const QString &mountRoot)>;

// Ejects the storage opened in `panel`, telling the user how it went. A
// directory that is not a drive of its own is refused before the panel moves;
// a declined "cd confirmation" stops silently. True when ejected.
bool ejectPanelDevice(FPanel &panel, const StorageEjector &eject);
