#pragma once
// Output helpers shared by the headless subcommands: their exit codes, UTF-8
// to a stream, tab-separated fields that stay on one line, and their argument parsing.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>

// The exit codes of every command, the same for all of them; --help and the
// manual page list them from cliExitCodes().
namespace CliExit {
enum : int {
    Done = 0,          // the job was done
    Failed = 1,        // the job failed (reasons on standard error), or its output could not be written
    Usage = 2,         // the command line itself is wrong: command, option or value
    ChooseStorage = 3, // several reader storages found and none chosen with --storage N
};
} // namespace CliExit

struct CliExitCode
{
    int code;
    QString meaning;
};
const QList<CliExitCode> &cliExitCodes();

// Writes to a stream; a failed write to standard output is remembered for
// finishOutput().
void writeUtf8(FILE *stream, const QString &text);
// Flushes standard output (lines reach a pipe as they are made), remembering
// a failed write.
void flushOutput();
// After a command: standard output is flushed, and if any of it could not be
// written, "PREFIX: write error: REASON" goes to standard error and the exit
// code becomes Failed, as the usual Unix tools do. A reader that went away
// (a closed pipe) is no error worth a message.
int finishOutput(const QString &prefix, int code);

// `text` wrapped at word boundaries into lines of at most `width`
// characters, each after `indent` blanks (the first one too); a line break
// in `text` starts a new line.
QString wrapText(const QString &text, int indent, int width = 79);
// One entry of a help list: "  TERM" padded to a column, then `text`
// wrapped beside it.
QString helpEntry(const QString &term, const QString &text);

// Tabs and line breaks would split a field: they become blanks.
QString tsvField(QString text);

class QCommandLineParser;

// Parses the arguments of the subcommand `command` ("sort"). "--help" prints
// its usage under the name the user typed ("shelfwise sort"), where the
// toolkit would give the binary's full path; a wrong argument is a usage
// error (see usageError). Returns -1 to go on, else the exit code: Done after
// the help, Usage after an error.
int parseSubcommand(QCommandLineParser &parser, const QString &command, const QStringList &args);
// "shelfwise COMMAND: REASON" and where to read more, on standard error;
// returns CliExit::Usage.
int usageError(const QString &command, const QString &reason);
