#include "platform/stopsignals.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int sig)
{
    g_stopSignal = sig;
}
} // namespace

namespace Platform {

void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted: a wait for the child is not broken off by the signal; the
    // flag is looked at when it returns (every 100 ms at most).
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal()
{
    return g_stopSignal;
}

} // namespace Platform
