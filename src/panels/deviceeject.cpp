#include "panels/deviceeject.h"

#include "core/userprompt.h"
#include "panels/fpanel.h"
#include "platform/drives.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>

#include <thread>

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
    panel.prompt().critical(Tr::tr("Unmount failure"),
        Tr::tr("Can't unmount eBook on %1").arg(html(root)) + QStringLiteral("<br>") + html(reason));
}

// The eject can take seconds (the system writes out what it still holds), or
// up to a call's time limit when the service hangs: it runs beside the event
// loop, which keeps the window painted under a box saying what it waits for.
EjectResult ejectShowingProgress(FPanel &panel, const StorageEjector &eject, const QString &root)
{
    QProgressDialog box(Tr::tr("Unmounting the eBook on %1...").arg(root), QString(), 0, 0, &panel);
    box.setWindowTitle(Tr::tr("Unmount"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setMinimumDuration(500);
    box.setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EjectResult result;
    QEventLoop loop;
    std::thread worker([&] {
        result = eject(root);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    QApplication::restoreOverrideCursor();
    return result;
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
    const QString before = panel.currentPath;
    const QString away = Platform::systemDrive();
    panel.cd(away, true);
    const QString awayCanonical = QFileInfo(away).canonicalFilePath();
    if (awayCanonical.isEmpty() || panel.currentPath != awayCanonical)
        return false;

    const EjectResult result = ejectShowingProgress(panel, eject, root);
    if (!result.ok) {
        // Still the reader's panel: back to the folder it showed, which is
        // also what is remembered as the reader's folder.
        panel.cd(before, true);
        tellFailure(panel, root, result.error);
        return false;
    }
    panel.prompt().information(
        Tr::tr("Unmount complete"), Tr::tr("eBook on %1 successfully unmounted.").arg(html(root)));
    // The whole file system is the panel's again, as the system drive was.
    panel.detachDevice(QStringLiteral("/"));
    return true;
}
