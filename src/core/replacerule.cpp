/*
 * Splits a rule's text at its delimiter, compiles the first part as a regular expression and keeps
 * the second as the text put in place of each match.
 */
#include "core/replacerule.h"

QString ReplaceRule::apply(const QString &text) const
{
    if (isEmpty() || !pattern.isValid())
        return text;
    QString out = text;
    return out.replace(pattern, replacement);
}

std::optional<std::pair<QString, QString>> parseRule(const QString &rule)
{
    if (rule.size() <= 4 || rule.at(0) != QLatin1Char('s'))
        return std::nullopt;
    const QChar d = rule.at(1);
    if (!rule.endsWith(d))
        return std::nullopt;
    // For "s/_/ /" c is 3, which gives the regexp "_" and the replacement " ". When c is the last
    // character, the closing delimiter is the only one after the regexp, so the text is refused.
    const int c = rule.indexOf(d, 2);
    if (c < 0 || c == rule.size() - 1)
        return std::nullopt;
    QString regexp = rule.mid(2, c - 2);
    QString replacement = rule.mid(c + 1, rule.size() - c - 2);
    if (replacement.contains(d))
        return std::nullopt;
    return std::make_pair(regexp, replacement);
}

bool compileRule(ReplaceRule &rule, const QString &text, bool caseSensitive, bool greedy)
{
    const auto parsed = parseRule(text);
    if (!parsed)
        return false;
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (!greedy)
        options |= QRegularExpression::InvertedGreedinessOption;
    rule.pattern = QRegularExpression(parsed->first, options);
    rule.replacement = parsed->second;
    return true;
}
