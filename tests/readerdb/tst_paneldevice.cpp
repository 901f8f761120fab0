// The device search run by a real panel: its fields, its shared actions and
// its boxes, and the way back with detachDevice; the device choice dialog.

#include "panels/deviceselect.h"
#include "panels/fpanel.h"

#include "core/settings.h"
#include "platform/drives.h"
#include "readerdb/media.h"
#include "scriptedprompt.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folders first, because opening a file for writing does not make them. A write
// that cannot start ends the whole run through qFatal, so no test goes on with half a fixture.
// Empty content is allowed and leaves a file of zero bytes.
void put(const QString &file, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    f.write(content);
}

// A panel wired to its own title label, actions and scripted prompt. The panel is given bare
// pointers to the members above it, so it is declared last: members are destroyed in reverse
// order, and the panel goes before what it points to.
struct PanelFixture
{
    QAction umount{QStringLiteral("Un&mount")};
    QAction scan{QStringLiteral("&Scan and create collections")};
    ScriptedPrompt prompt;
    QLabel title;
    FPanel panel;

    PanelFixture()
    {
        PanelControls c;
        c.titleLabel = &title;
        c.umountAction = &umount;
        c.scanAction = &scan;
        panel.wire(c);
        panel.setPrompt(&prompt);
        // Both actions start disabled, so a test that finds them enabled later knows the device
        // search did it.
        umount.setEnabled(false);
        scan.setEnabled(false);
    }
};

} // namespace

// The temporary folder serves all the tests of the run, so each one builds its drive in a
// subfolder of its own: "sd", "broken", "reader" or "card". The list of extra drives lives outside
// the object and is cleared around each test, which keeps one test's drive from being found by the
// next.
class TestPanelDevice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensReaderAndDetaches();
    void brokenDatabaseDisablesActions();
    void keptUnsavedOrderIsDirectoryNotFound();
    void deviceSelectReturnsTheClickedDevice();
    void deviceSelectEnterTakesTheFirstDevice();
    void computerPanelNamesTheReaderStorage();

private:
    QTemporaryDir m_dir;
};

void TestPanelDevice::init()
{
    Platform::clearExtraDrives();
    // Book roots are relative to the drive. The folder a test creates, with or without "Sony
    // Reader/", decides whether the drive is taken for the internal memory or for the SD card.
    settings().root_prs = QStringLiteral("database/media/books");
    settings().root_sd = QStringLiteral("Sony Reader/database/media/books");
}

void TestPanelDevice::cleanup()
{
    Platform::clearExtraDrives();
}

void TestPanelDevice::opensReaderAndDetaches()
{
    const QString drive = m_dir.filePath(QStringLiteral("sd"));
    // The path attribute is relative to the drive, not to the database file; the bookInfoCache
    // check below joins the two to get its key.
    put(drive + QStringLiteral("/Sony Reader/database/cache.xml"),
        "<cache><text id=\"1\" path=\"Sony Reader/database/media/books/a.fb2\" author=\"Lem\"/></cache>");
    QDir().mkpath(drive + QStringLiteral("/Sony Reader/database/media/books"));
    Platform::addExtraDrive(drive);

    PanelFixture f;
    // Starts as false so that true can only come from findDevice.
    bool ok = false;
    QVERIFY(f.panel.findDevice(&ok));
    QVERIFY(ok);
    QCOMPARE(f.panel.mode, SdCard);
    QCOMPARE(f.panel.deviceRoot, drive);
    QCOMPARE(f.panel.mediaFile, drive + QStringLiteral("/Sony Reader/database/cache.xml"));
    // The panel's path is compared in canonical form, since a temporary folder may be reached
    // through a symbolic link; deviceRoot above stays as the drive was registered.
    QCOMPARE(f.panel.currentPath, QFileInfo(drive + QStringLiteral("/Sony Reader/database/media/books")).canonicalFilePath());
    QVERIFY(f.panel.media && f.panel.media->isLoaded());
    QCOMPARE(f.panel.bookInfoCache.value(drive + QStringLiteral("/Sony Reader/database/media/books/a.fb2")).author,
             QStringLiteral("Lem"));
    QCOMPARE(f.umount.text(), QStringLiteral("Un&mount SD card"));
    QVERIFY(f.umount.isEnabled());
    QVERIFY(f.scan.isEnabled());
    QVERIFY(f.prompt.boxes.isEmpty());
    QCOMPARE(f.title.text(), QStringLiteral("PRS-650 SD card"));

    // Detaching undoes each effect checked above: media and mediaFile go, the mode returns to
    // Filesystem, and the action loses its " SD card" suffix. The path passed in becomes the new
    // deviceRoot.
    f.panel.detachDevice(QStringLiteral("/"));
    QVERIFY(!f.panel.media);
    QCOMPARE(f.panel.mode, Filesystem);
    QCOMPARE(f.title.text(), QStringLiteral("Local Files"));
    QVERIFY(f.panel.mediaFile.isEmpty());
    QCOMPARE(f.panel.deviceRoot, QStringLiteral("/"));
    QCOMPARE(f.umount.text(), QStringLiteral("Un&mount"));
    QVERIFY(!f.umount.isEnabled());
    QVERIFY(!f.scan.isEnabled());
}

