// Times the FB2 to EPUB converter against calibre's ebook-convert, book by
// book: every FB2 in a folder (the shared corpus) plus a generated 1.3 MB
// book and a 4 MB book with pictures. For each: our best time of a few
// rounds, the time of a whole process converting it once (start-up
// included, as calibre's), the best time of the same book with one XML
// fault put in (the recovering parse) over the strict time, our peak memory
// over the book's size, calibre's time, and the epubcheck errors and
// warnings of both outputs. Books that fail are listed with our last log
// line. Run by hand on a Release build.
//
// Usage: bench_convert [FOLDER] [rounds]
//        bench_convert --peak BOOK OUT     (one conversion, prints peak KB)

#include "peakmemory.h"

#include "convert/fb2epub.h"
#include "core/logsink.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

// Keeps just the latest message, whichever of the three calls brought it, so that main can print
// the reason when a book fails. It never reports a cancellation, so a conversion is not stopped
// from here.
class QuietLog : public LogSink
{
public:
    void appendHtml(const QString &t) override { last = t; }
    void appendText(const QString &t) override { last = t; }
    void report(const QString &, const QString &t) override { last = t; }
    void pump() override { }
    bool isCancelled() const override { return false; }
    void finish(bool) override { }
    QString last;
};

// Joins random words with single spaces. None of the words holds a markup character, so the result
// can go into XML unescaped; the Cyrillic ones take two bytes a letter in UTF-8.
QByteArray prose(QRandomGenerator &rng, int words)
{
    static const char *const vocabulary[] = {"the", "night", "was", "dark", "and", "stormy", "rain", "fell",
        "in", "torrents", "except", "at", "occasional", "intervals", "when", "it", "checked", "by", "violent",
        "gust", "of", "wind", "which", "swept", "up", "streets", "город", "дождь", "ночь", "ветер"};
    QByteArray text;
    for (int i = 0; i < words; ++i) {
        if (i)
            text += ' ';
        text += vocabulary[rng.bounded(int(std::size(vocabulary)))];
    }
    return text;
}

