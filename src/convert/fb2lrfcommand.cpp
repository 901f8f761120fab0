/*
 * Builds the converter's command line and environment from the text of the settings. The template
 * is split into words first and filled afterwards, so the result is a program and an argument list
 * that need no shell quoting. The environment is merged by variable name from the system's entries
 * and the user's lines.
 */
#include "convert/fb2lrfcommand.h"

#include <QMap>
#include <QRegularExpression>

namespace {

// Name before the first "=", value after it; false for text without "=".
bool splitAssignment(const QString &entry, QString *name, QString *value)
{
    // Only the first "=" divides: "A=b=c" gives the name "A" and the value "b=c".
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *name = entry.left(eq);
    *value = entry.mid(eq + 1);
    return true;
}

} // namespace

QString Fb2LrfCommand::displayText() const
{
    // Joined without quotes, for reading only; the process is started from the program and the
    // list.
    QString text = program;
    for (const QString &a : arguments)
        text += QLatin1Char(' ') + a;
    return text;
}

bool isValidFb2LrfTemplate(const QString &commandTemplate)
{
    return commandTemplate.contains(QLatin1String("%INP")) && commandTemplate.contains(QLatin1String("%OUT"));
}

Fb2LrfCommand buildFb2LrfCommand(const QString &commandTemplate, const Fb2LrfPlaceholders &values)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression placeholder(QStringLiteral("%(FB2LRF|STYLES|TEMP|INP|OUT)"));

    QStringList words;
    // Splitting before filling keeps a path with blanks in one argument: "/a/my book.fb2" put in
    // for %INP stays a single word.
    for (const QString &word : commandTemplate.split(blanks, Qt::SkipEmptyParts)) {
        QString filled;
        qsizetype from = 0;
        // Matches are sought in the template's word, not in `filled`, so a "%OUT" that is part of
        // a source path is not replaced.
        auto it = placeholder.globalMatch(word);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Copies the text between two placeholders. In "--in=%INP" the match starts at 5, so
            // "--in=" is copied, the path follows and `from` becomes 9.
            filled += QStringView(word).mid(from, m.capturedStart() - from);
            const QStringView key = m.capturedView(1);
            if (key == QLatin1String("FB2LRF"))
                filled += values.fb2lrf;
            else if (key == QLatin1String("STYLES"))
                filled += values.styles;
            else if (key == QLatin1String("TEMP"))
                filled += values.temp;
            else if (key == QLatin1String("INP"))
                filled += values.input;
            else
                filled += values.output;
            from = m.capturedEnd();
        }
        filled += QStringView(word).mid(from);
        words.append(filled);
    }

    Fb2LrfCommand command;
    if (!words.isEmpty())
        command.program = words.takeFirst();
    command.arguments = words;
    return command;
}

QStringList mergeFb2LrfEnvironment(
    const QStringList &systemEnvironment, const QString &userLines, bool overrideExisting)
{
    QMap<QString, QString> env;
    QString name, value;
    for (const QString &entry : systemEnvironment) {
        if (splitAssignment(entry, &name, &value))
            env.insert(name, value);
    }
    for (const QString &line : userLines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!splitAssignment(line, &name, &value))
            continue;
        // Without overriding, a system variable wins, and of two user lines with the same name the
        // first one does. With overriding the last line wins.
        if (overrideExisting || !env.contains(name))
            env.insert(name, value);
    }
    QStringList out;
    out.reserve(env.size());
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        out.append(it.key() + QLatin1Char('=') + it.value());
    return out;
}
