/*
 * Queues questions about PDFs from many threads and puts them one at a time to a child process, as
 * one line of JSON each way. A caller's request becomes a Job, enqueue places it and starts the
 * thread on first need, and serve takes it, asks through Probe and hands the answer to finish.
 * That wakes the callers blocked in wait and posts the callbacks to the threads of their contexts.
 * One mutex guards the queue, the current job, the kept answers and the flags; it is not held
 * while the probe reads a file or a pump runs.
 */
#include "books/pdfprobeclient.h"

#include "books/pdfinfo.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

class PdfProbeText
{
    Q_DECLARE_TR_FUNCTIONS(PdfInfo)
};

// A first page of 1024 x 1024 pixels is a few megabytes of PNG; an answer
// longer than this is no answer.
constexpr qint64 kMaxAnswerBytes = 64 * 1024 * 1024;
// How often the probe thread looks up from a file to see whether it must stop.
constexpr int kSliceMs = 50;
// Enough answers for any reader; past it the oldest knowledge is dropped whole.
constexpr qsizetype kMaxKnown = 200000;

// The file as it is now: a replaced book is asked about again.
QString fileKey(const QString &path)
{
    // Path, size and modification time on three lines, such as /b/a.pdf, 2048 and 1700000000000. A
    // change in one of them makes a new key, so the old answer is no longer found.
    const QFileInfo file(path);
    return file.absoluteFilePath() + QLatin1Char('\n') + QString::number(file.size()) + QLatin1Char('\n')
        + QString::number(file.lastModified().toMSecsSinceEpoch());
}

// The pump of this thread's innermost PdfProbeWaitPump.
thread_local const std::function<void()> *t_pump = nullptr;

PdfAnswer failed(const QString &problem, PdfAnswer::Status status = PdfAnswer::Failed)
{
    PdfAnswer a;
    a.status = status;
    a.problem = problem;
    return a;
}

} // namespace

PdfProbeWaitPump::PdfProbeWaitPump(std::function<void()> pump)
    : m_pump(std::move(pump))
    , m_previous(t_pump)
{
    // The address is that of the member, which stays put because the class cannot be copied. Pumps
    // nest: each puts back the one before it, so they must be destroyed in reverse order on the
    // thread that made them.
    t_pump = &m_pump;
}

PdfProbeWaitPump::~PdfProbeWaitPump()
{
    t_pump = m_previous;
}

// One question and its answer, shared by the queue, the probe thread and all who wait for it. op,
// path, key and pixels are set before the job is queued and then stay as they are, so the probe
// thread reads them without the lock; the other fields change only with the mutex held.
struct PdfProbeClient::Job
{
    enum Op { Info, Cover };
    Op op = Info;
    QString path; // absolute
    QString key; // fileKey, for an Info job
    int pixels = 0;
    quint64 generation = 0;
    int waiters = 0; // callers blocked in wait()
    struct Callback
    {
        Ticket ticket;
        QObject *context;
        std::function<void(const PdfAnswer &)> done;
    };
    std::vector<Callback> callbacks;
    bool answered = false;
    PdfAnswer answer;
};

PdfProbeClient &PdfProbeClient::instance()
{
    // Destroyed at exit, which ends the probe; on quitting the window it is
    // stopped earlier, so that no cover worker waits out a hanging file.
    static std::unique_ptr<PdfProbeClient> client([] {
        auto *c = new PdfProbeClient;
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [c] { c->stop(); });
        return c;
    }());
    return *client;
}

PdfProbeClient::PdfProbeClient() = default;

PdfProbeClient::~PdfProbeClient()
{
    stop();
}

// The flag is set and the thread taken under the lock, but the wait for the thread runs without
// it: serve needs the mutex to finish its current job. m_stopping is not cleared again, so a later
// enqueue fails its job at once and starts no new thread.
void PdfProbeClient::stop()
{
    std::unique_ptr<QThread> thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        thread = std::move(m_thread);
    }
    m_work.notify_all();
    if (thread)
        thread->wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Whatever is still queued gets its failure now.
    while (!m_queue.empty()) {
        std::shared_ptr<Job> job = m_queue.front();
        m_queue.pop_front();
        job->answered = true;
        job->answer = failed(PdfProbeText::tr("the program is closing"));
    }
    m_done.notify_all();
}

