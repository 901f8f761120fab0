/*
 * Runs two child processes for a test: a private D-Bus daemon and, on it, a python-dbusmock
 * service that answers as UDisks2. startBus() must succeed first, since it yields the address that
 * startUdisks() hands to the service. Failures come back as a text, and an empty string means
 * success. Both processes share one temporary folder, which holds the bus socket and the log that
 * calls() reads.
 */
#include "mockudisks.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

namespace {

QString systemPython()
{
    // Debian's python3-dbusmock belongs to the system's Python, which a
    // Python of the user's own earlier in PATH would not see.
    const QString system
        = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills after five seconds, so a hanging child cannot block the test
    // run.
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace

MockBus::MockBus() = default;

MockBus::~MockBus()
{
    // The service goes before the bus it is connected to. The temporary folder is removed later
    // still, with the members, when no process uses it.
    stopUdisks();
    stop(m_daemon);
}

QString MockBus::startBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return QStringLiteral("dbus-daemon is not installed");
    const QString python = systemPython();
    if (python.isEmpty()
        || QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
        return QStringLiteral("python3-dbusmock is not installed");
    // Without forking the child stays the daemon itself, so stop() reaches it. The address is
    // printed on standard output, where the loop below waits for a whole line.
    m_daemon.start(daemon,
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
            QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus"))});
    if (!m_daemon.waitForStarted(10000))
        return QStringLiteral("dbus-daemon does not start: ") + m_daemon.errorString();
    const QDeadlineTimer deadline(20000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(200);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return m_address.isEmpty() ? QStringLiteral("dbus-daemon gave no address") : QString();
}

QString MockBus::startUdisks(QJsonObject parameters)
{
    parameters[QStringLiteral("log")] = m_dir.filePath(QStringLiteral("calls"));
    // An old log would mix the calls of an earlier service into those of the new one.
    QFile::remove(m_dir.filePath(QStringLiteral("calls")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // UDisks2 lives on the system bus; this variable points the child at the private bus instead
    // and leaves the test's own environment alone.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    m_mock.setProcessEnvironment(env);
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_mock.start(systemPython(),
        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
            QStringLiteral(UDISKS2_TEMPLATE), QStringLiteral("-p"),
            QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
    if (!m_mock.waitForStarted(10000))
        return m_mock.errorString();

    // Ready once the name is on the bus.
    const QString name = QStringLiteral("mock-watch");
    bool ready = false;
    {
        // The inner block ends the life of this object before the named connection is closed
        // below.
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
        const QDeadlineTimer deadline(60000);
        // Gives up early when the service has died, instead of waiting out the full minute.
        while (!ready && !deadline.hasExpired() && m_mock.state() == QProcess::Running) {
            ready = bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UDisks2"));
            if (!ready)
                QThread::msleep(100);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return ready ? QString() : QStringLiteral("the UDisks2 stand-in did not come up");
}

void MockBus::stopUdisks()
{
    stop(m_mock);
}

QString MockBus::calls() const
{
    QFile f(m_dir.filePath(QStringLiteral("calls")));
    // A log that does not exist yet reads as no calls.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
