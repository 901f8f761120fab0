/*
 * Carries text between the subcommands and the terminal: arguments are parsed and refused here,
 * help is laid out, and output is written as UTF-8. Writes return nothing; the first failure on
 * standard output is kept in one variable for the whole process. A command can therefore print
 * freely, as long as finishOutput() is called last to turn a failure into an exit code. Errors and
 * help from parseSubcommand() go through the same writeUtf8().
 */
#include "app/cli_output.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>

#include <cerrno>
#include <cstring>

namespace {

int gOutputErrno = 0; // why standard output first failed; 0 while it has not

// Call it right after the failed call, before anything else can change errno. EIO stands in when
// no reason was set, so the variable is never 0 after a failure.
void noteOutputError()
{
    if (gOutputErrno == 0)
        gOutputErrno = errno != 0 ? errno : EIO;
}

// The toolkit says "Unknown options: d, a, s, ., f, b, 2." of "-dash.fb2".
// Said for a person: the word as typed, and, for a word of one dash and
// several letters, most likely a file name, that such a name goes after "--".
QString parseErrorText(const QCommandLineParser &parser, const QString &command, const QStringList &args)
{
    const QStringList unknown = parser.unknownOptionNames();
    // Parsing can also fail with every option known, as when a value is missing; the toolkit's own
    // text serves then.
    if (unknown.isEmpty())
        return parser.errorText();
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            break;
        if (arg.startsWith(QLatin1String("--"))) {
            // "--foo=1" is looked up as "foo" and reported as "--foo".
            const QString name = arg.section(QLatin1Char('='), 0, 0);
            if (unknown.contains(name.mid(2)))
                return QStringLiteral("unknown option %1").arg(name);
            continue;
        }
        if (!arg.startsWith(QLatin1Char('-')) || arg.size() < 2)
            continue;
        const QString letters = arg.mid(1);
        // The toolkit reads a word of one dash as single-letter options, so one unknown letter is
        // enough to blame the word.
        const bool hasUnknown = std::any_of(letters.cbegin(), letters.cend(),
            [&unknown](QChar c) { return unknown.contains(QString(c)); });
        if (!hasUnknown)
            continue;
        if (letters.size() == 1)
            return QStringLiteral("unknown option %1").arg(arg);
        return QStringLiteral("unknown option %1 (a file whose name begins with a dash goes after --: "
                              "shelfwise %2 -- %1)")
            .arg(arg, command);
    }
    return parser.errorText();
}

} // namespace

const QList<CliExitCode> &cliExitCodes()
{
    static const QList<CliExitCode> codes = {
        {CliExit::Done, QStringLiteral("done")},
        {CliExit::Failed,
            QStringLiteral("the job failed (the reasons on standard error), or its output could not be written")},
        {CliExit::Usage,
            QStringLiteral("usage: an unknown command or option, a missing or bad value, options that do not go "
                           "together")},
        {CliExit::ChooseStorage,
            QStringLiteral("several reader storages were found and none was chosen: give --storage N")},
    };
    return codes;
}

void writeUtf8(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Cleared first, so that an old errno from some earlier call is not taken for the reason of
    // this failure.
    errno = 0;
    if (fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()) && stream == stdout)
        noteOutputError();
}

void flushOutput()
{
    errno = 0;
    if (fflush(stdout) != 0)
        noteOutputError();
}

int finishOutput(const QString &prefix, int code)
{
    // Output is buffered, so a full disk may show only at this flush. ferror() stays set after a
    // failure, so earlier writes count as well.
    flushOutput();
    if (!ferror(stdout))
        return code;
    // A reader that stopped reading (`| head -1`) wanted no more: quiet, as
    // when the signal of a closed pipe ends the program.
    if (gOutputErrno != EPIPE) {
        const QString reason = QString::fromLocal8Bit(std::strerror(gOutputErrno ? gOutputErrno : EIO));
        writeUtf8(stderr, QStringLiteral("%1: write error: %2\n").arg(prefix, reason));
    }
    // Only success is turned into Failed: 0 becomes 1, but a Usage of 2 stays 2. This holds for a
    // closed pipe too, which only goes without the message.
    return code == CliExit::Done ? CliExit::Failed : code;
}

QString wrapText(const QString &text, int indent, int width)
{
    const QString margin(indent, QLatin1Char(' '));
    QString out;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // With indent 18 and width 79, a line of 55 characters still takes a word of 5 (18 +
            // 55 + 1 + 5 = 79), but not one of 6. A word too long for any line is put on its own,
            // unbroken.
            if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
                out += margin + line + QLatin1Char('\n');
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        out += margin + line + QLatin1Char('\n');
    }
    return out;
}

QString helpEntry(const QString &term, const QString &text)
{
    constexpr int column = 18; // where the texts begin
    const QString head = QStringLiteral("  ") + term;
    const QString body = wrapText(text, column);
    // At least two blanks must part term and text: 14 characters fit (2 + 14 + 2 = 18), while a
    // term of 15 gets a line to itself.
    if (head.size() + 2 > column)
        return head + QLatin1Char('\n') + body;
    // The body starts with 18 blanks, and the head replaces as many as it is long: "sort" makes a
    // head of 6 and leaves 12.
    return head + body.mid(head.size());
}

QString tsvField(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

int usageError(const QString &command, const QString &reason)
{
    const QString name = QStringLiteral("shelfwise ") + command;
    writeUtf8(stderr,
        QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(name, reason));
    return CliExit::Usage;
}

int parseSubcommand(QCommandLineParser &parser, const QString &command, const QStringList &args)
{
    const QString name = QStringLiteral("shelfwise ") + command;
    // parse() takes the first word as the program's name and skips it, so `name` has to lead the
    // list. Unlike process(), it does not end the program on an error. Errors come before help:
    // --help beside an unknown option is a usage error.
    if (!parser.parse(QStringList {name} + args))
        return usageError(command, parseErrorText(parser, command, args));
    if (!parser.isSet(QStringLiteral("help")))
        return -1;
    // The toolkit wraps the option texts, not the description: wrapped here
    // at the same width, so the commands write it as plain sentences.
    parser.setApplicationDescription(wrapText(parser.applicationDescription(), 0).trimmed());
    QString help = parser.helpText();
    const QString program = QCoreApplication::arguments().value(0);
    const qsizetype lineEnd = help.indexOf(QLatin1Char('\n'));
    const qsizetype at = program.isEmpty() ? -1 : help.indexOf(program);
    // Replaced only in the first line, the usage line, so the same text further down in the help
    // stays.
    if (at >= 0 && (lineEnd < 0 || at < lineEnd))
        help.replace(at, program.size(), name);
    writeUtf8(stdout, help);
    return CliExit::Done;
}