void PdfProbeClient::setTimeLimits(int infoMs, int coverMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_infoLimitMs = infoMs;
    m_coverLimitMs = coverMs;
}

void PdfProbeClient::restart()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_known.clear();
    // A job queued or being read now carries the old generation, so finish hands its answer to the
    // callers without keeping it. The process itself is ended by serve, on the thread that made
    // it.
    ++m_generation;
    m_probeLooked = false;
    m_restart = true;
}

QString PdfProbeClient::probeLocked()
{
    if (!m_probeLooked) {
        m_probe = pdfProbePath();
        m_probeLooked = true;
    }
    return m_probe;
}

bool PdfProbeClient::knownInfo(const QString &path, PdfAnswer *answer)
{
    const QString key = fileKey(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    PdfAnswer found;
    // A missing probe counts as a known answer, so info and requestInfo need not queue a job for
    // it.
    if (probeLocked().isEmpty())
        found = failed(pdfProbeMissingText(), PdfAnswer::NoProbe);
    else if (const auto it = m_known.constFind(key); it != m_known.constEnd())
        found = *it;
    else
        return false;
    if (answer)
        *answer = found;
    return true;
}

PdfAnswer PdfProbeClient::info(const QString &path)
{
    PdfAnswer known;
    if (knownInfo(path, &known))
        return known;
    auto job = std::make_shared<Job>();
    job->op = Job::Info;
    job->path = QFileInfo(path).absoluteFilePath();
    job->key = fileKey(path);
    // The lock is held from here until wait has counted this caller in waiters. Otherwise cancel
    // could find the new job with neither callback nor waiter and drop it from the queue.
    std::unique_lock<std::mutex> lock(m_mutex);
    // The window may have asked already: wait for that answer.
    const auto same = std::find_if(m_queue.begin(), m_queue.end(),
        [&](const std::shared_ptr<Job> &j) { return j->op == Job::Info && j->key == job->key; });
    if (same != m_queue.end())
        job = *same;
    else if (m_current && m_current->op == Job::Info && m_current->key == job->key)
        job = m_current;
    else
        enqueue(job);
    return wait(job, lock);
}

PdfAnswer PdfProbeClient::cover(const QString &path, int pixels)
{
    auto job = std::make_shared<Job>();
    job->op = Job::Cover;
    job->path = QFileInfo(path).absoluteFilePath();
    job->pixels = pixels;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (probeLocked().isEmpty())
        return failed(pdfProbeMissingText(), PdfAnswer::NoProbe);
    enqueue(job);
    return wait(job, lock);
}

PdfProbeClient::Ticket PdfProbeClient::requestInfo(
    const QString &path, QObject *context, std::function<void(const PdfAnswer &)> done)
{
    PdfAnswer known;
    // Tickets start at 1, which leaves 0 free to mean that nothing was asked. The lock is let go
    // before knownInfo, which takes the same mutex.
    std::unique_lock<std::mutex> lock(m_mutex);
    const Ticket ticket = ++m_lastTicket;
    lock.unlock();
    if (knownInfo(path, &known)) {
        QMetaObject::invokeMethod(context, [done, known] { done(known); }, Qt::QueuedConnection);
        return ticket;
    }
    const QString key = fileKey(path);
    lock.lock();
    const Job::Callback callback {ticket, context, std::move(done)};
    if (m_current && m_current->op == Job::Info && m_current->key == key) {
        m_current->callbacks.push_back(callback);
        return ticket;
    }
    for (const std::shared_ptr<Job> &j : m_queue) {
        if (j->op == Job::Info && j->key == key) {
            j->callbacks.push_back(callback);
            return ticket;
        }
    }
    auto job = std::make_shared<Job>();
    job->op = Job::Info;
    job->path = QFileInfo(path).absoluteFilePath();
    job->key = key;
    job->callbacks.push_back(callback);
    enqueue(job);
    return ticket;
}

void PdfProbeClient::cancel(Ticket ticket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto drop = [ticket](const std::shared_ptr<Job> &job) {
        auto &c = job->callbacks;
        c.erase(std::remove_if(c.begin(), c.end(), [ticket](const Job::Callback &cb) { return cb.ticket == ticket; }),
            c.end());
    };
    // The job being read is not taken back here; once an info job has neither callback nor waiter,
    // the stop check in serve gives it up at the next slice.
    if (m_current)
        drop(m_current);
    for (const std::shared_ptr<Job> &job : m_queue)
        drop(job);
    // A file no one waits for any more is not read: walking the cursor over a
    // folder of slow PDFs reads only the one it stops on.
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                      [](const std::shared_ptr<Job> &j) { return j->callbacks.empty() && j->waiters == 0; }),
        m_queue.end());
}

