// `shelfwise info [--json] FILE...`: type, authors, title, size and date of
// book files as the panels see them, and what an FB2 book says of itself
// (its date, series and language), for scripts and for checking a folder.

#include "app/cli.h"
#include "app/cli_output.h"
#include "books/getbookinfo.h"
#include "books/pdfinfo.h"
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

// A value of blanks only is no value: the column stays, empty.
QString field(const QString &text)
{
    const QString value = tsvField(text);
    return value.trimmed().isEmpty() ? QString() : value;
}

void write(FILE *stream, const QString &text)
{
    writeUtf8(stream, text);
}

// Why `path` gives no record, or an empty text when it gave one.
QString readOne(const QString &path, BookInfoCache &cache, BookInfo &info, QString &note)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("no such file");
    if (file.isDir())
        return QStringLiteral("is a directory");
    const BookType type = bookType(path);
    if (type == NotBook)
        return QStringLiteral("not a book file (no book type for this name)");
    if (!getBookInfo(info, cache, path, type, nullptr, &note))
        return QStringLiteral("cannot read the book's metadata");
    return QString();
}

} // namespace

int runInfoCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows type, authors, title, size and date of book files, the series and number "
                       "of FB2 and EPUB books, and of FB2 books their own date and language."));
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
    bool toldNoPdfProbe = false;
    for (const QString &path : files) {
        BookInfo info;
        QString note;
        const QString reason = readOne(path, cache, info, note);
        // The names of PDFs stand in for their titles: say why, once.
        if (note == pdfProbeMissingText() && !toldNoPdfProbe) {
            write(stderr, QStringLiteral("shelfwise info: %1\n").arg(note));
            toldNoPdfProbe = true;
        }
        if (!reason.isEmpty()) {
            write(stderr, QStringLiteral("shelfwise info: %1: %2\n").arg(path, reason));
            allRead = false;
            continue;
        }
        // Columns in a fixed order; the book's own date beside the file's.
        const QList<QPair<QString, QString>> values {
            {QStringLiteral("file"), path},
            {QStringLiteral("type"), typeName(info.type)},
            {QStringLiteral("author"), info.author},
            {QStringLiteral("title"), info.title},
            {QStringLiteral("size"), QString::number(info.size)},
            {QStringLiteral("date"), info.date},
            {QStringLiteral("book_date"), info.bookDate},
            {QStringLiteral("series"), info.series},
            {QStringLiteral("series_number"), info.seriesNumber},
            {QStringLiteral("language"), info.language},
        };
        if (parser.isSet(json)) {
            QJsonObject object;
            for (const auto &[key, value] : values) {
                if (key == QLatin1String("size"))
                    object.insert(key, info.size);
                else if (!field(value).isEmpty())
                    object.insert(key, value);
            }
            array.append(object);
        } else {
            QStringList columns;
            for (const auto &[key, value] : values)
                columns.append(field(value));
            write(stdout, columns.join(QLatin1Char('\t')) + QLatin1Char('\n'));
        }
    }
    if (parser.isSet(json))
        write(stdout, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
    return allRead ? 0 : 1;
}
