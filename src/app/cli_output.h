#pragma once
// Output helpers shared by the headless subcommands: UTF-8 to a stream and
// tab-separated fields that stay on one line.

#include <QString>
#include <cstdio>

void writeUtf8(FILE *stream, const QString &text);
// Tabs and line breaks would split a field: they become blanks.
QString tsvField(QString text);