void PdfProbeClient::enqueue(const std::shared_ptr<Job> &job)
{
    if (m_stopping) {
        job->answered = true;
        job->answer = failed(PdfProbeText::tr("the program is closing"));
        return;
    }
    job->generation = m_generation;
    // A title is wanted now, a cover only for a picture: titles go first.
    if (job->op == Job::Info)
        m_queue.insert(std::find_if(m_queue.begin(), m_queue.end(),
                           [](const std::shared_ptr<Job> &j) { return j->op == Job::Cover; }),
            job);
    else
        m_queue.push_back(job);
    if (!m_thread) {
        m_thread.reset(QThread::create([this] { serve(); }));
        m_thread->setObjectName(QStringLiteral("PDF probe"));
        m_thread->start();
    }
    m_work.notify_one();
}

// Called with the lock held and returns with it held. A job that enqueue has already failed is
// answered on entry and returns without waiting.
PdfAnswer PdfProbeClient::wait(const std::shared_ptr<Job> &job, std::unique_lock<std::mutex> &lock)
{
    ++job->waiters;
    const auto answered = [&] { return job->answered; };
    while (!answered()) {
        if (!t_pump) {
            m_done.wait(lock, answered);
            break;
        }
        if (m_done.wait_for(lock, std::chrono::milliseconds(kSliceMs), answered))
            break;
        const std::function<void()> *pump = t_pump;
        // The pump may call this client again, and finish needs the mutex too, so the lock is open
        // while it runs. The answered flag is tested again after relocking.
        lock.unlock();
        (*pump)();
        lock.lock();
    }
    --job->waiters;
    return job->answer;
}

void PdfProbeClient::finish(const std::shared_ptr<Job> &job, const PdfAnswer &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Failures are kept as well: a file that timed out is not tried again until it changes,
    // restart is called or the full store is emptied.
    if (job->op == Job::Info && job->generation == m_generation && answer.status != PdfAnswer::Abandoned) {
        if (m_known.size() >= kMaxKnown)
            m_known.clear();
        m_known.insert(job->key, answer);
    }
    job->answered = true;
    job->answer = answer;
    // Posting under the lock pairs with cancel: once cancel has returned, its callback is gone
    // from the list and this loop no longer touches its context.
    for (const Job::Callback &c : job->callbacks) {
        const auto done = c.done;
        QMetaObject::invokeMethod(c.context, [done, answer] { done(answer); }, Qt::QueuedConnection);
    }
    job->callbacks.clear();
    m_current.reset();
    m_done.notify_all();
}

namespace {

// One probe process, used by the probe thread only.
class Probe
{
public:
    explicit Probe(const QString &program)
        : m_program(program)
    {
    }
    ~Probe() { end(); }

    // A second call returns at once. kill does not wait, so the process gets up to one second to
    // go before its QProcess is destroyed.
    void end()
    {
        if (!m_process)
            return;
        m_process->closeWriteChannel();
        m_process->kill();
        m_process->waitForFinished(1000);
        m_process.reset();
    }

