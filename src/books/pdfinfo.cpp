#include "books/pdfinfo.h"

#include "books/bookinfo.h"
#include "books/xmlhandler.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Ample for any real file even on a busy machine; a file that takes longer
// is what the limit is for.
constexpr int kInfoTimeoutMs = 15000;
constexpr int kCoverTimeoutMs = 20000;

class PdfInfoText
{
    Q_DECLARE_TR_FUNCTIONS(PdfInfo)
};

// Runs the probe; its standard output, or nothing with the reason.
QByteArray runProbe(const QStringList &args, int timeoutMs, QString &problem)
{
    const QString probe = pdfProbePath();
    if (probe.isEmpty()) {
        problem = PdfInfoText::tr("the PDF reader (shelfwise-pdfprobe) is not installed");
        return QByteArray();
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(probe, args);
    if (!process.waitForStarted(timeoutMs)) {
        problem = PdfInfoText::tr("the PDF reader cannot start: %1").arg(process.errorString());
        return QByteArray();
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        problem = PdfInfoText::tr("gave up after %1 seconds").arg(timeoutMs / 1000);
        return QByteArray();
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        problem = PdfInfoText::tr("the PDF reader crashed on it");
        return QByteArray();
    }
    switch (process.exitCode()) {
    case 0:
        return process.readAllStandardOutput();
    case 4:
        problem = PdfInfoText::tr("encrypted with a password");
        break;
    default:
        problem = PdfInfoText::tr("damaged or not a PDF");
        break;
    }
    return QByteArray();
}

} // namespace

QString pdfProbePath()
{
    const QString name = QStringLiteral("shelfwise-pdfprobe");
    const QString fromEnvironment = qEnvironmentVariable("SHELFWISE_PDFPROBE");
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).isExecutable() ? fromEnvironment : QString();
    const QStringList places {QCoreApplication::applicationDirPath() + QLatin1Char('/') + name,
        QStringLiteral(SHELFWISE_LIBEXEC_DIR "/") + name};
    for (const QString &place : places) {
        if (QFileInfo(place).isExecutable())
            return place;
    }
    return QString();
}

bool readPdfInfo(const QString &path, BookInfo &info, QString *problem)
{
    QString why;
    const QByteArray out
        = runProbe({QStringLiteral("info"), QFileInfo(path).absoluteFilePath()}, kInfoTimeoutMs, why);
    const QJsonObject found = QJsonDocument::fromJson(out).object();
    if (found.isEmpty()) {
        if (!why.isEmpty())
            qCDebug(lcBooks) << "PDF not read:" << path << why;
        if (problem)
            *problem = why;
        return false;
    }
    const QString title = found.value(QLatin1String("title")).toString().left(maxFieldLength);
    const QString author = found.value(QLatin1String("author")).toString().left(maxFieldLength);
    if (!title.isEmpty())
        info.title = title;
    if (!author.isEmpty())
        info.author = author;
    return true;
}

QByteArray renderPdfFirstPage(const QString &path, int pixels, QString *problem)
{
    QString why;
    const QByteArray png = runProbe(
        {QStringLiteral("cover"), QFileInfo(path).absoluteFilePath(), QString::number(pixels)}, kCoverTimeoutMs, why);
    if (problem)
        *problem = why;
    return png;
}
