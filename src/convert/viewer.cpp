#include "convert/viewer.h"

#include "core/logging.h"

#include <QFileInfo>

namespace {
// A viewer that chatters for hours keeps only this much for its report.
constexpr qsizetype kOutputLimit = 64 * 1024;
} // namespace

Viewer::Viewer(const QString &program, const QString &path, QObject *context, Report report)
    : m_process(new QProcess(this))
    , m_output(kOutputLimit)
    , m_program(program)
    , m_path(QFileInfo(path).absoluteFilePath())
    , m_context(context)
    , m_report(std::move(report))
{
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &Viewer::on_read);
    connect(m_process, &QProcess::readyReadStandardError, this, &Viewer::on_read);
    connect(m_process, &QProcess::finished, this, &Viewer::on_end);
    connect(m_process, &QProcess::errorOccurred, this, &Viewer::on_error);
    qCDebug(lcConvert) << "viewer" << program << path;
    // Absolute, so that a book name beginning with "-" is not an option.
    m_process->start(program, {QFileInfo(path).absoluteFilePath()}, QIODevice::ReadWrite);
}

QString Viewer::endMessage(const QString &program, const QString &path, int exitCode,
    QProcess::ExitStatus exitStatus, const QString &output)
{
    if (exitCode == 0 && exitStatus == QProcess::NormalExit)
        return QString();
    const QString what = exitStatus == QProcess::CrashExit
        ? tr("The viewer %1 crashed while showing %2.").arg(program, path)
        : tr("The viewer %1 could not show %2: it ended with exit code %3.").arg(program, path).arg(exitCode);
    // Its reason, if it gave one, is at the end of what it printed.
    QStringList lines = output.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return what;
    constexpr int kShownLines = 8;
    return what + QStringLiteral("\n\n") + tr("Its last lines of output:") + QLatin1Char('\n')
        + lines.mid(qMax(0, int(lines.size()) - kShownLines)).join(QLatin1Char('\n'));
}

void Viewer::on_read()
{
    m_output.add(m_process->readAll());
}

void Viewer::on_end(int exitCode, QProcess::ExitStatus exitStatus)
{
    on_read();
    const QString message = endMessage(m_program, m_path, exitCode, exitStatus, m_output.text());
    if (!message.isEmpty())
        tell(message);
    deleteLater();
}

void Viewer::on_error(QProcess::ProcessError error)
{
    // A viewer that never starts would never end: say why, and go.
    if (error != QProcess::FailedToStart)
        return;
    tell(tr("Can't start the viewer %1: %2").arg(m_program, m_process->errorString()));
    deleteLater();
}

void Viewer::tell(const QString &text)
{
    if (m_context && m_report)
        m_report(tr("Viewer status"), text);
}
