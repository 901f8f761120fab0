// Books whose elements carry many attributes: how long the readers take to
// refuse them, and what the look for crowded elements costs on an ordinary
// book that it lets through.
// Usage: bench_crowded [REPEAT]

#include "books/getbookinfo.h"
#include "core/xmlattributelimit.h"
#include "zip/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a run of distinct attributes, a0="" up to one below count, since XML forbids a repeated
// name on one element. Each starts with a space, so the run can follow an element name directly; a
// count of 0 gives an empty array.
QByteArray attributes(int count)
{
    QByteArray out;
    // An estimate: 9 bytes fit a four-digit number, as in a1234="" with its space. Longer numbers
    // take more, and the array then grows by itself.
    out.reserve(count * 9);
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "=\"\"";
    return out;
}

// Both arguments go in unescaped. rootAttributes must be empty or start with a space, as it is
// joined straight to the element name.
QByteArray fb2(const QByteArray &rootAttributes, const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook" + rootAttributes
        + "><description><title-info><book-title>T</book-title></title-info></description><body>" + body
        + "</body></FictionBook>";
}

// A short write counts as failure. The folder must already exist, because QFile does not create
// it.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// An EPUB whose package document's title carries `count` attributes.
bool writeEpub(const QString &dir, const QString &path, int count)
{
    // These calls also create dir itself, which the mimetype file below needs.
    QDir(dir).mkpath(QStringLiteral("book/META-INF"));
    QDir(dir).mkpath(QStringLiteral("book/OEBPS"));
    // Kept beside the book folder, not in it, so that addTree does not pick it up a second time.
    writeFile(dir + QStringLiteral("/mimetype"), "application/epub+zip");
    writeFile(dir + QStringLiteral("/book/META-INF/container.xml"),
        "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"book/OEBPS/content.opf\"/>"
        "</rootfiles></container>");
    writeFile(dir + QStringLiteral("/book/OEBPS/content.opf"),
        "<?xml version=\"1.0\"?><package><metadata><dc:title" + attributes(count)
            + ">T</dc:title></metadata></package>");
    Zip zip;
    // EPUB wants mimetype as the first entry, uncompressed, hence its own call before the tree.
    // The chain stops at the first step that fails.
    return zip.create(path) == ZipResult::Ok
        && zip.addStoredFile(dir + QStringLiteral("/mimetype")) == ZipResult::Ok
        && zip.addTree(dir + QStringLiteral("/book"), 9) == ZipResult::Ok && zip.close() == ZipResult::Ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi and so becomes 1: at least one pass is always
    // timed.
    const int repeat = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    // Holds the generated books and deletes them when main returns.
    QTemporaryDir tmp;

    struct Case
    {
        const char *label;
        QString path;
        BookType type;
    };
    QList<Case> cases;
    const QString small = tmp.filePath(QStringLiteral("20000.fb2"));
    writeFile(small, fb2(attributes(20000), "<p>x</p>"));
    cases.append({"FB2, 20,000 attributes on the root", small, Fb2});
    const QString large = tmp.filePath(QStringLiteral("40000.fb2"));
    // The description comes before the body, so the title is already past when the crowded
    // paragraph is met.
    writeFile(large, fb2(QByteArray(), "<p" + attributes(40000) + ">x</p>"));
    cases.append({"FB2, 40,000 attributes in the body", large, Fb2});
    const QString epub = tmp.filePath(QStringLiteral("250000.epub"));
    writeEpub(tmp.filePath(QStringLiteral("epub")), epub, 250000);
    cases.append({"EPUB, 250,000 attributes in the package", epub, Epub});

    std::printf("%-45s %10s %12s %s\n", "book", "size KB", "best ms", "result");
    for (const Case &c : cases) {
        double best = 1e9;
        bool read = false;
        for (int i = 0; i < repeat; ++i) {
            BookInfo info;
            // Fresh for each pass, so that no result is carried over from the one before.
            BookInfoCache cache;
            QElapsedTimer timer;
            timer.start();
            read = getBookInfo(info, cache, c.path, c.type);
            best = qMin(best, timer.nsecsElapsed() / 1e6);
        }
        std::printf("%-45s %10lld %12.2f %s\n", c.label, QFileInfo(c.path).size() / 1024, best,
            read ? "read (not refused!)" : "refused");
    }

    // The look itself over an ordinary 5 MB book: the price every full
    // parse pays.
    QByteArray body;
    while (body.size() < 5 * 1024 * 1024)
        body += "<section><title><p>Глава</p></title><p id=\"p1\" class=\"x\">Однажды весною, в час "
                "небывало жаркого заката, <emphasis>в Москве</emphasis> &amp; text.</p></section>\n";
    const QByteArray ordinary = fb2(" xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"", body);
    double best = 1e9;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Only the presence of a result matters here; the clock is read before it is checked.
        const bool found = findAttributeExcess(ordinary).has_value();
        best = qMin(best, timer.nsecsElapsed() / 1e6);
        if (found)
            std::printf("unexpected: the ordinary book was refused\n");
    }
    // Bytes become units of 1,048,576 and milliseconds become seconds: 5 MB in 10 ms prints as 500
    // MB/s.
    std::printf("look over an ordinary %lld KB book: %.2f ms (%.0f MB/s)\n", ordinary.size() / 1024, best,
        ordinary.size() / 1048576.0 / (best / 1000));
    // The exit code is 0 even when a book was read or refused unexpectedly; only the printed text
    // tells.
    return 0;
}
