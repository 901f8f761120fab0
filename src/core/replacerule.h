#pragma once
// A compiled "s/regexp/replacement/" rule, and the parser of its text.

#include <QRegularExpression>
#include <QString>
#include <optional>
#include <utility>

struct ReplaceRule
{
    QRegularExpression pattern; // empty pattern = no rule
    QString replacement;        // may hold \1 back-references

    bool isEmpty() const { return pattern.pattern().isEmpty(); }
    // Replaces every match; a rule that is empty or failed to compile changes nothing.
    QString apply(const QString &text) const;
};

// s<d>regexp<d>replacement<d>: gives (regexp, replacement) or nothing.
std::optional<std::pair<QString, QString>> parseRule(const QString &rule);

// Builds a rule from its text and flags; a text that does not parse leaves `rule` as it was.
bool compileRule(ReplaceRule &rule, const QString &text, bool caseSensitive, bool greedy);
