/*
 * Finds the probe program and turns its answers about a PDF into the title and author of a
 * BookInfo, or into a cover image. Reading and rendering first check the file for the %PDF- header
 * and answer by themselves when it is missing, so the shared PdfProbeClient gets only files that
 * pass. A caller that must not block asks through requestPdfInfo and, once called back, uses
 * readPdfInfo, which can then take the result from the client's kept answers.
 */
#include "books/pdfinfo.h"

#include "books/bookinfo.h"
#include "books/pdfprobeclient.h"
#include "books/xmlhandler.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class PdfInfoText
{
    Q_DECLARE_TR_FUNCTIONS(PdfInfo)
};

// Where a PDF writer may put its header: after a little junk, as some do.
constexpr qint64 kHeaderWindow = 1024;

QString notPdfText()
{
    return PdfInfoText::tr("not a PDF (no %PDF- header)");
}

} // namespace

QString findPdfProbe(const QString &environment, const QString &programDir, const QString &libexecDir)
{
    const QString name = QStringLiteral("shelfwise-pdfprobe");
    // A value that is set but not executable ends the search with an empty result; the usual
    // places are not tried in its stead.
    if (!environment.isEmpty())
        return QFileInfo(environment).isExecutable() ? environment : QString();
    const QStringList places {programDir + QLatin1Char('/') + name,
        QDir::cleanPath(programDir + QStringLiteral("/../libexec/shelfwise/") + name),
        libexecDir + QLatin1Char('/') + name};
    for (const QString &place : places) {
        const QFileInfo file(place);
        if (file.isFile() && file.isExecutable())
            return place;
    }
    return QString();
}

QString pdfProbePath()
{
    return findPdfProbe(qEnvironmentVariable("SHELFWISE_PDFPROBE"), QCoreApplication::applicationDirPath(),
        QStringLiteral(SHELFWISE_LIBEXEC_DIR));
}

QString pdfProbeMissingText()
{
    return PdfInfoText::tr("PDF titles unavailable: shelfwise-pdfprobe not found");
}

bool hasPdfHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The marker counts only when all five of its bytes lie inside the window; an empty file gives
    // no bytes and so false.
    return file.read(kHeaderWindow).contains("%PDF-");
}

bool readPdfInfo(const QString &path, BookInfo &info, QString *problem)
{
    PdfAnswer answer;
    if (!hasPdfHeader(path))
        answer.problem = notPdfText();
    else
        answer = PdfProbeClient::instance().info(path);
    if (answer.status != PdfAnswer::Read) {
        qCDebug(lcBooks) << "PDF not read:" << path << answer.problem;
        if (problem)
            *problem = answer.problem;
        return false;
    }
    // Each field is cut before the test for emptiness, and an empty one leaves what info already
    // holds. A PDF that was read but names neither gives false with problem untouched.
    const QString title = answer.title.left(maxFieldLength);
    const QString author = answer.author.left(maxFieldLength);
    if (!title.isEmpty())
        info.title = title;
    if (!author.isEmpty())
        info.author = author;
    return !title.isEmpty() || !author.isEmpty();
}

bool pdfInfoAtHand(const QString &path)
{
    return !QFileInfo(path).isFile() || !hasPdfHeader(path) || PdfProbeClient::instance().knownInfo(path);
}

quint64 requestPdfInfo(const QString &path, QObject *context, std::function<void()> done)
{
    if (pdfInfoAtHand(path))
        return 0;
    return PdfProbeClient::instance().requestInfo(
        path, context, [done = std::move(done)](const PdfAnswer &) { done(); });
}

void cancelPdfInfo(quint64 ticket)
{
    if (ticket != 0)
        PdfProbeClient::instance().cancel(ticket);
}

QByteArray renderPdfFirstPage(const QString &path, int pixels, QString *problem)
{
    PdfAnswer answer;
    if (!QFileInfo(path).isFile())
        answer.problem = PdfInfoText::tr("no such file");
    else if (!hasPdfHeader(path))
        answer.problem = notPdfText();
    else
        answer = PdfProbeClient::instance().cover(path, pixels);
    if (problem)
        *problem = answer.problem;
    return answer.png;
}
