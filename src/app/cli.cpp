#include "app/cli.h"

#include <QCoreApplication>

// Declarations of the subcommands; each is defined in its own file.
int runCollectionsCommand(const QStringList &args);
int runDevicesCommand(const QStringList &args);
int runInfoCommand(const QStringList &args);

const QList<CliCommand> &cliCommands()
{
    static const QList<CliCommand> commands = {
        {"collections", "rebuild the collections of a reader storage (--write saves)", runCollectionsCommand},
        {"devices", "drives holding a reader database, and whether it loads", runDevicesCommand},
        {"info", "type, author, title, size and date of book files", runInfoCommand},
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

QString cliHelpText()
{
    QString out = QStringLiteral(
        "Usage: shelfwise [--demo] [--device DIR]...   open the window\n"
        "       shelfwise COMMAND [options] ARGS...     run headless\n\n"
        "Commands:\n");
    for (const CliCommand &c : cliCommands())
        out += QStringLiteral("  %1%2\n").arg(QLatin1String(c.name), -14).arg(QLatin1String(c.summary));
    out += QStringLiteral("\nRun 'shelfwise COMMAND --help' for the options of one command.\n");
    return out;
}
