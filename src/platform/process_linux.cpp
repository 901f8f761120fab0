#include "platform/leftovers.h"

#include <cerrno>
#include <signal.h>

namespace Platform {

bool processExists(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only checks: EPERM means it runs under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace Platform
