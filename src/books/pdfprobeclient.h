#pragma once
// The one PDF probe of a program run: started on first need, asked about one
// file at a time over its pipes, and started anew after a crash or a time-out,
// so that only the file at fault goes without. Answers about titles are kept
// for the run by path, size and modification time.
//
// Safe to use from any thread: the engines wait for an answer, the window
// asks and is called back on its own thread. One thread of its own talks to
// the probe.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// While one lives, its thread's waits for the probe call `pump` about every
// 50 ms: an engine run from the window (sort, collection update) keeps the
// window alive through a slow PDF as it does between files.
class PdfProbeWaitPump
{
public:
    explicit PdfProbeWaitPump(std::function<void()> pump);
    ~PdfProbeWaitPump();
    PdfProbeWaitPump(const PdfProbeWaitPump &) = delete;
    PdfProbeWaitPump &operator=(const PdfProbeWaitPump &) = delete;

private:
    std::function<void()> m_pump;
    const std::function<void()> *m_previous;
};

struct PdfAnswer
{
    enum Status {
        Read, // the probe read the file (title and author may still be empty)
        Failed, // damaged, encrypted, crashed the probe, took too long...
        NoProbe, // no probe to ask
        Abandoned, // no one waited for it any more (not kept: asked again next time)
    };
    Status status = Failed;
    QString title, author;
    QByteArray png; // a cover request's first page
    QString problem; // why not Read, for the log
};

class PdfProbeClient
{
public:
    using Ticket = quint64;

    static PdfProbeClient &instance();
    ~PdfProbeClient();

    // Title and author, from what this run already knows or from the probe;
    // waits for the answer (at most the time limit of one file).
    PdfAnswer info(const QString &path);
    // True, with the answer, when `info` would not have to wait for it.
    bool knownInfo(const QString &path, PdfAnswer *answer = nullptr);
    // Asks without waiting. `done` runs later on `context`'s thread with the
    // answer (which `knownInfo` then also gives), unless cancelled first;
    // cancel before `context` goes away.
    Ticket requestInfo(const QString &path, QObject *context, std::function<void(const PdfAnswer &)> done);
    void cancel(Ticket ticket);

    // The first page as a PNG at most `pixels` wide and high; waits.
    PdfAnswer cover(const QString &path, int pixels);

    // Ends the probe and forgets every answer: the next request looks for the
    // probe again (another one installed, another SHELFWISE_PDFPROBE).
    void restart();
    // Time allowed to one file before the probe is ended and started anew.
    void setTimeLimits(int infoMs, int coverMs);
    // Ends the probe for good; whoever waits gets a failure at once.
    void stop();

private:
    struct Job;
    PdfProbeClient();
    PdfAnswer wait(const std::shared_ptr<Job> &job, std::unique_lock<std::mutex> &lock);
    void enqueue(const std::shared_ptr<Job> &job);
    void finish(const std::shared_ptr<Job> &job, const PdfAnswer &answer);
    void serve(); // the probe thread
    QString probeLocked();

    std::mutex m_mutex;
    std::condition_variable m_work; // a job was queued, or stop
    std::condition_variable m_done; // a job was answered
    std::deque<std::shared_ptr<Job>> m_queue;
    std::shared_ptr<Job> m_current; // the one the probe is reading
    QHash<QString, PdfAnswer> m_known; // title answers by fileKey
    QString m_probe; // path of the program; resolved on first need
    bool m_probeLooked = false;
    bool m_restart = false; // end the probe before the next job
    bool m_stopping = false;
    int m_infoLimitMs = 15000;
    int m_coverLimitMs = 20000;
    Ticket m_lastTicket = 0;
    quint64 m_generation = 0; // moves on at restart: older answers are not kept
    std::unique_ptr<QThread> m_thread; // started on first need
};
