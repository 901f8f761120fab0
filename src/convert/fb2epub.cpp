#include "convert/fb2epub.h"

#include "books/fb2tolerant.h"
#include "convert/epubarchive.h"
#include "convert/epubchapters.h"
#include "convert/epubmetadata.h"
#include "convert/fb2epubreport.h"
#include "convert/fb2source.h"
#include "core/bookconverter.h"
#include "core/replacefile.h"
#include "core/workfiles.h"
#include "core/settings.h"
#include "core/writeall.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {

class Fb2EpubText
{
    Q_DECLARE_TR_FUNCTIONS(Fb2Epub)
};

// The destination appears whole or not at all.
bool copyToDestination(const QString &archivePath, const QString &destination, bool replace, QString &reason)
{
    if (!replace && existsNoFollow(destination)) {
        reason = Fb2EpubText::tr("%1 already exists").arg(destination);
        return false;
    }
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly)) {
        reason = archive.errorString();
        return false;
    }
    const QByteArray bytes = archive.readAll();
    ReplacingFile target(destination);
    if (!target.open() || !writeAll(target.device(), bytes) || !target.commit()) {
        reason = target.errorString();
        return false;
    }
    return true;
}

QString titleFromFileName(const QString &path)
{
    QString name = conversionTargetName(QFileInfo(path).fileName(), false);
    name.chop(int(qstrlen(".epub")));
    return name;
}

// Whether the user asked to stop, looked at between the steps of a book.
// Asked at most every few milliseconds, so that it can be looked at per block,
// and the log gets its events then too (the Cancel button of a window).
class StopCheck
{
public:
    explicit StopCheck(LogSink &log)
        : m_log(log)
    {
        m_clock.start();
    }
    bool operator()()
    {
        if (!m_stopped && m_clock.elapsed() >= kIntervalMs) {
            m_clock.restart();
            m_log.pump();
            m_stopped = m_log.isCancelled();
        }
        return m_stopped;
    }
    // Looked at now, whatever the interval.
    bool now()
    {
        m_stopped = m_stopped || m_log.isCancelled();
        return m_stopped;
    }

private:
    static constexpr qint64 kIntervalMs = 20;
    LogSink &m_log;
    QElapsedTimer m_clock;
    bool m_stopped = false;
};

// One book's text into one EPUB file.
bool convertBook(const QByteArray &fb2, const QString &fallbackTitle, const QString &destination, bool replace,
    Fb2EpubReport &report, StopCheck &stop)
{
    const std::function<bool()> stopped = [&stop] { return stop(); };
    const auto cancelled = [&] {
        report.cancelled();
        return false;
    };
    Fb2Tree tree;
    Fb2Repairs repairs;
    // A book with a few faults is read by the recovering parse. One that even
    // that cannot read is reported with the first error in the book itself
    // (a later one would point into the recovered text).
    bool firstParse = true;
    qint64 errorLine = 0;
    qint64 errorColumn = 0;
    QString errorMessage;
    const auto parse = [&](const QByteArray &document) {
        const bool parsed = tree.parse(document, stopped);
        if (!parsed && firstParse) {
            errorLine = tree.errorLine();
            errorColumn = tree.errorColumn();
            errorMessage = tree.errorMessage();
        }
        firstParse = false;
        return parsed;
    };
    // A fault that kept the recovery from the book (a NUL byte, an entity
    // loop, a byte of another encoding) is told rather than the first error.
    Fb2Fault fault;
    if (!readFb2Tolerant(fb2, parse, repairs, stopped, &fault)) {
        if (stop.now())
            return cancelled();
        if (!fault.message.isEmpty())
            report.parseError(fault.line, fault.column, fault.message);
        else
            report.parseError(errorLine, errorColumn, errorMessage);
        return false;
    }
    if (repairs.faults > 0)
        report.repaired(repairs.faults, repairs.firstLine);

    report.buildStart();
    if (tree.child(tree.root(), Fb2Tag::Body) < 0) {
        report.noBody();
        return false;
    }
    EpubBook book;
    const QHash<QString, int> images = readEpubMetadata(tree, fb2, fallbackTitle, book, &report);
    if (stop.now() || !EpubChapters(tree, book, images, stopped).build())
        return cancelled();

    // A private work area per conversion: two conversions never share files,
    // and nothing is left behind, whatever the outcome.
    const QString workDirectory = settings().epub_tmp_dir;
    if (workDirectory.isEmpty() || !QFileInfo(workDirectory).isDir()) {
        report.noWorkDirectory(workDirectory);
        return false;
    }
    const QString areaTemplate = WorkFiles::templatePath(workDirectory, QStringLiteral("epub"), false);
    const QTemporaryDir area(areaTemplate);
    if (!area.isValid()) {
        report.directoryNotCreated(areaTemplate);
        return false;
    }
    const QString archivePath = area.filePath(QFileInfo(destination).fileName());
    if (!writeEpubArchive(book, settings().EPUB_styles, archivePath, report, stopped))
        return stop.now() ? cancelled() : false;
    // The last moment a stop leaves nothing behind.
    if (stop.now())
        return cancelled();

    report.copyStart();
    QString reason;
    if (!copyToDestination(archivePath, destination, replace, reason)) {
        report.copyFailed(reason);
        return false;
    }
    report.copied();
    return true;
}

} // namespace

