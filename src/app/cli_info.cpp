// `shelfwise info [--json] FILE...`: type, authors, title, size and date of
// book files as the panels see them, and what an FB2 book says of itself
// (its date, series and language), for scripts and for checking a folder.

#include "app/cli.h"
#include "app/cli_names.h"
#include "app/cli_output.h"
#include "books/fb2books.h"
#include "books/getbookinfo.h"
#include "books/pdfinfo.h"
#include "core/settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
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

// One line of the listing: a book, or why a file or an archive's member gave none.
struct Listed
{
    QString member; // of an archive
    BookInfo info;
    QString error;
};

// The books of `path`: one for a plain book file, one per FB2 book of an
// archive (whatever the archive's name, as the converter reads it). False
// with `reason` when the file gives no book at all.
bool readFile(
    const QString &path, BookInfoCache &cache, QList<Listed> &listed, QString &reason, QString &note)
{
    listed.clear();
    const QFileInfo file(path);
    if (!file.exists()) {
        reason = QStringLiteral("no such file");
        return false;
    }
    if (file.isDir()) {
        reason = QStringLiteral("is a directory");
        return false;
    }
    const BookType type = bookType(path);
    if (type == Fb2 || (type == NotBook && file.isFile() && holdsFb2Books(path))) {
        if (!file.isFile()) {
            reason = QStringLiteral("not a regular file");
            return false;
        }
        QList<Fb2FileBook> books;
        if (!readFb2Books(path, books, reason))
            return false;
        for (const Fb2FileBook &book : books) {
            Listed one {book.member, book.info, book.error};
            // Size and date are the file's, as the panels show them.
            one.info.type = Fb2;
            one.info.size = file.size();
            one.info.date = formatBookDate(
                file.lastModified().isValid() ? file.lastModified() : QDateTime::currentDateTime());
            listed.append(one);
        }
        return true;
    }
    if (type == NotBook) {
        reason = QStringLiteral("not a book file (no book type for this name)");
        return false;
    }
    Listed one;
    if (!getBookInfo(one.info, cache, path, type, nullptr, &note)) {
        reason = QStringLiteral("cannot read the book's metadata");
        return false;
    }
    listed.append(one);
    return true;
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
        QStringLiteral("Book files (FB2, zipped FB2, LRF, EPUB, PDF, RTF, TXT). Each FB2 book of a ZIP "
                       "archive is listed, with its member name in the last column."),
        QStringLiteral("FILE..."));
    if (const int code = parseSubcommand(parser, QStringLiteral("info"), args); code >= 0)
        return code;
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return usageError(QStringLiteral("info"), QStringLiteral("no FILE given"));

    // The user's "fb2_pattern" decides which names count as FB2.
    settings().loadSettings();
    BookInfoCache cache;
    QJsonArray array;
    bool allRead = true;
    bool toldNoPdfProbe = false;
    for (const QString &arg : files) {
        const QString path = shownText(arg);
        QList<Listed> listed;
        QString reason;
        QString note;
        const bool read = readFile(openablePath(arg), cache, listed, reason, note);
        // The names of PDFs stand in for their titles: say why, once.
        if (note == pdfProbeMissingText()) {
            if (!toldNoPdfProbe)
                write(stderr, QStringLiteral("shelfwise info: %1\n").arg(note));
            toldNoPdfProbe = true;
        } else if (!note.isEmpty()) {
            // A PDF the probe could not read is listed under its file name: say why.
            write(stderr, QStringLiteral("shelfwise info: %1: PDF not read, named after its file: %2\n").arg(path, note));
        }
        if (!read) {
            write(stderr, QStringLiteral("shelfwise info: %1: %2\n").arg(path, reason));
            allRead = false;
            continue;
        }
        for (const Listed &book : std::as_const(listed)) {
            if (!book.error.isEmpty()) {
                const QString where
                    = book.member.isEmpty() ? path : path + QStringLiteral(": ") + book.member;
                write(stderr, QStringLiteral("shelfwise info: %1: %2\n").arg(where, book.error));
                allRead = false;
                continue;
            }
            const BookInfo &info = book.info;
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
                {QStringLiteral("member"), book.member},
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
    }
    if (parser.isSet(json))
        write(stdout, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
    return allRead ? CliExit::Done : CliExit::Failed;
}