void TestPanelDevice::brokenDatabaseDisablesActions()
{
    const QString drive = m_dir.filePath(QStringLiteral("broken"));
    // A file of zero bytes exists, so the device is recognised, but it holds no root element, so
    // it cannot load as XML.
    put(drive + QStringLiteral("/database/cache/media.xml"), QByteArray());
    QDir().mkpath(drive + QStringLiteral("/database/media/books"));
    Platform::addExtraDrive(drive);

    PanelFixture f;
    // Enabled beforehand, the reverse of the fixture's state, so that the checks below prove
    // findDevice switches the actions off.
    f.umount.setEnabled(true);
    f.scan.setEnabled(true);
    bool ok = true;
    // The two results differ here: the return value is true although ok comes back false, because
    // a device was there but its database did not load. The media object exists too, only not
    // loaded, so a non-null media alone does not mean a usable database.
    QVERIFY(f.panel.findDevice(&ok));
    QVERIFY(!ok);
    QCOMPARE(f.title.text(), QStringLiteral("PRS-650 internal memory"));
    QCOMPARE(f.panel.mode, InternalMemory);
    QVERIFY(f.panel.media && !f.panel.media->isLoaded());
    QCOMPARE(f.umount.text(), QStringLiteral("Un&mount Sony eBook"));
    QVERIFY(!f.umount.isEnabled());
    QVERIFY(!f.scan.isEnabled());
    QCOMPARE(f.prompt.titles(), QStringList{QStringLiteral("Found")});
    QVERIFY(f.prompt.boxes.at(0).text.contains(QStringLiteral("<font color=#ff0000><b>Media file error:</b><br>File: ")));
    // The book root is shown all the same.
    QCOMPARE(f.panel.currentPath, QFileInfo(drive + QStringLiteral("/database/media/books")).canonicalFilePath());
    // The failed load must not write anything back over the user's database.
    QCOMPARE(QFileInfo(drive + QStringLiteral("/database/cache/media.xml")).size(), 0);
}

void TestPanelDevice::keptUnsavedOrderIsDirectoryNotFound()
{
    const QString drive = m_dir.filePath(QStringLiteral("reader"));
    put(drive + QStringLiteral("/database/cache/media.xml"), "<xdbLite nextID=\"3\"><records/></xdbLite>");
    QDir().mkpath(drive + QStringLiteral("/database/media/books"));
    Platform::addExtraDrive(drive);

    PanelFixture f;
    // The order flag belongs to the folder being shown, so the panel enters one before the flag is
    // set. Moving on to the book root then has to ask first.
    f.panel.cd(m_dir.path(), true);
    f.panel.setOrderChanged(true);
    f.prompt.answers.enqueue(int(UserPrompt::No)); // keep the unsaved order
    bool ok = true;
    QVERIFY(f.panel.findDevice(&ok));
    QVERIFY(!ok);
    QVERIFY(!f.panel.media);
    // Answering No stops the move to the book root, and the search reports that as a folder it
    // could not enter. Here the database itself is valid, yet no media is kept.
    QCOMPARE(f.prompt.titles(), (QStringList{QStringLiteral("cd confirmation"), QStringLiteral("Directory not found")}));
    QVERIFY(!f.umount.isEnabled());
    QVERIFY(!f.scan.isEnabled());
}

void TestPanelDevice::deviceSelectReturnsTheClickedDevice()
{
    DeviceSelect dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select device"));
    dialog.addDevice(QIcon(), QStringLiteral("/media/u/READER"));
    // An ampersand in button text marks a shortcut key in Qt, so this name shows that
    // selectedDevice returns the path itself and not an altered label.
    dialog.addDevice(QIcon(), QStringLiteral("/media/u/Tom & Jerry"));
    const auto buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("devices"))->buttons();
    // Just the two devices are in this box.
    QCOMPARE(buttons.size(), 2);
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedDevice, QStringLiteral("/media/u/Tom & Jerry"));
}

void TestPanelDevice::deviceSelectEnterTakesTheFirstDevice()
{
    // The keyboard starts on the first device, not on Cancel.
    DeviceSelect dialog;
    dialog.addDevice(QIcon(), QStringLiteral("/media/u/READER"));
    dialog.addDevice(QIcon(), QStringLiteral("/media/u/CARD"));
    dialog.show();
    // Keyboard focus is settled only once the window is active, so the key must wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The key goes to the dialog, which answers Return by clicking its default button.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedDevice, QStringLiteral("/media/u/READER"));
}

// The computer's panel showing a folder of a reader says so in its title,
// as the reader's panel does; anywhere else it shows the computer's files.
void TestPanelDevice::computerPanelNamesTheReaderStorage()
{
    const QString drive = m_dir.filePath(QStringLiteral("card"));
    put(drive + QStringLiteral("/Sony Reader/database/cache.xml"), "<cache/>");
    QDir().mkpath(drive + QStringLiteral("/Sony Reader/database/media/books/Fiction"));
    Platform::addExtraDrive(drive);

    PanelFixture f;
    // No device search runs here: the title follows from the path alone, even for a folder below
    // the book root, and the mode stays Filesystem.
    QVERIFY(f.panel.cd(drive + QStringLiteral("/Sony Reader/database/media/books/Fiction"), true));
    QCOMPARE(f.panel.mode, Filesystem);
    QCOMPARE(f.title.text(), QStringLiteral("PRS-650 SD card"));
    // The parent of the drive lies outside the book root, so the title must change back.
    QVERIFY(f.panel.cd(m_dir.path(), true));
    QCOMPARE(f.title.text(), QStringLiteral("Local Files"));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestPanelDevice)
#include "tst_paneldevice.moc"
