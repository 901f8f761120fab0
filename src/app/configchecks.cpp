/*
 * Judges single settings of the configuration dialog and hands back a verdict, changing nothing
 * and showing nothing. The checks share no state and can be called in any order. Most answer yes
 * or no; rule() also returns the parsed parts, which it keeps even when the expression turns out
 * invalid, so that the caller can still show them.
 */
#include "app/configchecks.h"

#include "convert/externaltools.h"
#include "core/replacerule.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace ConfigCheck {

bool executable(const QString &path)
{
    // As the program will run it: a path as it is, a bare name from the PATH.
    return !installedProgram(path).isEmpty();
}

bool readableFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && !info.isDir() && info.isReadable();
}

bool directory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool commandLine(const QString &text)
{
    return text.contains(QLatin1String("%INP")) && text.contains(QLatin1String("%OUT"));
}

bool environment(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Only the presence of '=' is tested: "=x" passes, while a line holding just a space is
        // not empty and fails.
        if (!line.isEmpty() && !line.contains(QLatin1Char('=')))
            return false;
    }
    return true;
}

RuleVerdict rule(const QString &text)
{
    RuleVerdict v;
    if (text.isEmpty())
        return v;
    const auto parsed = parseRule(text);
    if (!parsed) {
        v.kind = RuleVerdict::Unparsable;
        return v;
    }
    v.regexp = parsed->first;
    v.replacement = parsed->second;
    const QRegularExpression re(v.regexp);
    if (re.isValid()) {
        v.kind = RuleVerdict::Valid;
    } else {
        v.kind = RuleVerdict::BadExpression;
        v.error = re.errorString();
    }
    return v;
}

bool criteria(const int levels[3])
{
    bool used[4] = {false, false, false, false};
    for (int i = 0; i < 3; ++i) {
        // The range tests come first because the value then indexes used[]. {3, 1, 0} passes; {0,
        // 2, 0} fails at the third level.
        if (levels[i] < 0 || levels[i] > 3 || used[levels[i]])
            return false;
        used[levels[i]] = true;
    }
    return true;
}

} // namespace ConfigCheck