struct Fb2EpubConversion::Private
{
    explicit Private(LogSink &log)
        : report(log)
        , stop(log)
    {
    }
    Fb2EpubReport report;
    StopCheck stop;
    Fb2Source input;
    QString source;
};

Fb2EpubConversion::Fb2EpubConversion(LogSink &log)
    : d(std::make_unique<Private>(log))
{
}

Fb2EpubConversion::~Fb2EpubConversion() = default;

bool Fb2EpubConversion::open(const QString &source)
{
    d->source = source;
    d->report.parseStart();
    QString reason;
    if (!d->input.open(source, reason)) {
        d->report.sourceNotRead(source, reason);
        return false;
    }
    // An archive's books each get an EPUB of their own, so none is dropped unseen.
    if (d->input.members().size() > 1)
        d->report.archiveBooks(int(d->input.members().size()));
    return true;
}

QStringList Fb2EpubConversion::books() const
{
    return d->input.zipped() ? d->input.members() : QStringList {QString()};
}

bool Fb2EpubConversion::convert(int index, const QString &destination, bool replace)
{
    const QStringList members = books();
    if (index > 0) {
        d->report.archiveBook(index + 1, members.value(index), destination);
        d->report.parseStart();
    }
    QString reason;
    QByteArray fb2;
    if (!d->input.read(index, fb2, reason)) {
        d->report.sourceNotRead(d->source, reason);
        return false;
    }
    const QString title = titleFromFileName(index == 0 ? d->source : members.value(index));
    return convertBook(fb2, title, destination, replace, d->report, d->stop);
}

bool Fb2EpubConversion::stopped()
{
    return d->stop.now();
}

QString furtherEpubTarget(const QString &member, const QString &first, QSet<QString> &used)
{
    QString base = conversionTargetName(QFileInfo(member).fileName(), false);
    base.chop(int(qstrlen(".epub")));
    if (base.isEmpty())
        base = QStringLiteral("book");
    const QDir dir = QFileInfo(first).dir();
    QString name = base + QStringLiteral(".epub");
    for (int n = 2; used.contains(name.toLower()); ++n)
        name = QStringLiteral("%1 (%2).epub").arg(base).arg(n);
    used.insert(name.toLower());
    return dir.filePath(name);
}

bool convertFb2ToEpub(const QString &source, const QString &destination, LogSink &log)
{
    Fb2EpubConversion conversion(log);
    if (!conversion.open(source))
        return false;
    // The first book goes where the caller asked, the others beside it.
    const QStringList books = conversion.books();
    bool converted = conversion.convert(0, destination);
    QSet<QString> used {QFileInfo(destination).fileName().toLower()};
    for (int i = 1; i < books.size() && !conversion.stopped(); ++i) {
        if (!conversion.convert(i, furtherEpubTarget(books.at(i), destination, used)))
            converted = false;
    }
    return converted;
}
