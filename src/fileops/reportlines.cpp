/*
 * Builds each piece of the report as a pair, HTML first and plain text second, and hands both to
 * the sink. The line of an entry is put together from several calls: an opening that leaves the
 * line open, padding, then a result. ok keeps the line open for endLine or notRemoved to finish,
 * while skip, fail and deleteOk end it themselves. Paths and error texts are escaped for the HTML
 * form and go unchanged into the plain one. Nothing but the sink is kept, so short-lived instances
 * can continue each other's lines.
 */
#include "fileops/reportlines.h"

#include "core/logsink.h"

namespace {

// Six blanks in either form; HTML would collapse ordinary ones.
const QString kIndentHtml = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
const QString kIndentText = QStringLiteral("      ");
// OK has no line break of its own, unlike FAIL and SKIP below, because more text may follow it on
// the line.
const QString kOkHtml = QStringLiteral("<b><font color=#00ff00>OK</font></b>");
const QString kFailHtml = QStringLiteral("<b><font color=#ff0000>FAIL</font></b><br>");
const QString kSkipHtml = QStringLiteral("<b><font color=#00ff00>SKIP</font></b><br>");

} // namespace

// Escaping has to come first: the other way round, the ampersand of every inserted blank would be
// escaped as well.
QString ReportLines::html(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
}

void ReportLines::transferHeader(bool move, bool convert, const QString &destination)
{
    QString what = move ? tr("Moving") : tr("Copying");
    if (convert)
        what += tr(" and converting");
    // Both values go in through one arg call, so a "%1" or "%2" inside the destination path stays
    // as typed.
    m_log.report(tr("%1 files to <b><font color=#0000ff>%2</font></b><br><br>").arg(what, html(destination)),
        tr("%1 files to %2\n\n").arg(what, destination));
}

void ReportLines::fileOpening(const QString &path)
{
    m_log.report(
        tr("File: <b><font color=#00c0c0>%1</font></b> ... ").arg(html(path)), tr("File: %1 ...").arg(path));
}

// Differs from fileOpening only in the blank that ends the plain form.
void ReportLines::fileOpeningBeforeSkip(const QString &path)
{
    m_log.report(
        tr("File: <b><font color=#00c0c0>%1</font></b> ... ").arg(html(path)), tr("File: %1 ... ").arg(path));
}

void ReportLines::padding(int missing)
{
    // Zero or less writes nothing, so a caller can pass a plain difference of lengths.
    if (missing <= 0)
        return;
    m_log.report(QStringLiteral("&nbsp;").repeated(missing), QString(missing, QLatin1Char(' ')));
}

void ReportLines::skip()
{
    m_log.report(kSkipHtml, QStringLiteral("SKIP\n"));
}

void ReportLines::ok()
{
    m_log.report(kOkHtml, QStringLiteral("OK"));
}

// Continues the line that ok left open, giving "OK,Not removed", and puts the reason on an
// indented line below.
void ReportLines::notRemoved(const QString &error)
{
    m_log.report(tr(",<b><font color=#ff0000>Not removed</font></b><br>"), tr(",Not removed\n"));
    m_log.report(kIndentHtml + QStringLiteral("<b><font color=#ff0000>%1</font></b><br>").arg(html(error)),
        kIndentText + error + QLatin1Char('\n'));
}

void ReportLines::endLine()
{
    m_log.report(QStringLiteral("<br>"), QStringLiteral("\n"));
}

// Needs a line that is still open: FAIL ends it and the reason follows beneath.
void ReportLines::fail(const QString &error)
{
    m_log.report(kFailHtml, QStringLiteral("FAIL\n"));
    detail(error);
}

void ReportLines::cancelled()
{
    const QString text = tr("Cancelled: the entries not listed above were left as they were.");
    m_log.report(
        QStringLiteral("<b><font color=#ff0000>%1</font></b><br>").arg(html(text)), text + QLatin1Char('\n'));
}

void ReportLines::leftoverRemoved(const QString &path)
{
    m_log.report(tr("Removed <b>%1</b>, left by an interrupted run<br>").arg(html(path)),
        tr("Removed %1, left by an interrupted run\n").arg(path));
}

void ReportLines::detail(const QString &error)
{
    m_log.report(kIndentHtml + QStringLiteral("<b><font color=#ff0000>%1</font></b><br>").arg(html(error)),
        kIndentText + error + QLatin1Char('\n'));
}

void ReportLines::dirOpening(const QString &path)
{
    m_log.report(
        tr("&gt;Dir: <b><font color=#808000>%1</font></b><br>").arg(html(path)), tr(">Dir: %1\n").arg(path));
}

void ReportLines::dirClosing(const QString &path, bool ok)
{
    m_log.report(
        tr("&lt;Dir: <b><font color=#808000>%1</font></b> - ").arg(html(path)), tr("<Dir: %1 - ").arg(path));
    if (ok)
        m_log.report(kOkHtml + QStringLiteral("<br>"), QStringLiteral("OK\n"));
    else
        m_log.report(kFailHtml, QStringLiteral("FAIL\n"));
}

void ReportLines::deleteHeader(const QString &directory)
{
    m_log.report(tr("Remove files from <b><font color=#0000ff>%1</font></b><br><br>").arg(html(directory)),
        tr("Remove files from %1\n").arg(directory));
}

void ReportLines::deleteFileOpening(const QString &path)
{
    m_log.report(
        tr("<font color=#ff0000>File:</font> <b><font color=#00c0c0>%1</font></b> ... ").arg(html(path)),
        tr("File: %1 ... ").arg(path));
}

// Unlike ok this ends the line, so endLine must not follow or a blank line appears.
void ReportLines::deleteOk()
{
    m_log.report(kOkHtml + QStringLiteral("<br>"), QStringLiteral("OK\n"));
}

void ReportLines::deleteDirOpening(const QString &path)
{
    m_log.report(
        tr("<font color=#ff0000>&gt;Dir:</font> <b><font color=#808000>%1</font></b><br>").arg(html(path)),
        tr(">Dir: %1\n").arg(path));
}

// Knows Skip as a third outcome, where dirClosing has only success and failure. The break is added
// for OK alone, as the other two constants bring theirs.
void ReportLines::deleteDirClosing(const QString &path, Outcome outcome)
{
    m_log.report(
        tr("<font color=#ff0000>&lt;Dir:</font> <b><font color=#808000>%1</font></b> - ").arg(html(path)),
        tr("<Dir: %1 - ").arg(path));
    switch (outcome) {
    case Ok:
        m_log.report(kOkHtml + QStringLiteral("<br>"), QStringLiteral("OK\n"));
        break;
    case Fail:
        m_log.report(kFailHtml, QStringLiteral("FAIL\n"));
        break;
    case Skip:
        m_log.report(kSkipHtml, QStringLiteral("SKIP\n"));
        break;
    }
}
