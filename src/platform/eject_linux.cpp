// Eject through UDisks2 on the system D-Bus.

#include "platform/eject.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStorageInfo>

#include <algorithm>

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");

// Unmounting writes out what the cache still holds, which takes a while on
// a slow card; the other requests answer at once or not at all.
constexpr int kQueryTimeoutMs = 10000;
constexpr int kUnmountTimeoutMs = 60000;
constexpr int kEjectTimeoutMs = 30000;

struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Eject)
};

// One block device as UDisks2 lists it. `path` and `drive` are D-Bus object paths, not device
// files; `mountPoints` is empty when it holds no file system or is not mounted.
struct Block
{
    QString path;
    QString drive;
    QStringList mountPoints;
};

// `siblingId` is the same for drives that belong to one device; an empty one links it to nothing.
struct Drive
{
    bool ejectable = false;
    bool canPowerOff = false;
    QString siblingId;
};

// A blocking client for UDisks2 that holds one bus connection for its lifetime. load() takes a
// snapshot of all drives and block devices, and call() sends the single requests that act on them.
// Errors travel as text, with an empty string meaning success, so each caller must check before
// going on.
class Udisks2
{
public:
    // m_name is declared before m_bus, so it is already set when the connection is opened under
    // that name. It stays empty for the system bus.
    explicit Udisks2(const QString &busAddress)
        : m_name(busAddress.isEmpty() ? QString() : QStringLiteral("shelfwise-eject"))
        , m_bus(busAddress.isEmpty() ? QDBusConnection::systemBus()
                                     : QDBusConnection::connectToBus(busAddress, m_name))
    {
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
    }
    // Only the connection opened here is closed; the system bus connection is shared by the whole
    // process.
    ~Udisks2()
    {
        if (!m_name.isEmpty())
            QDBusConnection::disconnectFromBus(m_name);
    }

    // Empty on success, else the error's text.
    QString call(const QString &path, const QString &interface, const QString &method, int timeoutMs,
        QDBusMessage *reply = nullptr)
    {
        if (!m_bus.isConnected()) {
            const QString why = m_bus.lastError().message();
            return Tr::tr("the system bus is not available%1")
                .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        }
        QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
        if (interface != QLatin1String("org.freedesktop.DBus.ObjectManager"))
            message << QVariantMap(); // the options every UDisks2 request takes
        // Blocks the calling thread for up to timeoutMs. A timeout comes back as an ordinary error
        // message and is handled below.
        const QDBusMessage answer = m_bus.call(message, QDBus::Block, timeoutMs);
        qCDebug(lcPlatform) << method << path << answer.type() << answer.errorName();
        // Falls back to the error's name because an empty text would be taken for success.
        if (answer.type() == QDBusMessage::ErrorMessage)
            return answer.errorMessage().isEmpty() ? answer.errorName() : answer.errorMessage();
        if (reply)
            *reply = answer;
        return QString();
    }

    // Fills both containers from one GetManagedObjects reply, with drives keyed by object path so
    // that Block::drive can be looked up in them. Objects that are neither a drive nor a block
    // device are passed over.
    QString load(QList<Block> *blocks, QMap<QString, Drive> *drives)
    {
        QDBusMessage reply;
        const QString error = call(kRoot, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
            QStringLiteral("GetManagedObjects"), kQueryTimeoutMs, &reply);
        if (!error.isEmpty())
            return error;
        ManagedObjects objects;
        // Checked first because constFirst() must not be called on an empty list.
        if (reply.arguments().isEmpty())
            return Tr::tr("UDisks2 gave an empty answer");
        reply.arguments().constFirst().value<QDBusArgument>() >> objects;
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            const Interfaces &ifaces = it.value();
            if (ifaces.contains(kDrive)) {
                const QVariantMap &p = ifaces[kDrive];
                Drive d;
                d.ejectable = p.value(QStringLiteral("Ejectable")).toBool();
                d.canPowerOff = p.value(QStringLiteral("CanPowerOff")).toBool();
                d.siblingId = p.value(QStringLiteral("SiblingId")).toString();
                drives->insert(it.key().path(), d);
            }
            if (ifaces.contains(kBlock)) {
                Block b;
                b.path = it.key().path();
                b.drive = qdbus_cast<QDBusObjectPath>(ifaces[kBlock].value(QStringLiteral("Drive"))).path();
                if (ifaces.contains(kFilesystem)) {
                    const auto raw = qdbus_cast<QList<QByteArray>>(
                        ifaces[kFilesystem].value(QStringLiteral("MountPoints")));
                    for (QByteArray mp : raw) {
                        // Each mount point is a byte string with its terminating NUL.
                        while (mp.endsWith('\0'))
                            mp.chop(1);
                        // Cleaned in the same way as the mount root in ejectStorage, which
                        // compares the two as plain text.
                        b.mountPoints.append(QDir::cleanPath(QFile::decodeName(mp)));
                    }
                }
                blocks->append(b);
            }
        }
        return QString();
    }

