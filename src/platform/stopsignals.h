#pragma once
// Ctrl+C and SIGTERM for the command line: instead of ending the program at
// once (leaving an outside tool running and work folders behind), they set a
// flag that long work looks at between steps.

namespace Platform {

// From now on SIGINT and SIGTERM only set the flag.
void catchStopSignals();
// The signal that asked to stop, 0 when none came.
int stopSignal();

} // namespace Platform
