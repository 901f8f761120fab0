// `shelfwise info [--json] FILE...`: type, author, title, size and date of
// book files as the panels see them, for scripts and for checking a folder.

#include "app/cli.h"
#include "app/cli_output.h"
#include "books/getbookinfo.h"
#include "core/settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QString typeName(quint32 type)
{
    switch (type) {
    case Fb2:
        return QStringLiteral("fb2");
    case Lrf:
        return QStringLiteral("lrf");
    case Pdf:
        return QStringLiteral("pdf");
    case Rtf:
        return QStringLiteral("rtf");
    case Txt:
        return QStringLiteral("txt");
    case Epub:
        return QStringLiteral("epub");
    default:
        return QStringLiteral("none");
    }
}

QString field(const QString &text)
{
    return tsvField(text);
}

void write(FILE *stream, const QString &text)
{
    writeUtf8(stream, text);
}

// Why `path` gives no record, or an empty text when it gave one.
QString readOne(const QString &path, BookInfoCache &cache, BookInfo &info)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("no such file");
    if (file.isDir())
        return QStringLiteral("is a directory");
    const BookType type = bookType(path);
    if (type == NotBook)
        return QStringLiteral("not a book file (no book type for this name)");
    if (!getBookInfo(info, cache, path, type))
        return QStringLiteral("cannot read the book's metadata");
    return QString();
}

} // namespace

int runInfoCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows type, author, title, size and date of book files."));
    parser.addHelpOption();
    const QCommandLineOption json(
        QStringLiteral("json"), QStringLiteral("Write a JSON array instead of tab-separated lines."));
    parser.addOption(json);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("Book files (FB2, zipped FB2, LRF, EPUB, PDF, RTF, TXT)."), QStringLiteral("FILE..."));
    if (const int code = parseSubcommand(parser, QStringLiteral("info"), args); code >= 0)
        return code;
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        write(stderr, QStringLiteral("shelfwise info: no FILE given\n"));
        return 1;
    }

    // The user's "fb2_pattern" decides which names count as FB2.
    settings().loadSettings();
    BookInfoCache cache;
    QJsonArray array;
    bool allRead = true;
    for (const QString &path : files) {
        BookInfo info;
        const QString reason = readOne(path, cache, info);
        if (!reason.isEmpty()) {
            write(stderr, QStringLiteral("shelfwise info: %1: %2\n").arg(path, reason));
            allRead = false;
            continue;
        }
        if (parser.isSet(json)) {
            array.append(QJsonObject {
                {QStringLiteral("file"), path},
                {QStringLiteral("type"), typeName(info.type)},
                {QStringLiteral("author"), info.author},
                {QStringLiteral("title"), info.title},
                {QStringLiteral("size"), info.size},
                {QStringLiteral("date"), info.date},
            });
        } else {
            write(stdout,
                QStringList {field(path), typeName(info.type), field(info.author), field(info.title),
                    QString::number(info.size), info.date}
                        .join(QLatin1Char('\t'))
                    + QLatin1Char('\n'));
        }
    }
    if (parser.isSet(json))
        write(stdout, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
    return allRead ? 0 : 1;
}
