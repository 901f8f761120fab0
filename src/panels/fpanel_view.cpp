// F3: the panel's current book opened in an outside viewer.

#include "panels/fpanel.h"

#include "convert/externaltools.h"
#include "convert/viewer.h"
#include "core/booktype.h"
#include "core/settings.h"
#include "core/userprompt.h"

#include <QFileInfo>

namespace {

// Every type but FB2 and LRF is called EPUB, which holds only because viewCurrentFile has already
// turned other types away.
QString kindName(BookType type)
{
    switch (type) {
    case Fb2:
        return QStringLiteral("FB2");
    case Lrf:
        return QStringLiteral("LRF");
    default:
        return QStringLiteral("EPUB");
    }
}

} // namespace

// Returns silently when the current entry is no book; only a book without a usable viewer brings
// up a warning.
void FPanel::viewCurrentFile()
{
    // The cast gives null both for no current entry and for an item of another class, so one test
    // covers the two.
    const FPanelItem *item = dynamic_cast<const FPanelItem *>(currentItem());
    if (!item || item->isDir())
        return;
    const QString path = item->filePath();
    if (QFileInfo(path).isDir())
        return;
    const BookType type = bookType(path);
    if (type != Fb2 && type != Lrf && type != Epub)
        return;

    const ViewerChoice viewer = viewerFor(type, settings());
    // An empty program has two causes: a filled missing names a viewer that does not exist, and an
    // empty one means none was found.
    if (viewer.program.isEmpty()) {
        const QString text = viewer.missing.isEmpty()
            ? tr("No viewer for %1 books is installed or configured.").arg(kindName(type))
            : tr("The viewer <b><font color=#0000ff>%1</font></b> does not exist.<br>Choose another one in "
                 "the configuration.")
                  .arg(viewer.missing.toHtmlEscaped());
        prompt().warning(tr("Viewer status"), text);
        return;
    }
    // The viewer runs on its own and deletes itself when it ends.
    new Viewer(viewer.program, path, this,
        [this](const QString &title, const QString &text) { prompt().warning(title, text); });
}
