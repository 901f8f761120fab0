// Sorting from the panel: asks, hands the directory to the sorter and shows
// the result. The order itself is worked out in src/sorting.

#include "panels/fpanel.h"

#include "core/orderfile.h"
#include "core/settings.h"
#include "core/userprompt.h"
#include "readerdb/devicefinder.h"
#include "sorting/directorysorter.h"
#include "ui/logwidget.h"

#include <QFileInfo>

// The criteria are read once and passed to both the sorter and the report, so the message names
// the keys that were really used.
void FPanel::sort()
{
    // The empty path is tested first, so without a directory the user is asked nothing.
    if (currentPath.isEmpty() || !DirectorySorter::mayReplaceOrder(currentPath, panelPrompt()))
        return;
    const SortCriteria criteria = SortCriteria::fromSettings(settings());
    DirectorySorter sorter(criteria, bookInfoCache, panelPrompt());
    const DirectorySorter::Outcome outcome = sorter.sortDirectory(currentPath);
    refresh();
    refreshOther();
    reportSort(outcome, criteria);
}

// Expects the criteria the sort ran with and the same currentPath, since both the message and the
// entry count are built from them.
void FPanel::reportSort(int outcome, const SortCriteria &criteria)
{
    // A failure has had its box; the other outcomes would pass unseen.
    if (outcome == DirectorySorter::NothingToOrder) {
        Q_EMIT statusMessage(tr("Nothing to sort in %1").arg(currentPath));
        return;
    }
    if (outcome != DirectorySorter::Written)
        return;
    QStringList keys;
    for (const SortCriteria::Level &level : criteria.levels) {
        switch (level.key) {
        case SortCriteria::Author:
            keys << tr("author");
            break;
        case SortCriteria::Title:
            keys << tr("title");
            break;
        case SortCriteria::Date:
            keys << tr("date");
            break;
        case SortCriteria::Series:
            keys << tr("series");
            break;
        // An unused level adds no word, so the list names only the keys that took part.
        case SortCriteria::None:
            break;
        }
    }
    // The count is read back from the order just written, because the outcome carries no number.
    const int entries = int(OrderFile::readOrder(currentPath).size());
    // Author and title with ascending off give "author, title, descending": the word applies to
    // the whole list, not to the last key.
    const QString how = criteria.ascending ? keys.join(QStringLiteral(", "))
                                           : tr("%1, descending").arg(keys.join(QStringLiteral(", ")));
    Q_EMIT statusMessage(tr("Sorted %n entries by %1", nullptr, entries).arg(how));
}

// Takes the order from recordList, so the sort criteria of the settings play no part here. Both
// panels are refreshed whatever the outcome, but a message appears only for a written order or for
// nothing to sort.
void FPanel::bsort()
{
    if (currentPath.isEmpty() || !DirectorySorter::mayReplaceOrder(currentPath, panelPrompt()))
        return;
    const DirectorySorter::Outcome outcome
        = DirectorySorter::sortByDatabase(currentPath, recordList, deviceRoot, panelPrompt());
    refresh();
    refreshOther();
    if (outcome == DirectorySorter::Written)
        Q_EMIT statusMessage(tr("Sorted %n entries in the order of the reader's database", nullptr,
            int(OrderFile::readOrder(currentPath).size())));
    else if (outcome == DirectorySorter::NothingToOrder)
        Q_EMIT statusMessage(tr("Nothing to sort in %1").arg(currentPath));
}

// Works on the whole book folder of the device, not on currentPath. The mode and the device root
// are checked before the question, so the user confirms only a sort that has somewhere to start.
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
    // The setting is chosen by whether this panel shows the SD card or the other storage.
    const QString start = deviceRoot + QLatin1Char('/') + DeviceFinder::bookRootSetting(mode == SdCard);
    QString shown = start.toHtmlEscaped();
    // Must follow the escaping: done first, the ampersand of each "&nbsp;" would itself be escaped
    // and show up as text. "My Books" becomes "My&nbsp;Books", which also keeps the path from
    // wrapping at its spaces.
    shown.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    // Any answer other than Yes leaves every order as it is.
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
    // sortTree does all its work within this call, so the log has to be on screen before it
    // starts.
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
