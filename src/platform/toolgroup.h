#pragma once
// An outside tool run as a process group of its own, so that stopping it
// stops whatever it started too, and so that the whole group ends when this
// program dies, even by SIGKILL (nothing of the run is left working on).

#include <QtGlobal>

class QProcess;

namespace Platform {

class ToolGroup
{
public:
    ToolGroup() = default;
    // Ends what is left of the group (children the tool left behind).
    ~ToolGroup();
    ToolGroup(const ToolGroup &) = delete;
    ToolGroup &operator=(const ToolGroup &) = delete;

    // Before `process` starts: it will lead a group of its own.
    static void prepare(QProcess &process);
    // Once it has started: from now on the group dies with this program.
    void watch(qint64 leaderPid);
    // Asks the whole group to end (SIGTERM) / ends it at once (SIGKILL).
    void terminate();
    void kill();
    // Ends what is left of the group and lets go of it.
    void release();

private:
    qint64 m_group = 0;
    int m_lifeline = -1; // write end of the pipe the guard waits on; -1 when none
};

} // namespace Platform
