#include "core/wildcard.h"

Wildcard::Wildcard(const QString &pattern, Qt::CaseSensitivity cs)
    : m_cs(cs)
{
    static const QRegularExpression special(QStringLiteral("[*?\\[\\]\\\\]"));
    const bool anyBefore = pattern.startsWith(QLatin1Char('*'));
    const bool anyAfter = pattern.size() > 1 && pattern.endsWith(QLatin1Char('*'));
    m_text = pattern.mid(anyBefore ? 1 : 0, pattern.size() - (anyBefore ? 1 : 0) - (anyAfter ? 1 : 0));
    // A '/' is never matched by '*' in the expression; keep it that way.
    if (!m_text.contains(special) && !((anyBefore || anyAfter) && m_text.contains(QLatin1Char('/')))) {
        m_kind = anyBefore && anyAfter ? Inside : anyBefore ? Suffix : anyAfter ? Prefix : Exact;
        return;
    }
    const QRegularExpression::PatternOptions options = cs == Qt::CaseInsensitive
        ? QRegularExpression::CaseInsensitiveOption
        : QRegularExpression::NoPatternOption;
    // Converted unanchored first: an unclosed '[' then gets the engine's own
    // words for it rather than a complaint about the anchors added around it.
    const QRegularExpression unanchored(QRegularExpression::wildcardToRegularExpression(
                                            pattern, QRegularExpression::UnanchoredWildcardConversion),
        options);
    if (!unanchored.isValid()) {
        m_error = unanchored.errorString();
        return;
    }
    m_expression = QRegularExpression(QRegularExpression::anchoredPattern(unanchored.pattern()), options);
}

bool Wildcard::matches(const QString &name) const
{
    switch (m_kind) {
    case Exact:
        return name.compare(m_text, m_cs) == 0;
    case Prefix:
        return name.startsWith(m_text, m_cs);
    case Suffix:
        return name.endsWith(m_text, m_cs);
    case Inside:
        return name.contains(m_text, m_cs);
    case Expression:
        return isValid() && m_expression.match(name).hasMatch();
    }
    return false;
}

WildcardList::WildcardList(const QString &list, Qt::CaseSensitivity cs)
{
    // "*.fb2, *.epub" is how people write a list: the blanks around a piece
    // are layout, not part of the pattern.
    const QStringList pieces = list.split(QLatin1Char(','));
    for (const QString &untrimmed : pieces) {
        const QString piece = untrimmed.trimmed();
        if (piece.isEmpty())
            continue;
        Wildcard pattern(piece, cs);
        if (pattern.isValid()) {
            m_patterns.append(pattern);
        } else if (m_invalid.isEmpty()) {
            m_invalid = piece;
            m_error = pattern.errorString();
        }
    }
}

bool WildcardList::matches(const QString &name) const
{
    for (const Wildcard &pattern : m_patterns) {
        if (pattern.matches(name))
            return true;
    }
    return false;
}
