#include "app/cli.h"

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
    return QStringLiteral(SHELFWISE_VERSION);
}

QString cliHelpText()
{
    QString out = QStringLiteral("Usage: shelfwise [--demo] [--device DIR]...   open the window\n"
                                 "       shelfwise COMMAND [options] ARGS...     run headless\n"
                                 "\n"
                                 "Options:\n"
                                 "  --demo          open a simulated reader kept in the user's data folder\n"
                                 "  --demo-rebuild  the same, its databases first made anew as the reader does\n"
                                 "                  after a reset (new ids, no reading state, no collections)\n"
                                 "  --device DIR    search the reader in DIR only, not on the mounted drives (repeatable)\n"
                                 "  -h, --help      show this help and exit\n"
                                 "  -v, --version   show the version and exit\n"
                                 "\n"
                                 "Commands:\n");
    for (const CliCommand &c : cliCommands())
        out += QStringLiteral("  %1  %2\n").arg(QLatin1String(c.name), -14).arg(QLatin1String(c.summary));
    out += QStringLiteral("\nRun 'shelfwise COMMAND --help' for the options of one command.\n");
    return out;
}
