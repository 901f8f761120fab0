#pragma once
// Peak resident memory of one stage of a benchmark, on Linux: the kernel's
// high-water mark is reset before the stage and read after it, so what the
// process touched earlier (start-up, generated input) is not counted.

#include <QByteArray>
#include <QFile>

namespace PeakMemory {

// "VmHWM" (peak) or "VmRSS" (now) of this process in kB; -1 where unknown.
inline qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts a stage: the peak becomes what is resident now, which is returned.
inline qint64 reset()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    f.close();
    return statusKb("VmRSS");
}

inline qint64 peakKb()
{
    return statusKb("VmHWM");
}

} // namespace PeakMemory