    // The answer to one request line, or the reason there is none. `stop`
    // is looked at between slices of waiting.
    PdfAnswer ask(const QByteArray &request, int limitMs, const std::function<bool()> &stop, QJsonObject &out)
    {
        // The clock starts before the program does, so a slow start uses up part of the same
        // limit.
        QElapsedTimer clock;
        clock.start();
        if (!m_process || m_process->state() != QProcess::Running) {
            end();
            m_process = std::make_unique<QProcess>();
            m_process->setStandardErrorFile(QProcess::nullDevice()); // poppler's complaints
            // With our pid the probe ends when we do, even killed mid-file.
            m_process->start(
                m_program, {QStringLiteral("serve"), QString::number(QCoreApplication::applicationPid())});
            if (!m_process->waitForStarted(limitMs)) {
                const QString why = m_process->errorString();
                end();
                return failed(PdfProbeText::tr("the PDF reader cannot start: %1").arg(why));
            }
        }
        m_process->write(request);
        while (!m_process->canReadLine()) {
            if (stop()) {
                // The program closes, or the cursor left a file that holds
                // the probe: the next file gets a fresh one.
                end();
                return failed(PdfProbeText::tr("no longer wanted"), PdfAnswer::Abandoned);
            }
            if (clock.elapsed() >= limitMs) {
                end(); // the next file gets a fresh probe
                return failed(PdfProbeText::tr("timed out after %1 s").arg(qMax(1, limitMs / 1000)));
            }
            if (m_process->bytesAvailable() > kMaxAnswerBytes) {
                end();
                return failed(PdfProbeText::tr("damaged or not a PDF"));
            }
            // canReadLine is asked once more because a probe may write its answer and then exit; a
            // complete line counts even when the process is gone.
            if (!m_process->waitForReadyRead(kSliceMs) && m_process->state() != QProcess::Running
                && !m_process->canReadLine()) {
                end();
                return failed(PdfProbeText::tr("the PDF helper stopped on this file"));
            }
        }
        const QByteArray line = m_process->readLine();
        out = QJsonDocument::fromJson(line).object();
        const QString error = out.value(QLatin1String("error")).toString();
        if (error == QLatin1String("encrypted"))
            return failed(PdfProbeText::tr("encrypted with a password"));
        // Bytes that are not a JSON object parse to an empty one, so emptiness is a failure. A
        // literal {} is the exception and means a PDF that was read but named no title or author.
        if (!error.isEmpty() || (out.isEmpty() && line.trimmed() != "{}"))
            return failed(PdfProbeText::tr("damaged or not a PDF"));
        PdfAnswer a;
        a.status = PdfAnswer::Read;
        return a;
    }

private:
    QString m_program;
    std::unique_ptr<QProcess> m_process;
};

} // namespace

void PdfProbeClient::serve()
{
    std::unique_ptr<Probe> probe;
    QString program;
    for (;;) {
        std::shared_ptr<Job> job;
        int limitMs = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                break;
            job = m_queue.front();
            m_queue.pop_front();
            m_current = job;
            limitMs = job->op == Job::Info ? m_infoLimitMs : m_coverLimitMs;
            // The old probe is ended here when restart was called or the path has changed. On the
            // first round program is still empty, so a path that was found is taken over from
            // probeLocked.
            if (m_restart || program != probeLocked()) {
                probe.reset();
                m_restart = false;
                program = probeLocked();
            }
        }
        if (program.isEmpty()) {
            finish(job, failed(pdfProbeMissingText(), PdfAnswer::NoProbe));
            continue;
        }
        if (!probe)
            probe = std::make_unique<Probe>(program);
        QJsonObject request {{QStringLiteral("op"), job->op == Job::Info ? QStringLiteral("info") : QStringLiteral("cover")},
            {QStringLiteral("path"), job->path}};
        if (job->op == Job::Cover)
            request.insert(QStringLiteral("pixels"), job->pixels);
        QJsonObject out;
        PdfAnswer answer = probe->ask(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n', limitMs,
            [this, &job] {
                // The mutex is free during ask, so others can queue, join and cancel meanwhile. A
                // cover is given up only when the client stops; an info job also when its last
                // asker has gone.
                std::lock_guard<std::mutex> lock(m_mutex);
                return m_stopping || (job->op == Job::Info && job->callbacks.empty() && job->waiters == 0);
            },
            out);
        if (answer.status == PdfAnswer::Read) {
            answer.title = out.value(QLatin1String("title")).toString();
            answer.author = out.value(QLatin1String("author")).toString();
            if (job->op == Job::Cover)
                answer.png = QByteArray::fromBase64(out.value(QLatin1String("png")).toString().toLatin1());
        } else {
            qCDebug(lcBooks) << "PDF probe on" << job->path << ":" << answer.problem;
        }
        finish(job, answer);
    }
    probe.reset();
}
