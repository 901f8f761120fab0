// Sorting from the panel: asks, hands the directory to the sorter and shows
// the result. The order itself is worked out in src/sorting.

#include "panels/fpanel.h"

#include "core/settings.h"
#include "core/userprompt.h"
#include "readerdb/devicefinder.h"
#include "sorting/directorysorter.h"
#include "ui/logwidget.h"

#include <QFileInfo>

void FPanel::sort()
{
    if (currentPath.isEmpty() || !DirectorySorter::mayReplaceOrder(currentPath, panelPrompt()))
        return;
    DirectorySorter sorter(SortCriteria::fromSettings(settings()), bookInfoCache, panelPrompt());
    sorter.sortDirectory(currentPath);
    refresh();
    refreshOther();
}

void FPanel::bsort()
{
    if (currentPath.isEmpty() || !DirectorySorter::mayReplaceOrder(currentPath, panelPrompt()))
        return;
    DirectorySorter::sortByDatabase(currentPath, recordList, deviceRoot, panelPrompt());
    refresh();
    refreshOther();
}

void FPanel::asort()
{
    if (mode == Filesystem) {
        panelPrompt().information(tr("Disabled"), tr("Sort all disabled in FileSystem mode"));
        return;
    }
    if (deviceRoot.isEmpty()) {
        panelPrompt().information(tr("Nothing to sort"), tr("No eBook/SD found - nothing to sort"));
        return;
    }
    const QString start = deviceRoot + QLatin1Char('/') + DeviceFinder::bookRootSetting(mode == SdCard);
    QString shown = start.toHtmlEscaped();
    shown.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    if (panelPrompt().question(tr("Sort confirmation"),
            tr("All subdirectories under the <b><font color=#0000ff>%1</font></b> directory will be sorted "
               "now. "
               "All previous order will be lost.<br><center><b><font color=#ff0000>Are you "
               "sure?</font></b></center>")
                .arg(shown),
            UserPrompt::Yes | UserPrompt::No, UserPrompt::No)
        != UserPrompt::Yes)
        return;

    // Parented to the panel: deleted by its OK, or with the panel.
    auto *log = new LogWidget(this);
    log->show();
    log->appendText(tr("Sorting directories:\n"));
    log->pump();
    DirectorySorter sorter(SortCriteria::fromSettings(settings()), bookInfoCache, panelPrompt());
    sorter.sortTree(start, deviceRoot, *log);
    // Otherwise the list just stops, and the user cannot tell a cancelled
    // run from a finished one.
    if (log->isCancelled())
        log->appendText(tr("Cancelled: the directories not listed above keep their order.\n"));
    log->finish(false);
    // The other panel may list one of the folders just sorted.
    refreshOther(QString(), QString(), QFileInfo(start).canonicalFilePath());
}
