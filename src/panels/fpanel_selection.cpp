// Marking entries of a panel: one by one, by a wildcard pattern, and by the
// mouse rules of the settings ("rmouse_selects", "cmouse_selects",
// "smouse_selects", "select_directories").

#include "panels/fpanel.h"

#include "core/direntry.h"
#include "core/settings.h"
#include "core/userprompt.h"
#include "core/wildcard.h"
#include "ui/messageboxprompt.h"

#include <QFileInfo>
#include <QLocale>
#include <QMouseEvent>

// An m_prompt that is set always wins. Without one, a message box prompt is built on first use and
// then kept, so later calls return the same object.
UserPrompt &FPanel::panelPrompt()
{
    if (m_prompt)
        return *m_prompt;
    // These boxes belong to the panel, unlike most boxes of the program.
    if (!m_panelPrompt)
        m_panelPrompt = std::make_unique<MessageBoxPrompt>(this);
    return *m_panelPrompt;
}

// FPanelItem entries carry the answer themselves, and the type check is what makes the static_cast
// valid. Other items are looked up on disk by their text, resolved against the panel's directory.
// The item must not be null.
bool FPanel::isDirectoryItem(const QListWidgetItem *item) const
{
    if (item->type() == FPanelItem::ItemType)
        return static_cast<const FPanelItem *>(item)->isDir();
    return QFileInfo(directory.absoluteFilePath(item->text())).isDir();
}

// Unlike markItem, this does not consult select_directories, so a folder can be marked singly even
// when that setting is off.
void FPanel::toggleMark(QListWidgetItem *item)
{
    if (!item || isDotEntry(item->text()))
        return;
    const QString name = item->text();
    // remove tells whether the name was there, so a marked name is dropped and an unmarked one
    // falls through to the insert.
    if (!markedNames.remove(name))
        markedNames.insert(name);
    colourItem(item);
    reportMarks();
}

// Counts over the rows, not over markedNames, so a marked name without a row is left out. With 10
// rows, one of them a dot entry, and 3 marked, one of those a folder, it reports "3 of 9 marked"
// and the size of the two files.
void FPanel::reportMarks()
{
    int entries = 0;
    int marked = 0;
    qint64 bytes = 0;
    for (int row = 0; row < count(); ++row) {
        const QString name = item(row)->text();
        if (isDotEntry(name))
            continue;
        ++entries;
        if (!markedNames.contains(name))
            continue;
        ++marked;
        const FPanelItem *entry = panelItem(row);
        if (entry && !entry->isDir())
            bytes += entry->fileInfo().size();
    }
    if (marked == 0) {
        // The status line is cleared only if a count was put there before; otherwise another
        // message could be wiped out.
        if (m_marksShown)
            Q_EMIT statusMessage(QString());
        m_marksShown = false;
        return;
    }
    m_marksShown = true;
    Q_EMIT statusMessage(tr("%1 of %2 marked, %3")
                             .arg(marked)
                             .arg(entries)
                             .arg(QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat)));
}

// Does not report, so that loops over many rows can call reportMarks once at the end.
void FPanel::markItem(QListWidgetItem *item)
{
    if (!item || isDotEntry(item->text()))
        return;
    if (!settings().select_directories && isDirectoryItem(item))
        return;
    markedNames.insert(item->text());
    colourItem(item);
}

void FPanel::unmarkItem(QListWidgetItem *item)
{
    if (!item)
        return;
    markedNames.remove(item->text());
    colourItem(item);
}

// On a bad pattern the marks and lastPattern stay as they were, and the result is false.
bool FPanel::markByPattern(const QString &pattern, bool mark)
{
    // The same lists as the settings' patterns ("*.fb2,*.zip"), and like
    // them blind to case; a bad piece spoils the whole list, since marking
    // only part of what was asked for would go unnoticed.
    const WildcardList wildcard(pattern, Qt::CaseInsensitive);
    if (!wildcard.invalidPattern().isEmpty()) {
        panelPrompt().warning(tr("Selection error"),
            tr("Expression: <b>%1</b><br><center><b><font color=#ff0000>%2</font></b></center>")
                .arg(wildcard.invalidPattern().toHtmlEscaped(), wildcard.errorString().toHtmlEscaped()));
        return false;
    }
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *it = item(row);
        if (!wildcard.matches(it->text()))
            continue;
        if (mark)
            markItem(it);
        else
            unmarkItem(it);
    }
    // Kept only once the pattern has proved valid; both dialogs offer it as their starting text.
    lastPattern = pattern;
    reportMarks();
    return true;
}

void FPanel::markDialog()
{
    const std::optional<QString> text
        = panelPrompt().textInput(tr("Select"), tr("Add selection: "), lastPattern);
    if (text)
        markByPattern(*text, true);
}

void FPanel::unmarkDialog()
{
    const std::optional<QString> text
        = panelPrompt().textInput(tr("Unselect"), tr("Clear selection: "), lastPattern);
    if (text)
        markByPattern(*text, false);
}

// The first rule that fits takes the event and the list never sees it. With both settings on,
// Ctrl+Shift+click therefore toggles one entry instead of marking a range.
void FPanel::mousePressEvent(QMouseEvent *event)
{
    const Settings &s = settings();
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers mods = event->modifiers();
    QListWidgetItem *under = itemAt(event->position().toPoint());

    if (s.rmouse_selects && button == Qt::RightButton) {
        // Marks without moving the cursor, even over empty space.
        toggleMark(under);
        event->accept();
        return;
    }
    if (s.cmouse_selects && (mods & Qt::ControlModifier) && button == Qt::LeftButton) {
        if (under) {
            toggleMark(under);
            setCurrentItem(under);
        }
        event->accept();
        return;
    }
    if (s.smouse_selects && (mods & Qt::ShiftModifier) && button == Qt::LeftButton) {
        // Below the last entry counts as row -1: from the top to the cursor.
        const int current = currentRow();
        const int clicked = under ? row(under) : -1;
        // With the cursor on row 3, a click on row 6 gives 3 to 6. A click on empty space gives
        // min(3, -1), raised to 0, so rows 0 to 3. In an empty list the range is 0 to -1 and the
        // loop does not run.
        const int from = qMax(0, qMin(current, clicked));
        const int to = qMax(current, clicked);
        for (int r = from; r <= to && r < count(); ++r) {
            QListWidgetItem *it = item(r);
            markItem(it);
            // This moves the cursor, which is why the range was fixed before the loop. The cursor
            // ends on the lowest row of the range, wherever the click was.
            setCurrentItem(it);
        }
        reportMarks();
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}
