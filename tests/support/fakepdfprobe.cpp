/*
 * Writes a shell script into a temporary folder, points SHELFWISE_PDFPROBE at it and restarts the
 * shared probe client, then puts the variable back on destruction. The script appends to two files
 * beside itself, which starts() and asked() read back line by line. m_program is set only once the
 * script is written and executable, so it also marks that there is something to undo.
 */
#include "fakepdfprobe.h"

#include "books/pdfprobeclient.h"

#include <QFile>

namespace {

const QByteArray script = R"sh(#!/bin/sh
here=$(dirname "$0")
echo started >> "$here/starts"
while IFS= read -r line; do
    path=$(printf '%s\n' "$line" | sed 's/.*"path":"\([^"]*\)".*/\1/')
    echo "$path" >> "$here/asked"
    name=$(basename "$path" .pdf)
    case "$name" in
    crash*) kill -SEGV $$ ;;
    hang*) exec sleep 60 ;;
    slow*) sleep 1 ;;
    esac
    printf '{"author":"Probe","title":"Title of %s"}\n' "$name"
done
)sh";

QStringList lines(const QString &path)
{
    QFile f(path);
    // Until the script has run there is no file, which counts as no lines.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

FakePdfProbe::FakePdfProbe(int limitMs)
{
    const QString program = m_dir.filePath(QStringLiteral("fake-pdfprobe"));
    QFile f(program);
    if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
        return;
    // Flushes the script; Linux also refuses to execute a file still open for writing.
    f.close();
    if (!f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return;
    m_program = program;
    // qgetenv() gives an empty array for an unset variable as for an empty one, hence the flag.
    m_hadVariable = qEnvironmentVariableIsSet("SHELFWISE_PDFPROBE");
    m_saved = qgetenv("SHELFWISE_PDFPROBE");
    qputenv("SHELFWISE_PDFPROBE", program.toLocal8Bit());
    PdfProbeClient::instance().setTimeLimits(limitMs, limitMs);
    PdfProbeClient::instance().restart();
}

FakePdfProbe::~FakePdfProbe()
{
    if (m_program.isEmpty())
        return;
    if (m_hadVariable)
        qputenv("SHELFWISE_PDFPROBE", m_saved);
    else
        qunsetenv("SHELFWISE_PDFPROBE");
    PdfProbeClient::instance().setTimeLimits(15000, 20000);
    PdfProbeClient::instance().restart();
}

int FakePdfProbe::starts() const
{
    return int(lines(m_dir.filePath(QStringLiteral("starts"))).size());
}

QStringList FakePdfProbe::asked() const
{
    return lines(m_dir.filePath(QStringLiteral("asked")));
}
