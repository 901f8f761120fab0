// The order of a directory's entries and its collection name: moving entries,
// saving "index.order" / "index.name", and encoding the order into the names
// by numbering them.

#include "panels/fpanel.h"

#include "core/orderfile.h"
#include "core/richtext.h"
#include "core/userprompt.h"
#include "readerdb/movejournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>

namespace {

const QString kDotDot = QStringLiteral("..");

} // namespace

void FPanel::moveUp()
{
    QListWidgetItem *cur = currentItem();
    const int r = currentRow();
    if (!cur || r <= 0 || item(r - 1)->text() == kDotDot)
        return;
    QListWidgetItem *above = item(r - 1);
    takeItem(r);
    insertItem(r - 1, cur);
    setCurrentItem(cur);
    colourItem(above);
    colourItem(cur);
    setOrderChanged(true);
}

void FPanel::moveDown()
{
    QListWidgetItem *cur = currentItem();
    const int r = currentRow();
    if (!cur || cur->text() == kDotDot || r < 0 || r >= count() - 1)
        return;
    QListWidgetItem *below = item(r + 1);
    takeItem(r);
    insertItem(r + 1, cur);
    setCurrentItem(cur);
    colourItem(below);
    colourItem(cur);
    setOrderChanged(true);
}

void FPanel::warnCantOpen(const QString &path, const QString &error)
{
    panelPrompt().warning(tr("File open error"),
        tr("Can't open file: <b>%1</b><br><center><b><font color=#ff0000>%2</font></b></center>")
            .arg(richPath(path), error.toHtmlEscaped()));
}

bool FPanel::saveOrder()
{
    if (currentPath.isEmpty())
        return false;
    const QDir dir(currentPath);

    QStringList names;
    names.reserve(count());
    for (int row = 0; row < count(); ++row) {
        const QString name = item(row)->text();
        if (name != kDotDot)
            names.append(name);
    }
    QString error;
    bool written = true;
    if (!OrderFile::writeOrder(currentPath, names, &error)) {
        warnCantOpen(dir.filePath(OrderFile::orderFileName()), error);
        written = false;
    }

    // Without an editor there is no name to save; an existing file stays.
    if (nameEdit && !OrderFile::writeName(currentPath, nameEdit->text(), &error)) {
        warnCantOpen(dir.filePath(OrderFile::nameFileName()), error);
        written = false;
    }

    setOrderChanged(false);
    refreshOther();
    return written;
}

bool FPanel::renameEntry(const QString &from, const QString &to, MoveRecorder &moves)
{
    // Never onto another entry: the rename would silently replace it.
    const QFileInfo target(directory.absoluteFilePath(to));
    const bool taken = target.exists() || target.isSymLink();
    if (taken || !directory.rename(from, to)) {
        panelPrompt().warning(
            tr("Rename error"), tr("Can't rename: <b>%1</b> to <b>%2</b>").arg(richPath(from), richPath(to)));
        return false;
    }
    moves.moved(directory.absoluteFilePath(from), target.absoluteFilePath());
    return true;
}

QStringList FPanel::rowNames() const
{
    // Taken before anything is renamed, so that no entry is renamed twice
    // whatever the directory does meanwhile.
    QStringList names;
    names.reserve(count());
    for (int row = 0; row < count(); ++row)
        names.append(item(row)->text());
    return names;
}

bool FPanel::confirmRenames(
    const QString &title, const QList<EntryRename> &renames, UserPrompt::Button defaultButton)
{
    QStringList lines;
    lines.reserve(renames.size());
    for (const EntryRename &rename : renames)
        lines.append(tr("%1  ->  %2").arg(rename.from, rename.to));
    QString text = renames.size() == 1
        ? tr("Rename 1 entry in <b>%1</b>?").arg(richPath(currentPath))
        : tr("Rename %n entries in <b>%1</b>?", nullptr, int(renames.size())).arg(richPath(currentPath));
    // The keys work in both panels; on this side a slip renames the user's own files.
    if (mode == Filesystem)
        text += tr("<br><br><b><font color=#ff0000>These are the computer's own files, not the "
                   "reader's.</font></b>");
    return panelPrompt().questionWithList(title, text, lines, UserPrompt::Yes | UserPrompt::No, defaultButton)
        == UserPrompt::Yes;
}

bool FPanel::applyRenames(const QList<EntryRename> &renames)
{
    // A book renumbered on the reader keeps its record at the next update.
    MoveJournalRecorder moves;
    for (const EntryRename &rename : renames) {
        if (!renameEntry(rename.from, rename.to, moves))
            return false;
    }
    return true;
}

void FPanel::finishRenaming(bool allRenamed)
{
    refresh();
    if (allRenamed) {
        // The names carry the order now; a stale order file would only disagree.
        QFile::remove(QDir(currentPath).filePath(OrderFile::orderFileName()));
        setOrderChanged(false);
    }
    refreshOther();
}

void FPanel::enumerate()
{
    if (currentPath.isEmpty())
        return;
    const QList<EntryRename> renames = numberingRenames(rowNames(), true);
    // An Enter pressed by habit after Ctrl+E renames nothing.
    if (!renames.isEmpty() && !confirmRenames(tr("Enumerate"), renames, UserPrompt::No))
        return;
    finishRenaming(applyRenames(renames));
}

void FPanel::unEnumerate()
{
    if (currentPath.isEmpty())
        return;
    const QStringList rows = rowNames();
    const QList<EntryRename> renames = numberingRenames(rows, false);
    // Ctrl+W is pressed by habit to close a window: an Enter right after it
    // must not rename anything.
    if (!renames.isEmpty() && !confirmRenames(tr("Unenumerate"), renames, UserPrompt::No))
        return;
    // Without their numbers the names no longer carry the order, so the
    // order goes into index.order first, under the names the entries are
    // about to get. If it cannot be written nothing is renamed. A computer
    // folder gets no order file it did not have: there the user asked for
    // plain names, and a file left behind is clutter among their own files.
    const QString orderPath = QDir(currentPath).filePath(OrderFile::orderFileName());
    if (mode != Filesystem || QFileInfo::exists(orderPath)) {
        QHash<QString, QString> newNames;
        for (const EntryRename &rename : renames)
            newNames.insert(rename.from, rename.to);
        QStringList names;
        names.reserve(rows.size());
        for (const QString &name : rows) {
            if (name != kDotDot)
                names.append(newNames.value(name, name));
        }
        QString error;
        if (!OrderFile::writeOrder(currentPath, names, &error)) {
            warnCantOpen(orderPath, error);
            return;
        }
    }
    const bool allRenamed = applyRenames(renames);
    refresh();
    if (allRenamed)
        setOrderChanged(false);
    refreshOther();
}
