#pragma once
// Processes as tests look at them: whether one has ended, and the id of one
// that has.

#include <QtGlobal>

// An orphan that ended may stay a zombie for a while when nothing reaps it
// (as in a container whose first process does not); a zombie runs no more.
bool processGone(qint64 pid);

// The id of a process that has ended (and been reaped).
qint64 endedProcessId();