private:
    QString m_name; // of our own connection to a given bus
    QDBusConnection m_bus;
};

EjectResult failure(const QString &error)
{
    return {false, error};
}

} // namespace

namespace Platform {

// QStorageInfo finds the volume that holds the path, so its root equals the path only at the mount
// itself: with a card at /media/card, that path passes and /media/card/books does not.
bool isMountRoot(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStorageInfo volume(clean);
    return volume.isValid() && QDir::cleanPath(volume.rootPath()) == clean;
}

// Works in a fixed order: find the drive, gather its siblings, unmount everything on them, eject,
// then power off. The drive and block lists are read once at the start and not refreshed between
// the steps.
EjectResult ejectStorage(const QString &mountRoot, const QString &busAddress)
{
    Udisks2 udisks(busAddress);
    QList<Block> blocks;
    QMap<QString, Drive> drives;
    const QString error = udisks.load(&blocks, &drives);
    if (!error.isEmpty())
        return failure(error);

    const QString mountPoint = QDir::cleanPath(mountRoot);
    // The match is exact, so a directory below a mount point finds no holder and ends in the error
    // below.
    const auto holder = std::find_if(
        blocks.cbegin(), blocks.cend(), [&](const Block &b) { return b.mountPoints.contains(mountPoint); });
    if (holder == blocks.cend())
        return failure(Tr::tr("no drive known to UDisks2 is mounted at %1").arg(mountPoint));
    if (!drives.contains(holder->drive))
        return failure(Tr::tr("%1 is not on a drive that can be ejected").arg(mountPoint));

    // The drive and its siblings: the reader refuses to go while either is mounted.
    const QString siblingId = drives[holder->drive].siblingId;
    QStringList group {holder->drive};
    for (auto it = drives.cbegin(); it != drives.cend(); ++it) {
        // Without the test for an empty id, all drives that have none would count as siblings and
        // be unmounted too. With ids A=x, B=x and C empty, ejecting A gives the group A, B.
        if (!siblingId.isEmpty() && it.value().siblingId == siblingId && it.key() != holder->drive)
            group.append(it.key());
    }

    // A busy sibling, or a drive that refuses the eject, would otherwise
    // leave the storage unmounted while the program still shows it as there.
    QStringList unmounted;
    // Done as far as it goes: results are ignored, so the caller gets the error that stopped the
    // eject, not one from mounting again.
    const auto mountAgain = [&] {
        for (const QString &path : std::as_const(unmounted))
            udisks.call(path, kFilesystem, QStringLiteral("Mount"), kQueryTimeoutMs);
    };
    for (const Block &b : blocks) {
        if (!group.contains(b.drive) || b.mountPoints.isEmpty())
            continue;
        const QString e = udisks.call(b.path, kFilesystem, QStringLiteral("Unmount"), kUnmountTimeoutMs);
        if (!e.isEmpty()) {
            // If the internal memory is already unmounted and the card is busy, the memory is
            // mounted again and the card's error is returned.
            mountAgain();
            return failure(e);
        }
        unmounted.append(b.path);
    }
    // Starts only once every mounted file system of the group is unmounted. A drive that is not
    // ejectable is skipped without an error.
    for (const QString &d : group) {
        if (!drives[d].ejectable)
            continue;
        const QString e = udisks.call(d, kDrive, QStringLiteral("Eject"), kEjectTimeoutMs);
        if (!e.isEmpty()) {
            mountAgain();
            return failure(e);
        }
    }
    // One power-off takes the whole device, siblings included.
    if (drives[holder->drive].canPowerOff) {
        const QString e = udisks.call(holder->drive, kDrive, QStringLiteral("PowerOff"), kEjectTimeoutMs);
        if (!e.isEmpty())
            return failure(e);
    }
    // Also reached when no drive could be ejected or powered off: unmounting alone then counts as
    // success.
    return {true, QString()};
}

} // namespace Platform
