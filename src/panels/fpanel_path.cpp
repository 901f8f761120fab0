// Going to a path typed into the panel's path box: refused, with the reason,
// when it is no folder this panel can show.

#include "panels/fpanel.h"

#include "core/storagepath.h"
#include "panels/pathcombo.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString bold(const QString &path)
{
    return QStringLiteral("<b><font color=#0000ff>%1</font></b>").arg(path.toHtmlEscaped());
}

} // namespace

QString FPanel::typedPathRefusal(const QString &typed) const
{
    const QString path = QDir::cleanPath(directory.absoluteFilePath(typed));
    const QFileInfo info(path);
    if (!info.exists())
        return tr("%1 does not exist.").arg(bold(path));
    if (!info.isDir())
        return tr("%1 is a file, not a folder.").arg(bold(path));
    if (!info.isReadable() || !info.isExecutable())
        return tr("%1 cannot be opened: you have no permission to read it.").arg(bold(path));
    // While the reader is open here, the panel stays on its storage.
    const QString root = QDir::cleanPath(deviceRoot);
    const QString target = info.canonicalFilePath().isEmpty() ? path : info.canonicalFilePath();
    if (mode != Filesystem && !root.isEmpty() && !isOnStorage(target, root))
        return tr("%1 is not on the eBook storage %2 shown in this panel.").arg(bold(path), bold(root));
    return QString();
}

void FPanel::goToTypedPath(const QString &typed)
{
    auto *box = qobject_cast<PathCombo *>(pathCombo);
    if (typed.isEmpty()) {
        leavePathBox();
        return;
    }
    const QString refusal = typedPathRefusal(typed);
    if (!refusal.isEmpty()) {
        panelPrompt().warning(tr("Go to folder"), refusal);
        // Left as typed, to be corrected.
        if (box)
            box->startTyping();
        return;
    }
    // cd asks about unsaved changes first; declined, the panel stays.
    cd(typed);
    leavePathBox();
}

void FPanel::leavePathBox()
{
    if (pathCombo) {
        const QSignalBlocker blocker(pathCombo);
        pathCombo->setEditText(currentPath);
    }
    setFocus(Qt::OtherFocusReason);
}

void FPanel::focusPathBox()
{
    if (auto *box = qobject_cast<PathCombo *>(pathCombo))
        box->startTyping();
}
