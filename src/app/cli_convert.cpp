// `shelfwise convert [--lrf] BOOK... [-o DIR | -o FILE.epub] [--force]`:
// FB2 books (plain or zipped) to EPUB, with the converter of the F9 key.

#include "app/cli.h"
#include "app/cli_names.h"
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
// that said what went wrong (not the command and its parameters). That
// reason goes to standard error alone: a whole line that could become it is
// held back until more is said or the book is done.
class ConvertLog : public LogSink
{
public:
    void appendHtml(const QString &fragment) override { appendText(fragment); }
    void appendText(const QString &text) override
    {
        qsizetype start = 0;
        while (start < text.size()) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0) {
                piece(text.mid(start));
                break;
            }
            lineEnd(text.mid(start, end - start));
            start = end + 1;
        }
    }
    QString reason() const { return lastLine == QLatin1String("FAIL") ? lastTelling : lastLine; }
    // A new book begins: what was said of the one before is no reason for it.
    void clearReason()
    {
        lastLine.clear();
        lastTelling.clear();
    }
    // The book is done: what was held back is shown, but for the line that
    // is the reason of its failure (`failure`), which goes to standard error.
    void endBook(const QString &failure = QString())
    {
        if (!failure.isEmpty() && m_heldLine == failure)
            m_held.remove(0, m_held.indexOf(QLatin1Char('\n')) + 1);
        release();
    }
    void report(const QString &, const QString &textForm) override { appendText(textForm); }
    // Lines reach a pipe as they are written, not when the book is done.
    void pump() override { flushOutput(); }
    // Ctrl+C or SIGTERM: the outside tool is ended and the work folder goes.
    bool isCancelled() const override { return Platform::stopSignal() != 0; }
    void finish(bool) override
    {
        release();
        flushOutput();
    }

    QString lastLine;
    QString lastTelling;

private:
    static bool telling(const QString &trimmed)
    {
        return !trimmed.isEmpty() && trimmed != QLatin1String("FAIL")
            && !trimmed.startsWith(QLatin1String("Command: ")) && !trimmed.startsWith(QLatin1String("Param #"));
    }
    void note(const QString &line)
    {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            return;
        lastLine = trimmed;
        if (telling(trimmed))
            lastTelling = trimmed;
    }
    void release()
    {
        writeUtf8(stdout, shownText(m_held));
        m_held.clear();
        m_heldLine.clear();
    }
    // The start of a line (progress: "    Parse FB2"): shown at once.
    void piece(const QString &text)
    {
        release();
        writeUtf8(stdout, shownText(text));
        m_current += text;
        note(m_current);
    }
    void lineEnd(const QString &rest)
    {
        const QString line = m_current + rest;
        const bool begun = !m_current.isEmpty();
        m_current.clear();
        note(line);
        if (begun) {
            writeUtf8(stdout, shownText(rest) + QLatin1Char('\n'));
        } else if (telling(line.trimmed())) {
            release();
            m_held = line + QLatin1Char('\n');
            m_heldLine = line.trimmed();
        } else if (!m_held.isEmpty()) {
            m_held += line + QLatin1Char('\n');
        } else {
            writeUtf8(stdout, shownText(line) + QLatin1Char('\n'));
        }
    }

    QString m_current;  // the line being written, up to here (shown already)
    QString m_held;     // a whole line that may be the reason, and what came after it
    QString m_heldLine; // that line, trimmed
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
    flushOutput();
    writeUtf8(stderr, shownText(QStringLiteral("shelfwise convert: %1: %2\n").arg(book, reason)));
}

// The work directory a setting names, checked once before any book: the
// converter would say the same of every book, without naming the setting.
bool workDirectoryUsable(const QString &key, const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString reason = dir.isEmpty()
        ? QStringLiteral("the setting \"%1\" names no work directory; set it to an existing folder").arg(key)
        : QStringLiteral("the work directory %1 of the setting \"%2\" does not exist; create it, or set the "
                         "setting to an existing folder")
              .arg(dir, key);
    writeUtf8(stderr, QStringLiteral("shelfwise convert: %1 (see shelfwise --help)\n").arg(reason));
    return false;
}

// A converted book is written under a name the toolkit can write: bytes of
// its name that are not UTF-8 become U+FFFD; its folder is the one given.
QString writablePath(const QString &path)
{
    if (!hasEscapedBytes(path))
        return path;
    const QFileInfo file(path);
    return QDir(openablePath(file.path() + QLatin1Char('/'))).filePath(shownText(file.fileName()));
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
        log.endBook(log.reason());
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
        log.endBook(reason);
        if (!reason.isEmpty()) {
            fail(book, reason);
            all = false;
            continue;
        }
        writeUtf8(stdout, shownText(QStringLiteral("%1 -> %2\n").arg(book, epub)));
        flushOutput();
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
    if (books.isEmpty())
        return usageError(QStringLiteral("convert"), QStringLiteral("no BOOK given"));
    const bool toLrf = parser.isSet(lrf);
    const BookConverter convert = toLrf ? BookConverter(convertFb2ToLrf) : BookConverter(convertFb2ToEpub);
    const QLatin1String targetSuffix = toLrf ? QLatin1String(".lrf") : QLatin1String(".epub");

    QString outputDir;
    QString outputFile;
    if (parser.isSet(output)) {
        const QString o = parser.value(output);
        if (QFileInfo(openablePath(o)).isDir()) {
            outputDir = openablePath(o);
        } else if (o.endsWith(targetSuffix, Qt::CaseInsensitive)) {
            if (books.size() > 1)
                return usageError(QStringLiteral("convert"), QStringLiteral("-o FILE takes one BOOK; give a directory"));
            outputFile = writablePath(o);
        } else {
            writeUtf8(stderr, QStringLiteral("shelfwise convert: %1: no such directory\n").arg(shownText(o)));
            return CliExit::Failed;
        }
    }

    // The user's work directory and style sheet apply here as in the window.
    settings().loadSettings();
    if (!toLrf && !workDirectoryUsable(QStringLiteral("epub_tmp_dir"), settings().epub_tmp_dir))
        return CliExit::Failed;
    if (toLrf && settings().fb2lrf_usetmp
        && !workDirectoryUsable(QStringLiteral("fb2lrf_tmp_dir"), settings().fb2lrf_tmp_dir))
        return CliExit::Failed;
    Platform::catchStopSignals();
    QSet<QString> cleaned;
    removeLeftovers(settings().epub_tmp_dir, cleaned);
    if (toLrf && settings().fb2lrf_usetmp)
        removeLeftovers(settings().fb2lrf_tmp_dir, cleaned);
    bool allConverted = true;
    for (const QString &arg : books) {
        if (Platform::stopSignal() != 0)
            break;
        const QString book = shownText(arg);
        const QFileInfo info(openablePath(arg));
        QString target = outputFile;
        if (target.isEmpty()) {
            const QFileInfo given(arg);
            const QString dir = outputDir.isEmpty() ? given.absolutePath() : outputDir;
            target = writablePath(QDir(dir).filePath(conversionTargetName(given.fileName(), toLrf)));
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
            log.endBook(reason);
        }
        if (reason.isEmpty())
            writeUtf8(stdout, shownText(QStringLiteral("%1 -> %2\n").arg(book, target)));
        if (!reason.isEmpty()) {
            fail(book, reason);
            allConverted = false;
        }
        flushOutput();
    }
    // Ended by a signal: the usual exit code of a program it ends.
    if (const int sig = Platform::stopSignal())
        return 128 + sig;
    return allConverted ? CliExit::Done : CliExit::Failed;
}
