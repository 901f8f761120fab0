// The question before a panel leaves a folder whose order or collection name
// is not saved: it says what would be lost and offers to save it first.

#include "panels/fpanel.h"

#include "core/orderfile.h"

#include <QLineEdit>

namespace {

QString bold(const QString &path)
{
    return QStringLiteral("<b><font color=#0000ff>%1</font></b>").arg(path.toHtmlEscaped());
}

} // namespace

bool FPanel::mayLeaveUnsaved(const QString &target)
{
    // What saving would write, against what the files hold now.
    QStringList shown = rowNames();
    shown.removeAll(QStringLiteral(".."));
    const bool orderDiffers = shown != OrderFile::readOrder(currentPath);
    const QString name = nameEdit ? nameEdit->text() : QString();
    const bool nameDiffers = nameEdit && name != OrderFile::collectionName(currentPath);
    const QString quotedName = bold(name);
    QString lost;
    if (nameDiffers && !orderDiffers)
        lost = tr("The collection name %1 is not saved.").arg(quotedName);
    else if (nameDiffers)
        lost = tr("The order of the entries and the collection name %1 are not saved.").arg(quotedName);
    else
        lost = tr("The order of the entries is not saved.");

    const QString text = tr("Leaving %1<br>for %2.<br><br>%3<br>Save the changes before leaving, or discard them?")
                             .arg(bold(directory.canonicalPath()), bold(target), lost);
    switch (prompt().question(tr("cd confirmation"), text,
        UserPrompt::Save | UserPrompt::Discard | UserPrompt::Cancel, UserPrompt::Cancel)) {
    case UserPrompt::Save:
        // A file that could not be written was reported; the panel stays.
        if (!saveOrder()) {
            setOrderChanged(true);
            return false;
        }
        return true;
    case UserPrompt::Discard:
        setOrderChanged(false);
        return true;
    default:
        return false;
    }
}
