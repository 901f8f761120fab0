#include "platform/toolgroup.h"

#include "core/logging.h"

#include <QProcess>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace {

// Every descriptor but `keep` closed, so that the guard holds no pipe of
// this program open (a reader of it would never see its end).
void closeAllBut(int keep)
{
#if defined(Q_OS_LINUX) && defined(SYS_close_range)
    if (::syscall(SYS_close_range, 0u, unsigned(keep) - 1u, 0u) == 0
        && ::syscall(SYS_close_range, unsigned(keep) + 1u, ~0u, 0u) == 0)
        return;
#endif
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 0; fd < (limit > 0 ? limit : 1024); ++fd) {
        if (fd != keep)
            ::close(fd);
    }
}

// The guard: a process of the group that waits on a pipe whose only write end
// is this program's. The end of file comes when this program closes it or
// dies in any way; then the guard ends the group, itself included. Only
// async-signal-safe calls: it runs in a fork of a threaded program.
[[noreturn]] void guard(int lifeline, pid_t group)
{
    closeAllBut(lifeline);
    // A stop asked of the group (SIGTERM, a Ctrl+C) leaves the guard to end
    // whatever ignored it.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        ::sigaction(sig, &ignore, nullptr);
    // Joined so that stopping the group stops the guard too.
    ::setpgid(0, group);
    char byte;
    while (::read(lifeline, &byte, 1) != 0) {
        if (errno != EINTR && errno != EAGAIN)
            break;
    }
    ::kill(-group, SIGKILL);
    ::_exit(0);
}

} // namespace

namespace Platform {

void ToolGroup::prepare(QProcess &process)
{
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        // The leader dies with this program even if the guard could not start.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
}

void ToolGroup::watch(qint64 leaderPid)
{
    release();
    if (leaderPid <= 0)
        return;
    m_group = leaderPid;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        qCWarning(lcPlatform) << "no guard for the tool's group: pipe failed," << strerror(errno);
        return;
    }
    const pid_t middle = ::fork();
    if (middle == 0) {
        // Forked twice: the guard is nobody's child here and needs no reaping.
        if (::fork() == 0)
            guard(fds[0], pid_t(m_group));
        ::_exit(0);
    }
    ::close(fds[0]);
    if (middle < 0) {
        qCWarning(lcPlatform) << "no guard for the tool's group: fork failed," << strerror(errno);
        ::close(fds[1]);
        return;
    }
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) { }
    m_lifeline = fds[1];
}

void ToolGroup::terminate()
{
    if (m_group > 0)
        ::kill(-pid_t(m_group), SIGTERM);
}

void ToolGroup::kill()
{
    if (m_group > 0)
        ::kill(-pid_t(m_group), SIGKILL);
}

void ToolGroup::release()
{
    if (m_lifeline >= 0) {
        // The guard sees the end of its pipe and ends the rest of the group.
        ::close(m_lifeline);
        m_lifeline = -1;
    } else if (m_group > 0) {
        kill();
    }
    m_group = 0;
}

ToolGroup::~ToolGroup()
{
    release();
}

} // namespace Platform
