// `shelfwise convert [--lrf] BOOK... [-o DIR | -o FILE.epub] [--force]`:
// FB2 books (plain or zipped) to EPUB, with the converter of the F9 key.

#include "app/cli.h"
#include "app/cli_output.h"
#include "convert/fb2epub.h"
#include "convert/fb2lrf.h"
#include "core/bookconverter.h"
#include "core/logsink.h"
#include "core/replacefile.h"
#include "core/settings.h"
#include "core/workfiles.h"
#include "fileops/fsutil.h"
#include "platform/leftovers.h"
#include "platform/stopsignals.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The converter's report on stdout; the last line it wrote is the reason
// given when a book fails, unless that is a bare "FAIL": then the last line
// that said what went wrong (not the command and its parameters).
class ConvertLog : public LogSink
{
public:
    void appendHtml(const QString &fragment) override { appendText(fragment); }
    void appendText(const QString &text) override
    {
        writeUtf8(stdout, text);
        // A line may come in pieces: the line being written is looked at
        // again as it grows.
        m_current += text;
        const QStringList lines = m_current.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty())
                continue;
            lastLine = trimmed;
            if (trimmed != QLatin1String("FAIL") && !trimmed.startsWith(QLatin1String("Command: "))
                && !trimmed.startsWith(QLatin1String("Param #")))
                lastTelling = trimmed;
        }
        m_current = lines.last();
    }
    QString reason() const { return lastLine == QLatin1String("FAIL") ? lastTelling : lastLine; }
    // A new book begins: what was said of the one before is no reason for it.
    void clearReason()
    {
        lastLine.clear();
        lastTelling.clear();
    }
    void report(const QString &, const QString &textForm) override { appendText(textForm); }
    // Lines reach a pipe as they are written, not when the book is done.
    void pump() override { fflush(stdout); }
    // Ctrl+C or SIGTERM: the outside tool is ended and the work folder goes.
    bool isCancelled() const override { return Platform::stopSignal() != 0; }
    void finish(bool) override { fflush(stdout); }

    QString lastLine;
    QString lastTelling;

private:
    QString m_current; // the line being written, up to here
};

// Work files of interrupted runs in a folder this run writes into, once per
// folder.
void removeLeftovers(const QString &dir, QSet<QString> &cleaned)
{
    if (dir.isEmpty() || cleaned.contains(dir))
        return;
    cleaned.insert(dir);
    for (const QString &path : Platform::removeLeftovers(dir))
        writeUtf8(stderr, QStringLiteral("shelfwise convert: removed %1, left by an interrupted run\n").arg(path));
}

void fail(const QString &book, const QString &reason)
{
    fflush(stdout);
    writeUtf8(stderr, QStringLiteral("shelfwise convert: %1: %2\n").arg(book, reason));
}

// Converts into a private directory beside the target first, so an existing
// target given up with --force is only replaced by a complete book.
bool convertReplacing(
    const BookConverter &convert, const QString &book, const QString &target, ConvertLog &log, QString &reason)
{
    const QTemporaryDir staging(
        WorkFiles::templatePath(QFileInfo(target).absolutePath(), QStringLiteral("convert"), true));
    if (!staging.isValid()) {
        reason = QStringLiteral("cannot write into %1").arg(QFileInfo(target).absolutePath());
        return false;
    }
    const QString staged = staging.filePath(QFileInfo(target).fileName());
    log.clearReason();
    const bool converted = convert(book, staged, log);
    // Stopped: nothing of this book is put in place, not even a finished one;
    // the staging folder goes with whatever is in it.
    if (Platform::stopSignal() != 0) {
        reason = QStringLiteral("cancelled");
        return false;
    }
    if (!converted) {
        reason = log.reason();
        return false;
    }
    // A rename in one step puts the book in place of whatever has the name,
    // a link too, which is replaced and not followed.
    QString error;
    if (!FsUtil::renameReplacing(staged, target, &error)) {
        reason = QStringLiteral("cannot move the book to %1: %2").arg(target, error);
        return false;
    }
    return true;
}

// Each book of an FB2 file into an EPUB of its own, written under its final
// name (the converter replaces a file there only once the new book is
// complete): the first to `target`, an archive's others beside it, named by
// their members. One line per book: "BOOK -> EPUB" on stdout when written,
// the reason on stderr when not.
bool convertToEpubs(const QString &path, const QString &book, const QString &target, ConvertLog &log, bool force)
{
    Fb2EpubConversion conversion(log);
    log.clearReason();
    if (!conversion.open(path)) {
        fail(book, log.reason());
        return false;
    }
    const QStringList members = conversion.books();
    QSet<QString> used {QFileInfo(target).fileName().toLower()};
    bool all = true;
    for (int i = 0; i < members.size() && Platform::stopSignal() == 0; ++i) {
        const QString epub = i == 0 ? target : furtherEpubTarget(members.at(i), target, used);
        QString reason;
        log.clearReason();
        if (i > 0 && existsNoFollow(epub) && !force)
            reason = QStringLiteral("%1 exists; --force replaces it").arg(epub);
        else if (!conversion.convert(i, epub, force))
            reason = Platform::stopSignal() != 0 ? QStringLiteral("cancelled")
                : log.reason().isEmpty()         ? QStringLiteral("conversion failed")
                                                 : log.reason();
        if (!reason.isEmpty()) {
            fail(book, reason);
            all = false;
            continue;
        }
        writeUtf8(stdout, QStringLiteral("%1 -> %2\n").arg(book, epub));
        fflush(stdout);
    }
    return all;
}

} // namespace

int runConvertCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Converts FB2 books (plain or zipped) to EPUB, or with --lrf to LRF, next to each book or into -o."));
    parser.addHelpOption();
    const QCommandLineOption lrf(
        QStringLiteral("lrf"), QStringLiteral("Convert to LRF with the FB2LRF tool."));
    const QCommandLineOption output(QStringList {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Directory for the converted books, or the file name when one book is given."),
        QStringLiteral("DIR|FILE"));
    const QCommandLineOption force(
        QStringLiteral("force"), QStringLiteral("Replace converted books that exist."));
    parser.addOption(lrf);
    parser.addOption(output);
    parser.addOption(force);
    parser.addPositionalArgument(
        QStringLiteral("BOOK"), QStringLiteral("FB2 books, plain or zipped."), QStringLiteral("BOOK..."));
    if (const int code = parseSubcommand(parser, QStringLiteral("convert"), args); code >= 0)
        return code;
    const QStringList books = parser.positionalArguments();
    if (books.isEmpty()) {
        writeUtf8(stderr, QStringLiteral("shelfwise convert: no BOOK given\n"));
        return 1;
    }
    const bool toLrf = parser.isSet(lrf);
    const BookConverter convert = toLrf ? BookConverter(convertFb2ToLrf) : BookConverter(convertFb2ToEpub);
    const QLatin1String targetSuffix = toLrf ? QLatin1String(".lrf") : QLatin1String(".epub");

    QString outputDir;
    QString outputFile;
    if (parser.isSet(output)) {
        const QString o = parser.value(output);
        if (QFileInfo(o).isDir()) {
            outputDir = o;
        } else if (o.endsWith(targetSuffix, Qt::CaseInsensitive)) {
            if (books.size() > 1) {
                writeUtf8(
                    stderr, QStringLiteral("shelfwise convert: -o FILE takes one BOOK; give a directory\n"));
                return 1;
            }
            outputFile = o;
        } else {
            writeUtf8(stderr, QStringLiteral("shelfwise convert: %1: no such directory\n").arg(o));
            return 1;
        }
    }

    // The user's work directory and style sheet apply here as in the window.
    settings().loadSettings();
    Platform::catchStopSignals();
    QSet<QString> cleaned;
    removeLeftovers(settings().epub_tmp_dir, cleaned);
    if (toLrf && settings().fb2lrf_usetmp)
        removeLeftovers(settings().fb2lrf_tmp_dir, cleaned);
    bool allConverted = true;
    for (const QString &book : books) {
        if (Platform::stopSignal() != 0)
            break;
        const QFileInfo info(book);
        QString target = outputFile;
        if (target.isEmpty()) {
            const QString dir = outputDir.isEmpty() ? info.absolutePath() : outputDir;
            target = QDir(dir).filePath(conversionTargetName(info.fileName(), toLrf));
        }
        QString reason;
        ConvertLog log;
        if (!info.isFile()) {
            // A FIFO would block the converter, a device never end.
            reason = !info.exists() ? QStringLiteral("no such file")
                : info.isDir()      ? QStringLiteral("is a directory")
                                    : QStringLiteral("not a regular file");
        } else if (existsNoFollow(target) && !parser.isSet(force)) {
            reason = QStringLiteral("%1 exists; --force replaces it").arg(target);
        } else {
            removeLeftovers(QFileInfo(target).absolutePath(), cleaned);
            // The book's own name may begin with "-": an outside tool gets
            // the absolute path, never taken for an option.
            if (!toLrf) {
                if (!convertToEpubs(info.absoluteFilePath(), book, target, log, parser.isSet(force)))
                    allConverted = false;
                continue;
            }
            if (!convertReplacing(convert, info.absoluteFilePath(), target, log, reason) && reason.isEmpty())
                reason = QStringLiteral("conversion failed");
        }
        if (reason.isEmpty())
            writeUtf8(stdout, QStringLiteral("%1 -> %2\n").arg(book, target));
        if (!reason.isEmpty()) {
            fail(book, reason);
            allConverted = false;
        }
        fflush(stdout);
    }
    // Ended by a signal: the usual exit code of a program it ends.
    if (const int sig = Platform::stopSignal())
        return 128 + sig;
    return allConverted ? 0 : 1;
}
