/*
 * Keeps what is written to the log in memory, with report() passing on one of its two forms by the
 * html_report setting.
 */
#include "recordinglogsink.h"
#include "core/settings.h"

void RecordingLogSink::appendHtml(const QString &fragment)
{
    html << fragment;
    lines << fragment;
    screen += fragment;
}

void RecordingLogSink::appendText(const QString &t)
{
    text << t;
    lines << t;
    screen += t;
}

void RecordingLogSink::report(const QString &htmlForm, const QString &textForm)
{
    if (settings().html_report)
        appendHtml(htmlForm);
    else
        appendText(textForm);
}

void RecordingLogSink::replaceCurrentLine(const QString &t)
{
    // Without a line feed lastIndexOf() gives -1 and the whole screen is cleared; "a\nbc" is cut
    // to "a\n".
    screen.truncate(screen.lastIndexOf(QLatin1Char('\n')) + 1);
    screen += t;
}

void RecordingLogSink::pump()
{
    ++pumps;
}

bool RecordingLogSink::isCancelled() const
{
    return cancelAfterPumps >= 0 && pumps >= cancelAfterPumps;
}

void RecordingLogSink::finish(bool closeNow)
{
    finished = true;
    closedNow = closeNow;
}
