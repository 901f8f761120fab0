/*
 * Keeps the headless subcommands in one table and derives both the lookup and the help text from
 * it. Each row joins a name and a summary with a function that takes the remaining arguments and
 * returns the exit code. A caller finds a row by the word typed and runs its function pointer;
 * nothing here runs a command. Because the help loops over the same rows, a command added to the
 * table is listed without further work.
 */
#include "app/cli.h"
#include "app/cli_output.h"

#include <QCoreApplication>

// Declarations of the subcommands; each is defined in its own file.
int runCollectionsCommand(const QStringList &args);
int runConvertCommand(const QStringList &args);
int runDevicesCommand(const QStringList &args);
int runHistoryCommand(const QStringList &args);
int runRestoreCommand(const QStringList &args);
int runInfoCommand(const QStringList &args);
int runSortCommand(const QStringList &args);

// A new subcommand joins with one line here; any other word is refused.
const QList<CliCommand> &cliCommands()
{
    // Built on the first call and kept until the process ends, so references to the list and
    // pointers to its rows stay valid. The order of the rows is the order in the help.
    static const QList<CliCommand> commands = {
        {"collections", "rebuild the collections of a reader storage (--write saves)", runCollectionsCommand},
        {"convert", "FB2 books to EPUB: convert BOOK... [-o DIR|FILE.epub] [--force]", runConvertCommand},
        {"devices", "drives holding a reader database, and whether it loads", runDevicesCommand},
        {"history", "copies of a storage's reader database kept on this computer", runHistoryCommand},
        {"info", "type, author, title, size and date of book files", runInfoCommand},
        {"restore", "put a copy from the history back: restore --from ID --plan|--write", runRestoreCommand},
        {"sort", "write the sorted order of directories (or --all) into index.order", runSortCommand},
    };
    return commands;
}

// The match is exact and case-sensitive: "info" finds its row, "Info" gives null, so callers must
// test the result before using it. The pointer leads into the static table and must not be
// deleted.
const CliCommand *findCliCommand(const QString &name)
{
    for (const CliCommand &c : cliCommands()) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

QString shelfwiseVersion()
{
    // QStringLiteral needs a string literal at compile time, so the macro has to expand to quoted
    // text, not to a bare number or a variable.
    return QStringLiteral(SHELFWISE_VERSION);
}

QString cliHelpText()
{
    QString out = QStringLiteral("Usage: shelfwise [--demo] [--device DIR]...   open the window\n"
                                 "       shelfwise COMMAND [options] ARGS...     run headless\n"
                                 "\n"
                                 "Options:\n");
    out += helpEntry(QStringLiteral("--demo"), QStringLiteral("open a simulated reader kept in the user's data folder"));
    out += helpEntry(QStringLiteral("--demo-rebuild"),
        QStringLiteral("the same, its databases first made anew as the reader does after a reset (new ids, no "
                       "reading state, no collections)"));
    out += helpEntry(QStringLiteral("--device DIR"),
        QStringLiteral("search the reader in DIR only, not on the mounted drives (repeatable)"));
    out += helpEntry(QStringLiteral("-h, --help"), QStringLiteral("show this help and exit"));
    out += helpEntry(QStringLiteral("-v, --version"), QStringLiteral("show the version and exit"));
    out += QStringLiteral("\nCommands:\n");
    // QLatin1String takes each byte as one character, so names and summaries in the table must
    // stay plain ASCII; UTF-8 letters would come out garbled.
    for (const CliCommand &c : cliCommands())
        out += helpEntry(QLatin1String(c.name), QLatin1String(c.summary));
    out += QStringLiteral("\nExit status:\n");
    for (const CliExitCode &e : cliExitCodes())
        out += helpEntry(QString::number(e.code), e.meaning);
    out += QStringLiteral("\nSettings:\n");
    out += wrapText(QStringLiteral("The commands use the settings of the window, kept in "
                                   "$XDG_CONFIG_HOME/Tallowby/shelfwise.conf (~/.config/Tallowby/shelfwise.conf). "
                                   "A message names a setting by its key, such as \"epub_tmp_dir\": change it in "
                                   "the window (Configuration > Configure...), or in that file, as a line "
                                   "KEY=VALUE in its [Config] section."),
        2);
    out += QStringLiteral("\nRun 'shelfwise COMMAND --help' for the options of one command.\n");
    return out;
}
