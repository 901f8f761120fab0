/*
 * Each event of a converter run goes to the log sink in two forms through report(), HTML first and
 * plain text second, so a change of wording has to be made in both. Names and error texts are
 * escaped for the HTML form and stay raw in the plain one. The methods keep no state of their own,
 * so the breaks inside the texts decide how calls fit together: some texts start with a break to
 * leave the current line, others end with one, and ok() leaves its line open for move() to
 * continue.
 */
#include "convert/fb2lrflog.h"

namespace {

// A name inside an HTML line: markup characters escaped, blanks kept.
QString html(const QString &text)
{
    // Escaping has to come first: done after the blanks, it would turn the ampersand of each
    // &nbsp; into &amp;. So "a <b" becomes "a&nbsp;&lt;b".
    return text.toHtmlEscaped().replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
}

} // namespace

void Fb2LrfLog::badTemplate()
{
    m_log.report(tr("&nbsp;&nbsp;&nbsp;&nbsp;<br><b><font color=#ff0000>Invalid FB2LRF command line:</font> "
                    "both %INP and %OUT should be present</b><br>"),
        tr("\n    Invalid FB2LRF command line: both %INP and %OUT should be present\n"));
}

void Fb2LrfLog::missingTempDir(const QString &dir)
{
    m_log.report(tr("<br>&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#ff0000>Temporary directory for LRF creation "
                    "does not exist:</font> <font color=#0000ff>%1</font></b><br>")
                     .arg(html(dir)),
        tr("\n    Temporary directory for LRF creation does not exist: %1\n").arg(dir));
}

void Fb2LrfLog::workDirNotCreated(const QString &dir, const QString &reason)
{
    // Both values go in through one arg() call, so a "%2" inside the directory name is not taken
    // for the place of the reason. The reason is escaped without html(), which keeps its blanks
    // ordinary and lets a long message wrap.
    m_log.report(
        tr("<br>&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#ff0000>Can't create a work directory for LRF "
           "creation in</font> <font color=#0000ff>%1</font>: <font color=#ff0000>%2</font></b><br>")
            .arg(html(dir), reason.toHtmlEscaped()),
        tr("\n    Can't create a work directory for LRF creation in %1: %2\n").arg(dir, reason));
}

void Fb2LrfLog::fail()
{
    m_log.report(tr("<b><font color=#ff0000>FAIL</font></b><br>"), tr("FAIL\n"));
}

void Fb2LrfLog::command(const QString &text)
{
    m_log.report(tr("<br>&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#0000ff>%1</font></b><br>").arg(html(text)),
        tr("\n    %1\n").arg(text));
}

// Put together from several reports: heading, reason, program, then a line for each argument. The
// pieces after the reason start with a break instead of ending with one, so the last line stays
// open until lineEnd() closes it.
void Fb2LrfLog::notStarted(const QString &program, const QStringList &arguments, const QString &reason)
{
    m_log.report(tr("<br>&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#ff0000>Can't start process</b></font>"),
        tr("\n    Can't start process:"));
    if (!reason.isEmpty())
        m_log.report(QStringLiteral(" ") + reason.toHtmlEscaped(), QStringLiteral(" ") + reason);
    m_log.report(tr("<br>&nbsp;&nbsp;&nbsp;&nbsp;Command: <b>%1</b>").arg(html(program)),
        tr("\n    Command: %1").arg(program));
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Numbering starts at 0 with the first argument; the program is not counted. The number is
        // filled in first because it cannot bring in a place marker, and the argument's own text,
        // filled in last, is not searched again.
        m_log.report(tr("<br>&nbsp;&nbsp;&nbsp;&nbsp;Param #%1: <b>%2</b>").arg(i).arg(html(arguments[i])),
            tr("\n    Param #%1: <b>%2</b>").arg(i).arg(arguments[i]));
    }
    lineEnd();
}

void Fb2LrfLog::lineEnd()
{
    m_log.report(QStringLiteral("<br>"), QStringLiteral("\n"));
}

void Fb2LrfLog::crashed()
{
    m_log.report(tr("<b><font color=#ff0000>FAIL - Crashed</font></b><br>"), tr("FAIL - Crashed\n"));
}

void Fb2LrfLog::exitCode(int code)
{
    m_log.report(tr("<b><font color=#ff0000>FAIL, exit code=%1</font></b><br>").arg(code),
        tr("FAIL, exit code=%1\n").arg(code));
}

void Fb2LrfLog::cancelled()
{
    m_log.report(tr("<b><font color=#ff0000>FAIL - Cancelled</font></b><br>"), tr("FAIL - Cancelled\n"));
}

void Fb2LrfLog::timedOut(qint64 limitSeconds)
{
    // Whole minutes are shown as minutes, anything else as seconds: 120 gives 2 minutes, 90 stays
    // 90 seconds. The count passed to tr() selects the plural form.
    const QString limit = limitSeconds % 60 == 0 ? tr("%n minute(s)", nullptr, int(limitSeconds / 60))
                                                 : tr("%n second(s)", nullptr, int(limitSeconds));
    const QString text = tr("FAIL - Not finished within %1; the converter was stopped").arg(limit);
    m_log.report(QStringLiteral("<b><font color=#ff0000>%1</font></b><br>").arg(text.toHtmlEscaped()),
        text + QLatin1Char('\n'));
}

void Fb2LrfLog::noOutput(const QString &path)
{
    m_log.report(
        tr("<b><font color=#ff0000>FAIL, no output file</font> <font color=#0000ff>%1</font></b><br>")
            .arg(html(path)),
        tr("FAIL, no output file %1\n").arg(path));
}

void Fb2LrfLog::ok()
{
    m_log.report(tr("<b><font color=#00ff00>OK</font></b>"), tr("OK"));
}

void Fb2LrfLog::move(const QString &from, const QString &to)
{
    m_log.report(tr(", move <b><font color=#0000ff>%1</font></b> to <b><font color=#0000ff>%2</font></b><br>")
                     .arg(html(from), html(to)),
        tr(", move %1 to %2\n").arg(from, to));
}

void Fb2LrfLog::copyFailed(const QString &error)
{
    m_log.report(tr("Copy failed: <font color=#ff0000>%1</font></b>").arg(error.toHtmlEscaped()),
        tr("Copy failed: %1").arg(error));
    lineEnd();
}

void Fb2LrfLog::removeFailed(const QString &error)
{
    m_log.report(tr("Remove failed: <font color=#ff0000>%1</font></b>").arg(error.toHtmlEscaped()),
        tr("Remove failed: %1").arg(error));
    lineEnd();
}

void Fb2LrfLog::moved()
{
    m_log.report(tr("<b><font color=#00ff00>OK</font></b><br>"), tr("OK\n"));
}
