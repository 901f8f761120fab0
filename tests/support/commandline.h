#pragma once
// Runs the program as a user would from a shell, with a settings store and
// home of its own, and collects what it printed and how it ended.

#include <QString>
#include <QStringList>

struct CommandLineRun
{
    int exitCode = -1; // -1 when it crashed or did not end in time
    QString out, err;

    // Standard error split into its non-empty lines.
    QStringList errLines() const;
};

// `wrapper`: a program and its arguments to run `program` through (setpriv).
// `environment`: "NAME=VALUE" entries set on top of the private home's.
CommandLineRun runCommandLine(const QString &program, const QStringList &args, const QStringList &wrapper = {},
    const QStringList &environment = {}, int timeoutMs = 120000);
