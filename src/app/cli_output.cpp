#include "app/cli_output.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>

void writeUtf8(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

QString tsvField(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

int parseSubcommand(QCommandLineParser &parser, const QString &command, const QStringList &args)
{
    const QString name = QStringLiteral("shelfwise ") + command;
    if (!parser.parse(QStringList {name} + args)) {
        writeUtf8(stderr, QStringLiteral("%1: %2\n").arg(name, parser.errorText()));
        return 1;
    }
    if (!parser.isSet(QStringLiteral("help")))
        return -1;
    QString help = parser.helpText();
    const QString program = QCoreApplication::arguments().value(0);
    const qsizetype lineEnd = help.indexOf(QLatin1Char('\n'));
    const qsizetype at = program.isEmpty() ? -1 : help.indexOf(program);
    if (at >= 0 && (lineEnd < 0 || at < lineEnd))
        help.replace(at, program.size(), name);
    writeUtf8(stdout, help);
    return 0;
}
