#pragma once
// A LogSink for tests: keeps every line and can cancel after N pumps.

#include "core/logsink.h"

#include <QList>
#include <QStringList>

class RecordingLogSink : public LogSink
{
public:
    QStringList html; // fragments given to appendHtml
    QStringList text; // texts given to appendText
    QStringList lines; // both, in order
    // Everything written, as a terminal would show it: replaceCurrentLine
    // overwrites the text after the last line feed.
    QString screen;
    int pumps = 0;
    int cancelAfterPumps = -1; // -1: never cancel
    bool finished = false;
    bool closedNow = false;
    QList<LogProgress> progressReports;

    void appendHtml(const QString &fragment) override;
    void appendText(const QString &t) override;
    void report(const QString &htmlForm, const QString &textForm) override;
    void replaceCurrentLine(const QString &t) override;
    void pump() override;
    bool isCancelled() const override;
    void finish(bool closeNow) override;
    void progress(const LogProgress &p) override { progressReports.append(p); }

    QString all() const { return lines.join(QLatin1Char('\n')); }
};
