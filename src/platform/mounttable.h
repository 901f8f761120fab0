#pragma once
// The machine's mount table, and word when it changes: how a reader plugged
// in or pulled out while the program runs is noticed. One source per OS.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

struct MountEntry
{
    // Tells two mounts at the same place apart (a reader unplugged and
    // another plugged in at the same path); empty where the OS gives none.
    QString id;
    QString mountPoint; // absolute, no trailing '/' except for "/"
};

class MountTable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The mounts now, in the table's order.
    virtual QList<MountEntry> entries() = 0;

Q_SIGNALS:
    // Something was mounted or unmounted; read entries() again.
    void changed();
};

namespace Platform {

// The system's table: a watch on /proc/self/mountinfo on Linux, a poll of
// the mounted volumes elsewhere.
std::unique_ptr<MountTable> systemMountTable();

// The lines of /proc/self/mountinfo: mount id and mount point (octal escapes
// such as "\040" for a space decoded). Malformed lines are skipped.
QList<MountEntry> parseMountInfo(const QByteArray &text);

} // namespace Platform
