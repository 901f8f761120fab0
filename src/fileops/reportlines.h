#pragma once
// The lines copy, move and delete write into their report, each in its plain
// and its HTML form; the sink picks one by the "html_report" setting.

#include <QCoreApplication>
#include <QString>

class LogSink;

class ReportLines
{
    Q_DECLARE_TR_FUNCTIONS(FPanel)

public:
    explicit ReportLines(LogSink &log)
        : m_log(log)
    {
    }

    // Copy, move and convert.
    void transferHeader(bool move, bool convert, const QString &destination);
    void fileOpening(const QString &path);
    void fileOpeningBeforeSkip(const QString &path);
    void skip();
    void ok();
    void notRemoved(const QString &error);
    void endLine();
    void fail(const QString &error);
    // The reason under a line that has already ended.
    void detail(const QString &error);
    void dirOpening(const QString &path);
    void dirClosing(const QString &path, bool ok);

    // Delete.
    void deleteHeader(const QString &directory);
    void deleteFileOpening(const QString &path);
    void deleteOk();
    void deleteDirOpening(const QString &path);
    enum Outcome { Ok, Fail, Skip };
    void deleteDirClosing(const QString &path, Outcome outcome);

    // The run was cancelled between entries: what is not listed above was
    // left as it was.
    void cancelled();

    // A work file of an earlier run that was killed, removed.
    void leftoverRemoved(const QString &path);

    // Blanks so that the results of names shorter than the longest line up.
    void padding(int missing);

    // A path or message as it goes into an HTML line: markup shown as typed,
    // blanks kept.
    static QString html(const QString &text);

private:
    LogSink &m_log;
};
