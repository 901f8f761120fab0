#include "platform/mounttable.h"
#include "core/logging.h"

#include <QFile>
#include <QSocketNotifier>

namespace {

// The kernel marks /proc/self/mountinfo with POLLPRI when a mount comes or
// goes, which QSocketNotifier reports as an exception on the descriptor. The
// file must be read again after each wake-up to rearm it.
class LinuxMountTable : public MountTable
{
public:
    LinuxMountTable()
    {
        m_file.setFileName(QStringLiteral("/proc/self/mountinfo"));
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            qCWarning(lcPlatform) << "mount table not watched:" << m_file.errorString();
            return;
        }
        m_notifier = new QSocketNotifier(m_file.handle(), QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            read();
            emit changed();
        });
        read();
    }

    QList<MountEntry> entries() override { return m_entries; }

private:
    void read()
    {
        if (!m_file.isOpen())
            return;
        m_file.seek(0);
        // A proc file has no size: read until it ends.
        QByteArray text;
        char buffer[16384];
        for (;;) {
            const qint64 n = m_file.read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, n);
        }
        m_entries = Platform::parseMountInfo(text);
    }

    QFile m_file;
    QSocketNotifier *m_notifier = nullptr; // child
    QList<MountEntry> m_entries;
};

} // namespace

namespace Platform {

std::unique_ptr<MountTable> systemMountTable()
{
    return std::make_unique<LinuxMountTable>();
}

} // namespace Platform
