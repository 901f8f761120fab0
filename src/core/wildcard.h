#pragma once
// File-name wildcards, matched against a whole name: '*' any run of
// characters, '?' any one, "[set]" one of a set ("[!set]" none of it). The
// book types, the hidden files and marking by pattern all use these.

#include <QList>
#include <QRegularExpression>
#include <QString>

class Wildcard
{
public:
    explicit Wildcard(const QString &pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // False for a pattern the engine cannot take, such as an unclosed '['.
    bool isValid() const { return m_error.isEmpty(); }
    // The engine's words for what is wrong; empty when valid.
    QString errorString() const { return m_error; }
    // Never true for an invalid pattern.
    bool matches(const QString &name) const;

private:
    // Most patterns are a fixed text with a leading or trailing asterisk
    // (".*", "*.fb2"), which a plain comparison answers far faster than a
    // regular expression over thousands of names.
    enum Kind { Exact, Prefix, Suffix, Inside, Expression };
    Kind m_kind = Expression;
    QString m_text;
    Qt::CaseSensitivity m_cs;
    QRegularExpression m_expression;
    QString m_error;
};

// A comma-separated list of wildcards ("*.fb2, *.fb2.zip"). Blanks around a
// piece are not part of it, empty pieces are dropped, and pieces that are not
// valid patterns never match.
class WildcardList
{
public:
    WildcardList() = default;
    WildcardList(const QString &list, Qt::CaseSensitivity cs);
    // True when any of the patterns matches the whole name.
    bool matches(const QString &name) const;

    // The first piece that is not a valid pattern, and the engine's words
    // for it; both empty when every piece is valid. Where a list is typed
    // for one use (marking), a bad piece is reported rather than skipped.
    QString invalidPattern() const { return m_invalid; }
    QString errorString() const { return m_error; }

private:
    QList<Wildcard> m_patterns;
    QString m_invalid;
    QString m_error;
};
