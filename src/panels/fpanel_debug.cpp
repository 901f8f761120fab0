// "Collect debug information" of the finished update window: gathers what
// the archive tells about this panel and hands it to the archive engine.

#include "panels/fpanel.h"

#include "readerdb/debugarchive.h"
#include "readerdb/media.h"
#include "ui/logwidget.h"


void FPanel::collectDebug(Media &db, const LogWidget &log)
{
    DebugContext context;
    context.mode = mode;
    context.panelName = objectName();
    context.deviceRoot = deviceRoot;
    context.currentPath = currentPath;
    context.mediaFile = mediaFile.isEmpty() ? db.fileName() : mediaFile;
    context.logText = log.textView()->toPlainText();
    // Its boxes have no owner window, like the other boxes of the update.
    DebugArchive::collect(db, context, prompt());
}
