#include "panels/deviceeject.h"

#include "core/userprompt.h"
#include "panels/fpanel.h"
#include "platform/drives.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(FPanel)
};

QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

void tellFailure(FPanel &panel, const QString &root, const QString &reason)
{
    panel.prompt().information(Tr::tr("umount failure"),
        Tr::tr("Can't umnount eBook on %1").arg(html(root)) + QStringLiteral("<br>") + html(reason));
}

} // namespace

bool ejectPanelDevice(FPanel &panel, const StorageEjector &eject)
{
    const QString root = panel.deviceRoot;
    if (root.isEmpty() || panel.mode == Filesystem)
        return false;
    if (!Platform::isMountRoot(root)) {
        tellFailure(panel, root, Tr::tr("It is a directory, not a drive of its own: it cannot be ejected."));
        return false;
    }

    // The panel must not keep the storage open; the user may keep unsaved order.
    const QString away = Platform::systemDrive();
    panel.cd(away, true);
    const QString awayCanonical = QFileInfo(away).canonicalFilePath();
    if (awayCanonical.isEmpty() || panel.currentPath != awayCanonical)
        return false;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const EjectResult result = eject(root);
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        tellFailure(panel, root, result.error);
        return false;
    }
    panel.prompt().information(
        Tr::tr("umount complete"), Tr::tr("eBook on %1 successfully unmounted.").arg(html(root)));
    // The whole file system is the panel's again, as the system drive was.
    panel.detachDevice(QStringLiteral("/"));
    return true;
}
