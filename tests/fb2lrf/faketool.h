#pragma once
// A stand-in for an outside program, written as a shell script into a
// temporary directory: its first argument picks what it does.

#include <QString>

// Writes the script to `path` and makes it executable. Modes (first argument):
//   copy IN OUT      copies IN to OUT
//   args ... OUT     writes each argument in brackets, one a line, to OUT
//   env OUT          writes LANG, LC_ALL and SHELFWISE_FAKE to OUT
//   progress IN OUT  prints 10%\r20%\r30% without a line end, then copies
//   crlf IN OUT      prints "one\r\ntwo\r\n", then copies
//   fail             prints "bad book" and exits with 2
//   crash            kills itself with SIGSEGV
//   hang PIDFILE     starts two children that sleep for ever, one deaf to
//                    SIGTERM and SIGINT, writes its pid and theirs, waits
//   flood IN OUT     prints 5 MB, then copies
//   quiet            exits with 0 and writes nothing
bool writeFakeTool(const QString &path);
