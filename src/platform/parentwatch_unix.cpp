#include "platform/parentwatch.h"

#include <chrono>
#include <thread>

#include <unistd.h>

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

namespace Platform {

bool endWithParent(long long parentPid)
{
#ifdef __linux__
    // The kernel sends the signal the moment the parent goes, even to a
    // process stuck in a system call. It is tied to the parent's thread that
    // started us: the PDF probe's client starts it from a thread that lives
    // as long as the probe is wanted, and ends the probe itself before that
    // thread ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // The parent may have gone before the signal was asked for; the pid is
    // given by the parent, as ours may already have been handed to init.
    if (getppid() != pid_t(parentPid))
        return false;
    // Where there is no such signal (and as a second line where there is):
    // an orphan is handed to another parent, which a thread of its own sees
    // whatever the main thread is doing. Polling is all POSIX offers here;
    // the standard input closing tells too, but only between requests, and
    // the serving loop already ends on that.
    std::thread([parentPid] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (getppid() != pid_t(parentPid))
                _exit(3);
        }
    }).detach();
    return true;
}

} // namespace Platform
