/*
 * Answers for a book's metadata from a cache keyed by path, and on a miss picks a reader by book
 * type, adds size, date and flags, and stores the record. Failures are not cached, so a later call
 * reads the file again. A record that lacks its series can be completed afterwards, and the cached
 * copy is then updated with it.
 */
#include "books/getbookinfo.h"
#include "books/epubparser.h"
#include "books/fb2parser.h"
#include "books/lrfparser.h"
#include "books/pdfinfo.h"
#include "books/rtfinfo.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// The LRF and EPUB readers say only "no". Whether the file was at fault or
// its content is told by reading it through, which costs nothing for the
// books that read.
bool fileReadsWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char buffer[64 * 1024];
    qint64 got = 0;
    while ((got = file.read(buffer, sizeof buffer)) > 0) {
    }
    // A read gives 0 at the end and -1 on an error, and both end the loop, so the last count tells
    // them apart.
    return got == 0 && file.error() == QFileDevice::NoError;
}

} // namespace

QString plainTitle(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

bool readPlainInfo(const QString &path, BookInfo &info)
{
    info.author = QStringLiteral("Unknown");
    info.title = plainTitle(QFileInfo(path).fileName());
    return true;
}

void fillMissingNames(BookInfo &info, const QString &fileName)
{
    // The name goes through QFileInfo, so a full path also yields just the file's own name; a
    // value of blanks alone counts as missing.
    BookInfo plain;
    readPlainInfo(fileName, plain);
    if (info.author.trimmed().isEmpty())
        info.author = plain.author;
    if (info.title.trimmed().isEmpty())
        info.title = plain.title;
}

bool bookInfoAtHand(const BookInfoCache &cache, const QString &path, BookType type)
{
    return type != Pdf || cache.contains(path) || pdfInfoAtHand(path);
}

QString formatBookDate(const QDateTime &time)
{
    // The quotes make GMT literal text, true because of toUTC: 14:07:09 at UTC+2 on 5 March 2024
    // gives "Tue, 05 Mar 2024 12:07:09 GMT".
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

void fillBookSeries(BookInfo &info, BookInfoCache &cache, const QString &path, BookType type)
{
    if (info.seriesKnown)
        return;
    // Only FB2 and EPUB books name a series.
    if (type == Fb2 || type == Epub) {
        // Read into a separate record, so that only the series reaches info; the early return
        // leaves seriesKnown false, and a later call tries again.
        BookInfo read;
        if (!QFileInfo(path).isFile()
            || !(type == Fb2 ? readFb2Info(path, read, nullptr) : readEpubInfo(path, read)))
            return;
        info.series = read.series;
        info.seriesNumber = read.seriesNumber;
    }
    info.seriesKnown = true;
    const auto cached = cache.find(path);
    if (cached != cache.end()) {
        cached->series = info.series;
        cached->seriesNumber = info.seriesNumber;
        cached->seriesKnown = true;
    }
}

bool getBookInfo(
    BookInfo &info, BookInfoCache &cache, const QString &path, BookType type, BookReadError *error, QString *note)
{
    BookReadError ignored;
    BookReadError &why = error ? *error : ignored;
    why = BookReadError::None;
    if (type == NotBook)
        return false;
    const auto cached = cache.constFind(path);
    if (cached != cache.constEnd()) {
        info = *cached;
        return true;
    }
    info.pageCount = 0;
    const QFileInfo file(path);
    // Opening a FIFO or a device named like a book would block the window
    // (or read forever); only regular files are read.
    if ((type == Fb2 || type == Lrf || type == Epub) && !file.isFile()) {
        why = BookReadError::CannotRead;
        return false;
    }
    bool ok = false;
    switch (type) {
    case Fb2:
        // This reader is handed why for its own reason, so a failure returns here and skips the
        // read-through below.
        ok = readFb2Info(path, info, &why);
        if (!ok)
            return false;
        break;
    case Lrf:
        ok = readLrfInfo(path, info);
        break;
    case Rtf:
        // The document's own title and author where it names them.
        ok = readPlainInfo(path, info);
        // The result is ignored: the plain values already stand, so ok stays true whatever this
        // returns.
        readRtfInfo(path, info);
        break;
    case Pdf: {
        ok = readPlainInfo(path, info);
        QString problem;
        if (file.isFile() && !readPdfInfo(path, info, &problem) && note)
            *note = problem;
        break;
    }
    case Txt:
        ok = readPlainInfo(path, info);
        break;
    case Epub:
        ok = readEpubInfo(path, info);
        break;
    default:
        break;
    }
    if (!ok) {
        why = fileReadsWhole(path) ? BookReadError::Unreadable : BookReadError::CannotRead;
        return false;
    }
    info.type = type;
    info.size = file.size();
    QDateTime modified = file.lastModified();
    if (!modified.isValid())
        modified = QDateTime::currentDateTime();
    info.date = formatBookDate(modified);
    info.fromFile = true;
    // Set for types without a series too, and before the insert, so fillBookSeries returns at once
    // for this record and its cached copy.
    info.seriesKnown = true;
    cache.insert(path, info);
    return true;
}
