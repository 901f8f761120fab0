#pragma once
// A FIFO at a given path, for tests that a reader never blocks on one. A
// blocked open() would hang the test for ever, so after a grace period a
// helper thread opens the writing end, which frees the reader, and notes
// that it had to: the test then fails instead of hanging.

#include <QString>

#include <atomic>
#include <thread>

class FifoTrap
{
public:
    explicit FifoTrap(const QString &path);
    ~FifoTrap();

    bool created() const { return m_created; }
    // True when some reader sat blocked in open() until freed.
    bool sprung() const { return m_sprung; }

private:
    QString m_path;
    bool m_created = false;
    std::atomic<bool> m_done {false};
    std::atomic<bool> m_sprung {false};
    std::thread m_thread;
};
