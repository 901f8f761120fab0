/*
 * Turns changes of the mount table into signals by comparing it with the list kept from the time
 * before. Mounts present at construction form the first list and are therefore not announced.
 */
#include "readerdb/readerwatch.h"
#include "readerdb/devicefinder.h"

#include <QSet>

namespace {

// Both parts count: another device at the same place, or the same one elsewhere, is a removal plus
// a new mount.
QString key(const MountEntry &e)
{
    return e.id + QLatin1Char('\n') + e.mountPoint;
}

} // namespace

ReaderWatch::ReaderWatch(MountTable *table, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_last(table->entries())
{
    connect(table, &MountTable::changed, this, &ReaderWatch::compare);
}

bool ReaderWatch::isOn(const QString &path, const QString &mountPoint)
{
    if (mountPoint.isEmpty() || path.isEmpty())
        return false;
    // Adding a slash to "/" would give "//", which ordinary paths do not start with.
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

void ReaderWatch::compare()
{
    const QList<MountEntry> now = m_table->entries();
    QSet<QString> before, after;
    for (const MountEntry &e : m_last)
        before.insert(key(e));
    for (const MountEntry &e : now)
        after.insert(key(e));
    const QList<MountEntry> last = m_last;
    // Stored before any signal goes out, so a slot that leads back here compares with the current
    // list.
    m_last = now;
    // Removals first: a reader replaced at the same place is let go before
    // the new one is offered.
    for (const MountEntry &e : last) {
        // Sent for any mount that went, reader or not.
        if (!after.contains(key(e)))
            emit mountRemoved(e.mountPoint);
    }
    for (const MountEntry &e : now) {
        if (before.contains(key(e)))
            continue;
        const QList<DeviceCandidate> found = DeviceFinder::candidates({e.mountPoint});
        if (!found.isEmpty())
            emit readerMounted(found.first().drive);
    }
}
