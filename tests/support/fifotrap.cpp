#include "fifotrap.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoTrap::FifoTrap(const QString &path)
    : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    m_created = ::mkfifo(name.constData(), 0644) == 0;
    if (!m_created)
        return;
    m_thread = std::thread([this, name] {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + seconds(5);
        while (!m_done) {
            std::this_thread::sleep_for(milliseconds(20));
            if (steady_clock::now() < deadline)
                continue;
            // Opening the writing end without blocking succeeds only while
            // someone has the reading end open, that is, is stuck in open().
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_sprung = true;
                ::close(fd);
            }
        }
    });
}

FifoTrap::~FifoTrap()
{
    m_done = true;
    if (m_thread.joinable())
        m_thread.join();
}
