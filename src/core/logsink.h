#pragma once
// Where a long operation writes its report, one line per step, and where it
// learns that the user asked it to stop. LogWidget is the window behind it.

#include <QString>

// How far a long copy has come; shown as a progress bar where there is one.
struct LogProgress
{
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    int filesDone = 0;
    int filesTotal = 0;
};

class LogSink
{
public:
    virtual ~LogSink() = default;

    virtual void appendHtml(const QString &fragment) = 0;
    virtual void appendText(const QString &text) = 0;
    // Writes htmlForm when the "html_report" setting is on, textForm otherwise.
    virtual void report(const QString &htmlForm, const QString &textForm) = 0;
    // Replaces the last line of the report (everything after its last line
    // feed) with `text`: progress that a tool rewrites with carriage returns.
    // A sink that cannot rewrite, such as a terminal, gets a carriage return.
    virtual void replaceCurrentLine(const QString &text) { appendText(QLatin1Char('\r') + text); }
    // Lets the user interface breathe; called after every line.
    virtual void pump() = 0;
    virtual bool isCancelled() const = 0;
    // closeNow: the operation succeeded and may vanish; otherwise wait for OK.
    virtual void finish(bool closeNow) = 0;
    // Called during work that takes long per line (big files); sinks without
    // a progress display ignore it.
    virtual void progress(const LogProgress &) { }
};

// A report nobody reads: for runs whose output is something else.
class NullLogSink : public LogSink
{
public:
    void appendHtml(const QString &) override { }
    void appendText(const QString &) override { }
    void report(const QString &, const QString &) override { }
    void pump() override { }
    bool isCancelled() const override { return false; }
    void finish(bool) override { }
};
