#pragma once
// What a running converter prints, shown in the log as it arrives or kept
// for the report of a failure. Shown output behaves as on a terminal: a
// carriage return makes the next text rewrite the current line, so progress
// counters overwrite each other. At most a bounded amount is shown.

#include "convert/outputtail.h"
#include "core/logsink.h"

#include <QCoreApplication>

class ToolOutput
{
    Q_DECLARE_TR_FUNCTIONS(ToolOutput)

public:
    // atLineStart: the log's current line is empty, so the tool's first line
    // does not have to start a new one.
    ToolOutput(LogSink &log, bool live, bool atLineStart, qsizetype limit = OutputTail::defaultLimit);

    void add(const QByteArray &bytes);
    // Live: ends the tool's last line, so the result starts a line of its own.
    void finish();
    // What was kept for a failure report; empty in live mode.
    QString collected() const { return m_live ? QString() : m_tail.text(); }

private:
    void showPart(const QString &part);

    LogSink &m_log;
    OutputTail m_tail; // collect mode
    QStringDecoder m_decoder; // live mode
    qsizetype m_limit;
    qsizetype m_shown = 0;
    bool m_live;
    bool m_atLineStart;
    bool m_started = false;
    bool m_overwrite = false; // a carriage return came: the next text replaces the line
    bool m_cut = false;
};
