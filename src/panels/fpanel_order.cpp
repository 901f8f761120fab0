// The order of a directory's entries and its collection name: moving entries,
// saving "index.order" / "index.name", and encoding the order into the names
// by numbering them.

#include "panels/fpanel.h"

#include "core/orderfile.h"
#include "core/richtext.h"
#include "core/userprompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

const QString kDotDot = QStringLiteral("..");

QString stripNumber(const QString &name)
{
    static const QRegularExpression numbered(QStringLiteral("^[0-9]+-"));
    QString out = name;
    out.remove(numbered);
    return out;
}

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

void FPanel::saveOrder()
{
    if (currentPath.isEmpty())
        return;
    const QDir dir(currentPath);

    QStringList names;
    names.reserve(count());
    for (int row = 0; row < count(); ++row) {
        const QString name = item(row)->text();
        if (name != kDotDot)
            names.append(name);
    }
    QString error;
    if (!OrderFile::writeOrder(currentPath, names, &error))
        warnCantOpen(dir.filePath(OrderFile::orderFileName()), error);

    // Without an editor there is no name to save; an existing file stays.
    if (nameEdit && !OrderFile::writeName(currentPath, nameEdit->text(), &error))
        warnCantOpen(dir.filePath(OrderFile::nameFileName()), error);

    setOrderChanged(false);
}

bool FPanel::renameEntry(const QString &from, const QString &to)
{
    // Never onto another entry: the rename would silently replace it.
    const QFileInfo target(directory.absoluteFilePath(to));
    const bool taken = target.exists() || target.isSymLink();
    if (taken || !directory.rename(from, to)) {
        panelPrompt().warning(
            tr("Rename error"), tr("Can't rename: <b>%1</b> to <b>%2</b>").arg(richPath(from), richPath(to)));
        return false;
    }
    return true;
}

bool FPanel::renameRows(bool numbered)
{
    // Names are taken before anything is renamed, so that no entry is
    // renamed twice whatever the directory does meanwhile.
    QStringList names;
    names.reserve(count());
    for (int row = 0; row < count(); ++row)
        names.append(item(row)->text());

    const int width = QString::number(names.size()).size();
    for (int row = 0; row < names.size(); ++row) {
        const QString &name = names.at(row);
        if (name == kDotDot)
            continue;
        QString wanted = stripNumber(name);
        if (numbered)
            wanted = QStringLiteral("%1-").arg(row, width, 10, QLatin1Char('0')) + wanted;
        if (wanted == name)
            continue;
        if (!renameEntry(name, wanted))
            return false;
    }
    return true;
}

void FPanel::finishRenaming(bool allRenamed)
{
    refresh();
    if (!allRenamed)
        return;
    // The names carry the order now; a stale order file would only disagree.
    QFile::remove(QDir(currentPath).filePath(OrderFile::orderFileName()));
    setOrderChanged(false);
}

void FPanel::enumerate()
{
    if (currentPath.isEmpty())
        return;
    finishRenaming(renameRows(true));
}

void FPanel::unEnumerate()
{
    if (currentPath.isEmpty())
        return;
    // Without their numbers the names no longer carry the order, so the
    // order goes into index.order first, under the names the entries are
    // about to get. If it cannot be written nothing is renamed.
    QStringList names;
    names.reserve(count());
    for (int row = 0; row < count(); ++row) {
        const QString name = item(row)->text();
        if (name != kDotDot)
            names.append(stripNumber(name));
    }
    QString error;
    if (!OrderFile::writeOrder(currentPath, names, &error)) {
        warnCantOpen(QDir(currentPath).filePath(OrderFile::orderFileName()), error);
        return;
    }
    const bool allRenamed = renameRows(false);
    refresh();
    if (allRenamed)
        setOrderChanged(false);
}
