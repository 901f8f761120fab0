#include "core/booktype.h"
#include "core/settings.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

QRegularExpression wildcardExpression(const QString &pattern)
{
    // An unclosed bracket set is an error rather than a literal '['.
    int open = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (open < 0 && c == QLatin1Char('['))
            open = i;
        else if (open >= 0 && c == QLatin1Char(']')) {
            // A ']' right after '[' or '[!' is a member of the set, not its end.
            const bool negated = open + 1 < pattern.size() && pattern.at(open + 1) == QLatin1Char('!');
            if (i > open + 1 + (negated ? 1 : 0))
                open = -1;
        }
    }
    if (open >= 0)
        return QRegularExpression(QStringLiteral("("));
    return QRegularExpression(
        QRegularExpression::wildcardToRegularExpression(pattern),
        QRegularExpression::CaseInsensitiveOption);
}

bool matchesWildcardList(const QString &name, const QString &patternList)
{
    // Lists are few and short-lived; compiled expressions are kept per list.
    static QHash<QString, QList<QRegularExpression>> compiled;
    auto it = compiled.find(patternList);
    if (it == compiled.end()) {
        if (compiled.size() > 64)
            compiled.clear();
        QList<QRegularExpression> list;
        const QStringList pieces = patternList.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &piece : pieces) {
            QRegularExpression re = wildcardExpression(piece);
            if (re.isValid())
                list.append(re);
        }
        it = compiled.insert(patternList, list);
    }
    for (const QRegularExpression &re : *it) {
        if (re.match(name).hasMatch())
            return true;
    }
    return false;
}

bool matchesFb2Pattern(const QString &name)
{
    // Patterns apply to the file name, not to the directories above it.
    return matchesWildcardList(QFileInfo(name).fileName(), settings().fb2_pattern);
}

BookType bookType(const QString &name)
{
    if (name.endsWith(QLatin1String(".lrf")))
        return Lrf;
    if (name.endsWith(QLatin1String(".pdf")))
        return Pdf;
    if (name.endsWith(QLatin1String(".rtf")))
        return Rtf;
    if (name.endsWith(QLatin1String(".txt")))
        return Txt;
    if (name.endsWith(QLatin1String(".epub")))
        return Epub;
    return matchesFb2Pattern(name) ? Fb2 : NotBook;
}
