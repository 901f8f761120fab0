#include "platform/mounttable.h"

#include <QStorageInfo>
#include <QTimer>

namespace {

// Where the system gives no word of changes: the mounted volumes looked at
// every two seconds, a change reported when the list differs.
class PolledMountTable : public MountTable
{
public:
    PolledMountTable()
    {
        m_entries = read();
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            QList<MountEntry> now = read();
            if (now.size() == m_entries.size()
                && std::equal(now.cbegin(), now.cend(), m_entries.cbegin(),
                    [](const MountEntry &a, const MountEntry &b) {
                        return a.id == b.id && a.mountPoint == b.mountPoint;
                    }))
                return;
            m_entries = now;
            emit changed();
        });
        timer->start(2000);
    }

    QList<MountEntry> entries() override { return m_entries; }

private:
    static QList<MountEntry> read()
    {
        QList<MountEntry> out;
        for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
            out.append({QString::fromLatin1(v.device()), v.rootPath()});
        return out;
    }

    QList<MountEntry> m_entries;
};

} // namespace

namespace Platform {

std::unique_ptr<MountTable> systemMountTable()
{
    return std::make_unique<PolledMountTable>();
}

} // namespace Platform
