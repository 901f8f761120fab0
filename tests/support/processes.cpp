#include "processes.h"

#include <QFile>
#include <QProcess>

#include <csignal>

bool processGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "PID (COMM) STATE ...": the name may hold blanks and brackets.
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    // A zombie no one has reaped yet, or one being torn down, has ended too.
    return close > 0 && (line.mid(close + 2, 1) == "Z" || line.mid(close + 2, 1) == "X");
}

qint64 endedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}
