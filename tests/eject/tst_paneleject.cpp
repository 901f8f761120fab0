// "Un&mount" on the reader panel: what the user is told and what the panel
// keeps, with a stand-in for the platform's eject.

#include "scriptedprompt.h"

#include "core/settings.h"
#include "panels/deviceeject.h"
#include "panels/fpanel.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

struct Fixture
{
    ScriptedPrompt prompt;
    QAction umount {QStringLiteral("Un&mount Sony eBook"), nullptr};
    QAction scan {QStringLiteral("&Scan"), nullptr};
    FPanel panel;
    QStringList ejected; // mount roots handed to the eject
    EjectResult answer {true, QString()};

    // A panel showing a "reader" at `root`, listing `dir`.
    Fixture(const QString &root, const QString &dir)
    {
        PanelControls c;
        c.umountAction = &umount;
        c.scanAction = &scan;
        panel.setPrompt(&prompt);
        panel.wire(c);
        panel.cd(dir, true);
        panel.deviceRoot = root;
        panel.mode = InternalMemory;
        umount.setEnabled(true);
        scan.setEnabled(true);
    }

    StorageEjector ejector()
    {
        return [this](const QString &root) {
            ejected << root;
            return answer;
        };
    }
};

} // namespace

class TestPanelEject : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_books;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_books.isValid());
        QVERIFY(QDir().mkpath(QDir::homePath())); // where the panel goes first
        settings().resetSettingsToDefaults();
    }

    void ejected()
    {
        // "/" is a mount root on every machine; the stand-in does the eject.
        Fixture f(QStringLiteral("/"), m_books.path());
        QVERIFY(ejectPanelDevice(f.panel, f.ejector()));
        QCOMPARE(f.ejected, QStringList {QStringLiteral("/")});
        QCOMPARE(f.panel.currentPath, QFileInfo(QDir::homePath()).canonicalFilePath());
        QCOMPARE(f.prompt.titles(), QStringList {QStringLiteral("Unmount complete")});
        QCOMPARE(f.prompt.boxes[0].text, QStringLiteral("eBook on / successfully unmounted."));
        QCOMPARE(f.panel.mode, Filesystem);
        QCOMPARE(f.umount.text(), QStringLiteral("Un&mount"));
        QVERIFY(!f.umount.isEnabled());
        QVERIFY(!f.scan.isEnabled());
    }

    // A slow eject leaves the event loop running: the window is painted and
    // timers fire while it waits.
    void windowStaysLiveDuringASlowEject()
    {
        Fixture f(QStringLiteral("/"), m_books.path());
        std::atomic<bool> ejecting {false};
        bool firedDuringEject = false;
        QTimer::singleShot(100, [&] { firedDuringEject = ejecting.load(); });
        const StorageEjector slow = [&](const QString &) {
            ejecting = true;
            QThread::msleep(800);
            ejecting = false;
            return EjectResult {true, QString()};
        };
        QVERIFY(ejectPanelDevice(f.panel, slow));
        QVERIFY(firedDuringEject);
        QCOMPARE(f.prompt.titles(), QStringList {QStringLiteral("Unmount complete")});
    }

    void refusedWithTheReason()
    {
        Fixture f(QStringLiteral("/"), m_books.path());
        f.answer = {false, QStringLiteral("Error unmounting /dev/sdc1: target is busy")};
        QVERIFY(!ejectPanelDevice(f.panel, f.ejector()));
        QCOMPARE(f.prompt.titles(), QStringList {QStringLiteral("Unmount failure")});
        QCOMPARE(f.prompt.boxes[0].text,
            QStringLiteral("Can't unmount eBook on /<br>Error unmounting /dev/sdc1: target is busy"));
        // The device stays open for another try, and the panel shows the
        // folder it showed before.
        QCOMPARE(f.panel.mode, InternalMemory);
        QCOMPARE(f.panel.deviceRoot, QStringLiteral("/"));
        QVERIFY(f.umount.isEnabled());
        QCOMPARE(f.panel.currentPath, QFileInfo(m_books.path()).canonicalFilePath());
    }

    void aDirectoryIsNotEjected()
    {
        Fixture f(m_books.path(), m_books.path());
        QVERIFY(!ejectPanelDevice(f.panel, f.ejector()));
        QCOMPARE(f.ejected, QStringList());
        QCOMPARE(f.prompt.titles(), QStringList {QStringLiteral("Unmount failure")});
        QVERIFY2(f.prompt.boxes[0].text.endsWith(QStringLiteral("it cannot be ejected.")),
            qPrintable(f.prompt.boxes[0].text));
        QCOMPARE(f.panel.currentPath, QFileInfo(m_books.path()).canonicalFilePath());
        QCOMPARE(f.panel.mode, InternalMemory);
    }

    void unsavedOrderKeptByNo()
    {
        Fixture f(QStringLiteral("/"), m_books.path());
        f.panel.setOrderChanged(true);
        f.prompt.answers.enqueue(QVariant(int(UserPrompt::No)));
        QVERIFY(!ejectPanelDevice(f.panel, f.ejector()));
        QCOMPARE(f.prompt.titles(), QStringList {QStringLiteral("cd confirmation")});
        QCOMPARE(f.ejected, QStringList());
        QCOMPARE(f.panel.currentPath, QFileInfo(m_books.path()).canonicalFilePath());
        QVERIFY(f.panel.orderChanged);
    }
};

QTEST_MAIN(TestPanelEject)
#include "tst_paneleject.moc"
