#pragma once
// Output helpers shared by the headless subcommands: UTF-8 to a stream,
// tab-separated fields that stay on one line, and their argument parsing.

#include <QString>
#include <QStringList>
#include <cstdio>

void writeUtf8(FILE *stream, const QString &text);
// Tabs and line breaks would split a field: they become blanks.
QString tsvField(QString text);

class QCommandLineParser;

// Parses the arguments of the subcommand `command` ("sort"). "--help" prints
// its usage under the name the user typed ("shelfwise sort"), where the
// toolkit would give the binary's full path; a wrong argument prints
// "shelfwise sort: REASON" on standard error. Returns -1 to go on, else the
// exit code: 0 after the help, 1 after an error.
int parseSubcommand(QCommandLineParser &parser, const QString &command, const QStringList &args);