// A novel-like book: chapters of paragraphs with some markup and notes.
// A valid PNG of random grey pixels, about `bytes` long (noise does not
// compress), so that a validator accepts the picture as it would a photo.
QByteArray noisePng(QRandomGenerator &rng, qint64 bytes)
{
    const int width = 512;
    // A row takes 513 bytes, one filter byte and 512 pixels, so 400000 bytes give 779 rows. At
    // least one row is made however small the request, as a PNG may not have height 0.
    const int height = int(std::max<qint64>(1, bytes / (width + 1)));
    QByteArray pixels;
    pixels.reserve(qsizetype(height) * (width + 1));
    for (int y = 0; y < height; ++y) {
        pixels += char(0); // no filter
        for (int x = 0; x < width; ++x)
            pixels += char(rng.bounded(256));
    }
    // PNG stores its integers with the high byte first, whatever the byte order of the machine.
    const auto be32 = [](quint32 v) -> QByteArray {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    // The length field counts the data alone, while the CRC covers the type and the data; swapping
    // the two would make the chunk invalid.
    const auto chunk = [&](const char *type, const QByteArray &data) -> QByteArray {
        const QByteArray body = QByteArray(type) + data;
        return be32(quint32(data.size())) + body
            + be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    };
    // 8-bit greyscale, no interlace.
    const QByteArray header
        = be32(quint32(width)) + be32(quint32(height)) + QByteArray("\x08\x00\x00\x00\x00", 5);
    // qCompress puts a four-byte length of its own before the zlib stream, and IDAT must hold the
    // bare stream, hence mid(4).
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
        + chunk("IDAT", qCompress(pixels).mid(4)) + chunk("IEND", QByteArray());
}

// Builds an FB2 of roughly `size` bytes: chapters until the text share is used up, then a notes
// body with one section for each reference made, then the pictures as base64 binaries.
QByteArray generatedBook(qint64 size, int pictures, qint64 pictureSize)
{
    // The fixed seed makes the book identical on each run, so timings of different runs can be
    // compared.
    QRandomGenerator rng(42);
    QByteArray book
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook "
          "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" xmlns:l=\"http://www.w3.org/1999/xlink\">"
          "<description><title-info><genre>prose</genre><author><first-name>Gen</first-name>"
          "<last-name>Erated</last-name></author><book-title>Generated</book-title><lang>en</lang>"
          "</title-info></description><body>";
    int chapter = 0;
    int note = 0;
    // Base64 turns 3 bytes into 4, so the pictures' share is taken off first: 4000000 - 6 * 400000
    // * 4 / 3 leaves 800000 bytes for text. The notes are not allowed for and come on top.
    const qint64 textSize = size - pictures * pictureSize * 4 / 3;
    while (book.size() < textSize) {
        book += "<section><title><p>Chapter " + QByteArray::number(++chapter) + "</p></title>";
        if (chapter <= pictures)
            book += "<image l:href=\"#pic" + QByteArray::number(chapter) + ".png\"/>";
        // The size is tested again for each paragraph, so the last chapter may be shorter than 60
        // and the text overshoots by little more than one paragraph.
        for (int p = 0; p < 60 && book.size() < textSize; ++p) {
            book += "<p>" + prose(rng, 40) + " <emphasis>" + prose(rng, 3) + "</emphasis> " + prose(rng, 30);
            // Paragraphs 0, 20 and 40 of a chapter get a note. The number runs on through the
            // whole book, so each link has one matching section id in the notes body.
            if (p % 20 == 0) {
                ++note;
                book += "<a l:href=\"#n" + QByteArray::number(note) + "\" type=\"note\">["
                    + QByteArray::number(note) + "]</a>";
            }
            book += "</p>\n";
        }
        book += "</section>\n";
    }
    book += "</body><body name=\"notes\">";
    for (int n = 1; n <= note; ++n)
        book += "<section id=\"n" + QByteArray::number(n) + "\"><title><p>" + QByteArray::number(n)
            + "</p></title><p>" + prose(rng, 12) + "</p></section>";
    book += "</body>";
    for (int i = 1; i <= pictures; ++i) {
        book += "<binary id=\"pic" + QByteArray::number(i) + ".png\" content-type=\"image/png\">"
            + noisePng(rng, pictureSize).toBase64() + "</binary>\n";
    }
    return book + "</FictionBook>\n";
}

struct ToolResult
{
    bool ok = false;
    double seconds = 0;
    QByteArray output;
};

// Runs a program to its end and measures wall time, start-up included. If it cannot start or takes
// over ten minutes, the result keeps its defaults: not ok, 0 seconds, no output. A program that
// ends with an error code still gets its time and output.
ToolResult runTool(const QString &program, const QStringList &args)
{
    ToolResult r;
    QProcess p;
    // With both channels in one, messages are found in the output whether the tool writes them to
    // stdout or stderr.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(600000))
        return r;
    r.seconds = timer.nsecsElapsed() / 1e9;
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.output = p.readAll();
    return r;
}

// Gives "-" when there is no EPUB, "?" when the checker printed nothing, and otherwise the counts
// of its message marks: two errors and one warning read "2E/1W".
QString epubcheckCount(const QString &epub)
{
    if (!QFile::exists(epub))
        return QStringLiteral("-");
    const ToolResult r = runTool(QStringLiteral("java"),
        {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/epubcheck.jar"), epub});
    if (r.output.isEmpty())
        return QStringLiteral("?");
    return QStringLiteral("%1E/%2W").arg(r.output.count("ERROR(")).arg(r.output.count("WARNING("));
}

// Runs in a child process started by main, so memory kept from other books cannot blur the figure.
// Prints how far the peak rose above the starting level in kB, then 1 or 0 for success; main reads
// the first number.
int peakMode(const QString &book, const QString &out)
{
    // The child does not share the settings main changed in its own process, so the temporary
    // folder is set again here.
    settings().epub_tmp_dir = QFileInfo(out).absolutePath();
    const qint64 before = PeakMemory::reset();
    QuietLog log;
    const bool ok = convertFb2ToEpub(book, out, log);
    std::printf("%lld %ld\n", PeakMemory::peakKb() - before, ok ? 1L : 0L);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.*.debug=false"));
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--peak"))
        return peakMode(args.value(1), args.value(2));

    const QString folder = args.value(0, QStringLiteral("../shared/corpus/fb2"));
    // Text that is not a number converts to 0. With no round at all, a book would count as
    // converted with its time still at the 1e9 start value.
    const int rounds = qMax(1, args.value(1, QStringLiteral("5")).toInt());
    QTemporaryDir tmp;
    settings().epub_tmp_dir = tmp.path();

    QStringList books;
    for (const QFileInfo &f : QDir(folder).entryInfoList(
             {QStringLiteral("*.fb2"), QStringLiteral("*.fb2.zip"), QStringLiteral("*.fbz")}, QDir::Files,
             QDir::Name))
        books << f.absoluteFilePath();
    // The file is closed when the lambda returns, so its content is fully written before any
    // conversion opens it.
    const auto generate = [&](const QString &name, const QByteArray &content) {
        QFile f(tmp.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        books << f.fileName();
    };
    generate(QStringLiteral("generated-1.3MB.fb2"), generatedBook(1300 * 1000, 0, 0));
    generate(QStringLiteral("generated-4MB-pictures.fb2"), generatedBook(4000 * 1000, 6, 400 * 1000));

    const bool haveCalibre = !QStandardPaths::findExecutable(QStringLiteral("ebook-convert")).isEmpty();
    std::printf("%-32s %8s %8s %8s %8s %6s %8s %6s %8s %6s %9s %9s %9s\n", "book", "size KB", "ours ms",
        "proc ms", "fault ms", "x", "peak MB", "xsize", "calibre s", "ratio", "ours chk", "fault chk",
        "calibre chk");
    double oursTotal = 0;
    double processTotal = 0;
    double worstFaultRatio = 0;
    double calibreTotal = 0;
    int n = 0;
    for (const QString &book : std::as_const(books)) {
        const QString name = QFileInfo(book).fileName();
        const qint64 size = QFileInfo(book).size();
        const QString ours = tmp.filePath(name + QStringLiteral(".ours.epub"));
        double best = 1e9;
        bool ok = true;
        QuietLog log;
        // Stops at the first failure. After success the output of the last round stays on disk for
        // epubcheck, which runs when the row is printed.
        for (int r = 0; r < rounds && ok; ++r) {
            // Removed before the timer starts, so that deleting the old output is not part of the
            // measured time.
            QFile::remove(ours);
            QElapsedTimer timer;
            timer.start();
            ok = convertFb2ToEpub(book, ours, log);
            best = qMin(best, timer.nsecsElapsed() / 1e6);
        }
        if (!ok) {
            std::printf("%-44s %9.1f  malformed: %s\n", qPrintable(name.left(44)), size / 1024.0,
                qPrintable(log.last.trimmed()));
            // Skipping here keeps a failed book out of the count and of both sides' totals.
            continue;
        }
        const QString peakOut = tmp.filePath(name + QStringLiteral(".peak.epub"));
        const ToolResult peak = runTool(app.applicationFilePath(), {QStringLiteral("--peak"), book, peakOut});
        // The figures are the last line: diagnostics may come before them.
        const double peakMb
            = peak.output.trimmed().split('\n').last().split(' ').value(0).toDouble() / 1024.0;
        processTotal += peak.seconds;

        // The same book with a bare "&" in its first paragraph: the strict
        // parse fails and the recovering one reads it.
        QString faultCheck = QStringLiteral("-");
        double faultBest = 0;
        QFile original(book);
        QByteArray text = original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
        // The search starts at the body, so a paragraph in the description, such as an annotation,
        // is not the one changed. Where no such text is found, as is usual in a zipped book, the
        // fault columns stay at 0 and "-".
        const qsizetype body = text.indexOf("<body");
        const qsizetype paragraph = body < 0 ? -1 : text.indexOf("<p>", body);
        if (paragraph >= 0) {
            // The 3 is the length of "<p>": "<p>It was" becomes "<p>Tom & Jerry It was".
            text.insert(paragraph + 3, "Tom & Jerry ");
            const QString faulty = tmp.filePath(name + QStringLiteral(".fault.fb2"));
            const QString faultOut = tmp.filePath(name + QStringLiteral(".fault.epub"));
            QFile f(faulty);
            if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size()) {
                // Closing flushes the buffered bytes; otherwise the converter could read a
                // truncated book.
                f.close();
                faultBest = 1e9;
                bool faultOk = true;
                for (int r = 0; r < rounds && faultOk; ++r) {
                    QFile::remove(faultOut);
                    QElapsedTimer timer;
                    timer.start();
                    faultOk = convertFb2ToEpub(faulty, faultOut, log);
                    faultBest = qMin(faultBest, timer.nsecsElapsed() / 1e6);
                }
                faultCheck = faultOk ? epubcheckCount(faultOut) : QStringLiteral("failed");
                // Only a successful recovery counts: 12 ms against a strict 10 ms gives 1.2.
                if (faultOk)
                    worstFaultRatio = qMax(worstFaultRatio, faultBest / best);
            }
        }
        double calibreSeconds = 0;
        QString calibreCheck = QStringLiteral("-");
        if (haveCalibre) {
            const QString theirs = tmp.filePath(name + QStringLiteral(".calibre.epub"));
            // Calibre runs once per book as a whole process, so the row's ratio sets it against
            // our whole-process time, not against the best round.
            const ToolResult c = runTool(QStringLiteral("ebook-convert"), {book, theirs});
            calibreSeconds = c.seconds;
            calibreCheck = c.ok ? epubcheckCount(theirs) : QStringLiteral("failed");
        }
        oursTotal += best / 1000.0;
        calibreTotal += calibreSeconds;
        ++n;
        std::printf("%-32s %8.1f %8.2f %8.1f %8.2f %6.2f %8.2f %6.1f %8.2f %6.0f %9s %9s %9s\n",
            qPrintable(name.left(32)), size / 1024.0, best, peak.seconds * 1000, faultBest,
            faultBest > 0 ? faultBest / best : 0.0, peakMb, peakMb * 1024 * 1024 / double(size),
            calibreSeconds, peak.seconds > 0 ? calibreSeconds / peak.seconds : 0.0,
            qPrintable(epubcheckCount(ours)), qPrintable(faultCheck), qPrintable(calibreCheck));
        // Shows each row as soon as its book is done, even when the output goes to a file or a
        // pipe.
        std::fflush(stdout);
    }
    // The first ratio sets calibre's process time against our best in-process time; the second
    // compares whole processes on both sides. Each is 0 when there is nothing to divide by.
    std::printf("\n%d books: ours %.3f s in process, %.3f s as whole processes; calibre %.2f s; "
                "calibre / ours = %.0f in process, %.0f as processes; recovering / strict at most %.2f\n",
        n, oursTotal, processTotal, calibreTotal, oursTotal > 0 ? calibreTotal / oursTotal : 0.0,
        processTotal > 0 ? calibreTotal / processTotal : 0.0, worstFaultRatio);
    return 0;
}
