// The eject through UDisks2, against a stand-in service on a private bus:
// which file systems are unmounted, in which order, and what a refusal or a
// missing service reports.

#include "mockudisks.h"

#include "platform/eject.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>

namespace {

QJsonObject drive(const char *name, const char *sibling, bool ejectable = true, bool powerOff = true)
{
    return QJsonObject {
        {"name", name}, {"sibling", sibling}, {"ejectable", ejectable}, {"poweroff", powerOff}};
}

// A null `mount` leaves the key out, while "" stores an empty string. reader() has both, sdb and
// sde1, and no row expects a call on either.
QJsonObject block(const char *name, const char *drive, const char *mount, bool busy = false)
{
    QJsonObject b {{"name", name}, {"drive", drive}, {"busy", busy}};
    if (mount)
        b[QStringLiteral("mount")] = QLatin1String(mount);
    return b;
}

// One reader (internal memory and card: sibling drives of one USB device),
// and a stick that has nothing to do with it.
QJsonObject reader(bool cardBusy = false, bool ejectable = true, bool powerOff = true)
{
    // The flags go to both drives of the reader, but `cardBusy` marks sdc1 alone: it is unmounted
    // second, so its refusal comes when sdb1 is already unmounted.
    return QJsonObject {{"drives",
                            QJsonArray {drive("reader", "/usb/1-1", ejectable, powerOff),
                                drive("card", "/usb/1-1", ejectable, powerOff), drive("stick", "/usb/2-1")}},
        {"blocks",
            QJsonArray {block("sdb", "reader", nullptr), block("sdb1", "reader", "/media/me/READER"),
                block("sdc1", "card", "/media/me/READER SD", cardBusy),
                block("sdd1", "stick", "/media/me/STICK"), block("sde1", "card", "")}}};
}

} // namespace

class TestEject : public QObject
{
    Q_OBJECT

private:
    MockBus m_bus;

private Q_SLOTS:
    void initTestCase()
    {
        const QString why = m_bus.startBus();
        // startBus() gives the reason for a failure, or an empty string. A skip in initTestCase()
        // skips the whole class.
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    // Qt Test calls this after each data row too, even when a failed check left the test early.
    void cleanup() { m_bus.stopUdisks(); }

    void ejects_data()
    {
        QTest::addColumn<QJsonObject>("devices");
        QTest::addColumn<QString>("mountRoot");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("calls");
        QTest::newRow("internal memory: both siblings unmounted before the eject")
            << reader() << QStringLiteral("/media/me/READER") << true << QString()
            << QStringLiteral("Unmount sdb1\nUnmount sdc1\nEject reader\nEject card\nPowerOff reader\n");
        // The drive asked for is ejected first and is the one powered off, while the unmount order
        // stays. "/media/me/READER" is also a prefix of this path and must not win the match.
        QTest::newRow("card, given with a trailing slash")
            << reader() << QStringLiteral("/media/me/READER SD/") << true << QString()
            << QStringLiteral("Unmount sdb1\nUnmount sdc1\nEject card\nEject reader\nPowerOff card\n");
        // Only sdb1 is mounted again, since sdc1 never left.
        QTest::newRow("a busy sibling stops everything, with UDisks2's reason; the storage is mounted again")
            << reader(true) << QStringLiteral("/media/me/READER") << false
            << QStringLiteral("Error unmounting /dev/sdc1: target is busy")
            << QStringLiteral("Unmount sdb1\nUnmount sdc1\nMount sdb1\n");
        // Qt's JSON classes are values: the array and the object taken out are copies, so each
        // changed level has to be stored back.
        QJsonObject refusing = reader();
        QJsonArray drives = refusing[QStringLiteral("drives")].toArray();
        QJsonObject first = drives[0].toObject();
        first[QStringLiteral("refuse")] = true;
        drives[0] = first;
        refusing[QStringLiteral("drives")] = drives;
        QTest::newRow("a refused eject mounts the file systems again")
            << refusing << QStringLiteral("/media/me/READER") << false
            << QStringLiteral("Error ejecting /dev/reader: the drive refused")
            << QStringLiteral("Unmount sdb1\nUnmount sdc1\nEject reader\nMount sdb1\nMount sdc1\n");
        QTest::newRow("a drive that can neither eject nor power off is unmounted")
            << reader(false, false, false) << QStringLiteral("/media/me/READER") << true << QString()
            << QStringLiteral("Unmount sdb1\nUnmount sdc1\n");
        // No calls are expected, so the stick and the reader both stay mounted.
        QTest::newRow("nothing of UDisks2 is mounted there")
            << reader() << QStringLiteral("/home/me/reader-copy") << false
            << QStringLiteral("no drive known to UDisks2 is mounted at /home/me/reader-copy") << QString();
    }

    void ejects()
    {
        QFETCH(QJsonObject, devices);
        QFETCH(QString, mountRoot);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(QString, calls);
        const QString why = m_bus.startUdisks(devices);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const EjectResult r = Platform::ejectStorage(mountRoot, m_bus.address());
        QCOMPARE(r.error, error);
        QCOMPARE(r.ok, ok);
        QCOMPARE(m_bus.calls(), calls);
    }

    void noServiceIsAnErrorNotAHang()
    {
        QElapsedTimer timer;
        timer.start();
        const EjectResult r = Platform::ejectStorage(QStringLiteral("/media/me/READER"), m_bus.address());
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("org.freedesktop.UDisks2")), qPrintable(r.error));
        // The bound lies below the 25 seconds a D-Bus call waits for a reply by default.
        QVERIFY(timer.elapsed() < 15000);
    }

    void noBusIsAnError()
    {
        const EjectResult r = Platform::ejectStorage(
            QStringLiteral("/media/me/READER"), QStringLiteral("unix:path=/nonexistent/shelfwise-bus"));
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("the system bus is not available")), qPrintable(r.error));
    }

    void mountRoots()
    {
        QVERIFY(Platform::isMountRoot(QStringLiteral("/")));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A new temporary directory exists but is no mount point; a missing path must give false
        // too.
        QVERIFY(!Platform::isMountRoot(dir.path()));
        QVERIFY(!Platform::isMountRoot(dir.filePath(QStringLiteral("missing"))));
    }
};

QTEST_GUILESS_MAIN(TestEject)
#include "tst_eject.moc"
