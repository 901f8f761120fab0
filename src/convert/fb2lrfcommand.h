#pragma once
// The FB2LRF command line and environment, built from the settings' template
// and variable lines before the tool is started.

#include <QString>
#include <QStringList>

struct Fb2LrfPlaceholders
{
    QString fb2lrf; // %FB2LRF
    QString styles; // %STYLES
    QString temp; // %TEMP
    QString input; // %INP
    QString output; // %OUT
};

struct Fb2LrfCommand
{
    QString program;
    QStringList arguments; // each passed as one argument, blanks and quotes kept

    // The program and the arguments joined by blanks, for the log.
    QString displayText() const;
};

// Whether the template names both the input and the output.
bool isValidFb2LrfTemplate(const QString &commandTemplate);

// Splits the template at blanks (empty words dropped) and fills in the
// place-holders of every word in one pass, so a path that itself contains
// "%OUT" is passed as it stands.
Fb2LrfCommand buildFb2LrfCommand(const QString &commandTemplate, const Fb2LrfPlaceholders &values);

// The system environment with the user's VAR=VALUE lines merged in: a new
// name is added, an existing one replaced only with `overrideExisting`.
// Entries and lines without "=" are ignored. Sorted by name.
QStringList mergeFb2LrfEnvironment(
    const QStringList &systemEnvironment, const QString &userLines, bool overrideExisting);
