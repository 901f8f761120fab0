// The panel's side of the device search: opening the reader found on the
// machine's drives in this panel, and letting it go after an eject.

#include "panels/collectionsession.h"
#include "panels/deviceselect.h"
#include "panels/fpanel.h"

#include "platform/drives.h"
#include "readerdb/devicefinder.h"
#include "readerdb/media.h"
#include "readerdb/readerwatch.h"

#include <QAction>
#include <QIcon>
#include <QLabel>

namespace {

QIcon deviceIcon(bool isSd)
{
    return QIcon(isSd ? QStringLiteral(":/icons/Graphics/SD.png") : QStringLiteral(":/icons/Graphics/shelfkeeper.png"));
}

// The search's view of one panel.
class PanelDeviceHost : public DeviceHost
{
public:
    explicit PanelDeviceHost(FPanel &panel) : m_panel(panel) {}

    QString selectDevice(const QList<DeviceCandidate> &candidates) override
    {
        DeviceSelect dialog(&m_panel);
        const QStringList labels = DeviceFinder::choiceLabels(candidates);
        for (int i = 0; i < candidates.size(); ++i) {
            const DeviceCandidate &c = candidates.at(i);
            dialog.addDevice(deviceIcon(c.isSd), DeviceFinder::choiceText(c), labels.at(i));
        }
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.selectedDevice;
    }

    void setDevice(const DeviceCandidate &c) override
    {
        m_panel.deviceRoot = c.drive;
        m_panel.mediaFile = c.mediaFile;
        m_panel.mode = c.isSd ? SdCard : InternalMemory;
        // The panel says which storage of the reader it shows.
        if (m_panel.titleLabel)
            m_panel.titleLabel->setText(DeviceFinder::storageName(c));
    }

    bool enterDirectory(const QString &path) override
    {
        if (!m_panel.cd(path, false))
            return false;
        // cd also answers true when it stayed where it was.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return !canonical.isEmpty() && canonical == m_panel.currentPath;
    }

    Media &replaceMedia() override
    {
        m_panel.media.reset();
        m_panel.media = std::make_unique<Media>(m_panel.bookInfoCache, m_panel.recordList);
        m_panel.media->setPrompt(&m_panel.prompt());
        return *m_panel.media;
    }

    void setEjectKind(bool isSd) override
    {
        if (!m_panel.umountAction)
            return;
        m_panel.umountAction->setText(isSd ? FPanel::tr("Un&mount SD card") : FPanel::tr("Un&mount Sony eBook"));
        m_panel.umountAction->setIcon(deviceIcon(isSd));
    }

    void showStatus(const QString &text) override { Q_EMIT m_panel.statusMessage(text); }

    void setDeviceActionsEnabled(bool enabled) override
    {
        if (m_panel.umountAction)
            m_panel.umountAction->setEnabled(enabled);
        if (m_panel.scanAction)
            m_panel.scanAction->setEnabled(enabled);
    }

private:
    FPanel &m_panel;
};

} // namespace

bool FPanel::findDevice(bool *ok)
{
    QStringList drives;
    for (const DriveInfo &d : Platform::searchDrives())
        drives.append(d.text);
    PanelDeviceHost host(*this);
    return ::findDevice(host, prompt(), drives, ok);
}

bool FPanel::findDevice()
{
    return findDevice(nullptr);
}

void FPanel::detachDevice(const QString &root)
{
    media.reset();
    mediaFile.clear();
    deviceRoot = root;
    setFilesystemMode();
    if (umountAction) {
        umountAction->setText(tr("Un&mount"));
        umountAction->setEnabled(false);
    }
    if (scanAction)
        scanAction->setEnabled(false);
    Q_EMIT statusMessage(QString());
}

bool FPanel::openDevice(const QString &drive, bool *ok)
{
    PanelDeviceHost host(*this);
    return ::findDevice(host, prompt(), {drive}, ok);
}

bool FPanel::storageRemoved(const QString &mountPoint)
{
    const bool hadDevice = mode != Filesystem && ReaderWatch::isOn(deviceRoot, mountPoint);
    if (!hadDevice && !ReaderWatch::isOn(currentPath, mountPoint))
        return false;
    // Unsaved order changes have nowhere to go any more: asking about them
    // would only stand between the user and a panel that works.
    setOrderChanged(false);
    if (hadDevice) {
        for (CollectionSession *session : findChildren<CollectionSession *>())
            session->storageGone();
    }
    cd(Platform::systemDrive(), true);
    if (!hadDevice)
        return false;
    // An update may still be on the stack below this call (it lets events
    // through while it scans): its Media goes once that has returned.
    if (media)
        media.release()->deleteLater();
    detachDevice(QStringLiteral("/"));
    return true;
}
