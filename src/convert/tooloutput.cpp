/*
 * Output takes one of two paths, fixed at construction: collected in m_tail, or decoded here and
 * sent to the log piece by piece through showPart(). Line state carries over between calls to
 * add(), and finish() belongs after the last one.
 */
#include "convert/tooloutput.h"

ToolOutput::ToolOutput(LogSink &log, bool live, bool atLineStart, qsizetype limit)
    : m_log(log)
    , m_tail(limit)
    , m_decoder(outputDecoder())
    , m_limit(limit)
    , m_live(live)
    , m_atLineStart(atLineStart)
{
}

void ToolOutput::add(const QByteArray &bytes)
{
    if (!m_live) {
        m_tail.add(bytes);
        return;
    }
    const QString text = m_decoder.decode(bytes);
    if (text.isEmpty() || m_cut)
        return;
    if (!m_started && !m_atLineStart) {
        // The tool's lines are its own, not the end of the file's log entry.
        m_log.appendText(QStringLiteral("\n"));
        m_atLineStart = true;
    }
    m_started = true;
    // "50%\r60%" gives two parts, the second replacing the first. A carriage return at the very
    // end gives an empty last part, so m_overwrite waits for the next read.
    const QStringList parts = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size() && !m_cut; ++i) {
        if (i > 0)
            m_overwrite = true;
        if (!parts[i].isEmpty())
            showPart(parts[i]);
    }
}

void ToolOutput::showPart(const QString &part)
{
    QString shown = part;
    if (m_shown + shown.size() > m_limit) {
        // Only the room left is filled: with 8 of 10 shown, a part of 5 keeps 2.
        shown.truncate(m_limit - m_shown);
        m_cut = true;
    }
    m_shown += shown.size();
    // "\r\n" ends a line like "\n" alone.
    if (m_overwrite && !shown.startsWith(QLatin1Char('\n')))
        m_log.replaceCurrentLine(shown);
    else
        m_log.appendText(shown);
    m_overwrite = false;
    // An empty part says nothing about the line, so the earlier state stands.
    if (!shown.isEmpty())
        m_atLineStart = shown.endsWith(QLatin1Char('\n'));
    if (m_cut) {
        m_log.appendText(
            QLatin1Char('\n') + tr("[further output of the converter is not shown]") + QLatin1Char('\n'));
        m_atLineStart = true;
    }
    m_log.pump();
}

void ToolOutput::finish()
{
    if (m_live && m_started && !m_atLineStart) {
        m_log.appendText(QStringLiteral("\n"));
        m_atLineStart = true;
    }
}
