#pragma once
// Headless subcommands (`shelfwise info ...`), for scripts and end-to-end tests.
// Each one lives in its own cli_<name>.cpp and is listed in cli.cpp.

#include <QStringList>

struct CliCommand
{
    const char *name;
    const char *summary;
    // Arguments after the subcommand name; returns the process exit code.
    int (*run)(const QStringList &args);
};

const QList<CliCommand> &cliCommands();
const CliCommand *findCliCommand(const QString &name);
// Text for --help (and the manual page): the window and every subcommand.
QString cliHelpText();
QString shelfwiseVersion();
