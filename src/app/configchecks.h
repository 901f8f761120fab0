#pragma once
// The verdicts of the configuration dialog's input checks, free of widgets so
// that each can be tested on its own.

#include <QString>

namespace ConfigCheck {

// A program to run: an executable file, or a name found in the PATH.
bool executable(const QString &path);
// A file to read: not a directory, and readable.
bool readableFile(const QString &path);
bool directory(const QString &path);
// The FB2LRF command line must say where the input and the output go.
bool commandLine(const QString &text);
// Every non-empty line is a VAR=VALUE pair.
bool environment(const QString &text);

struct RuleVerdict
{
    enum Kind { Empty, Valid, Unparsable, BadExpression } kind = Empty;
    QString regexp; // for Valid and BadExpression
    QString replacement; // likewise
    QString error; // the expression's error, for BadExpression
};
// An "s/regexp/replacement/" rule text.
RuleVerdict rule(const QString &text);

// levels[i] is the criterion chosen at level i: 0 author, 1 title, 2 date,
// 3 series. Valid when every level has one and no two levels the same.
bool criteria(const int levels[3]);

} // namespace ConfigCheck
