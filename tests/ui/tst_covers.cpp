// Book covers in the information frame: found in FB2 (plain and zipped),
// EPUB and PDF books, decoded with bounds, loaded off the interface thread,
// cached per panel, and a late result for an entry already left not shown.

#include "books/bookcover.h"
#include "books/pdfinfo.h"
#include "ui/covers.h"
#include "ui/info.h"
#include "pdffile.h"
#include "ziptestbuilder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// One flat colour, so the picture can still be told by its middle pixel after scaling or lossy
// JPEG encoding. The default 300 x 400 has the 3:4 shape of the 84 x 112 box used in
// decodeBounds().
QByteArray picture(const QColor &colour, const QSize &size = QSize(300, 400), const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The same PNG claiming other dimensions in its header (the CRC made right),
// so a reader trusting the header would allocate for them.
QByteArray pngClaiming(int width, int height)
{
    QByteArray png = picture(Qt::red, QSize(10, 10));
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    // The chunk's CRC-32 over its type and data.
    quint32 c = 0xffffffffu;
    // Bytes 12 to 28 are the 4 of the type and the 13 of the IHDR data, so the stored CRC starts
    // at 8 + 4 + 4 + 13 = 29. It must be computed after both sizes are written.
    for (int i = 12; i < 29; ++i) {
        c ^= quint8(png.at(i));
        // Bitwise, lowest bit first: 0u - (c & 1u) is all ones when the bit is set and zero when
        // not, so the polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    qToBigEndian<quint32>(c ^ 0xffffffffu, png.data() + 29);
    return png;
}

// The black other.png comes before the cover, so a reader that took the first binary instead of
// following `href` would show black where the tests expect green. An empty `href` leaves out the
// coverpage, though the cover binary stays in the book.
QByteArray fb2(const QByteArray &coverBinary, const QByteArray &href = "#cover.png")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
           "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
           "<author><last-name>Author</last-name></author><book-title>Title</book-title>"
           + (href.isEmpty() ? QByteArray() : "<coverpage><image l:href=\"" + href + "\"/></coverpage>")
        + "</title-info></description><body><section><p>Text</p></section></body>"
          "<binary id=\"other.png\" content-type=\"image/png\">"
        + picture(Qt::black).toBase64()
        + "</binary><binary id=\"cover.png\" content-type=\"image/png\">\n" + coverBinary.toBase64() + "\n</binary></FictionBook>\n";
}

// container.xml names OEBPS/content.opf as the package, so a manifest href is relative to OEBPS/,
// while `imageName` is the full path in the archive: images/a.png in the manifest needs
// OEBPS/images/a.png here.
QByteArray epub(const QByteArray &manifestItems, const QByteArray &meta, const QString &imageName,
    const QByteArray &image)
{
    ZipTestBuilder zip;
    // The EPUB container format wants this entry first and uncompressed.
    zip.addStored(QStringLiteral("mimetype"), "application/epub+zip");
    zip.addDeflated(QStringLiteral("META-INF/container.xml"),
        "<?xml version=\"1.0\"?><container version=\"1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
        "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
        "</rootfiles></container>");
    zip.addDeflated(QStringLiteral("OEBPS/content.opf"),
        "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title>"
            + meta + "</metadata><manifest>" + manifestItems + "</manifest></package>");
    zip.addStored(imageName, image);
    return zip.archive();
}

// A single 200 x 300 page filled with blue. References such as 4 0 R are written by hand against
// the numbers pdfFile() gives by position, so an object inserted in the middle shifts those after
// it.
QByteArray pdf()
{
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R >>";
    const QByteArray content = "0 0 1 rg 0 0 200 300 re f";
    // /Length counts the stream's data alone, 25 bytes here, without the line feeds that set it
    // off from the keywords.
    objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    return pdfFile(objects, "/Root 1 0 R");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QColor middleColour(const QLabel *label)
{
    const QImage image = label->pixmap().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// Drives Info::infoReq() on books written once by initTestCase() and waits for its coverShown
// signal. Each test that uses the frame makes its own Info and caches, so no cover cached by one
// test can answer another.
class TestCovers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ZipTestBuilder zipped;
        zipped.addDeflated(QStringLiteral("book.fb2"), fb2(picture(Qt::green)));
        const QByteArray png = picture(Qt::green);
        // In epub3.epub the escaped c%20v.png must be decoded to match the entry "c v.png"; in
        // epub2.epub ../cover.png climbs from OEBPS/ to the archive root. corrupt.fb2 keeps the
        // first 120 bytes of a PNG: the 33 of signature and header are whole, the pixel data is
        // cut. nocover.epub lists an image, but nothing marks it as the cover.
        const QList<QPair<const char *, QByteArray>> files = {
            {"plain.fb2", fb2(picture(Qt::green))},
            {"jpeg.fb2", fb2(picture(Qt::green, QSize(600, 800), "JPEG"))},
            {"zipped.fb2.zip", zipped.archive()},
            {"nocover.fb2", fb2(picture(Qt::green), QByteArray())},
            {"dangling.fb2", fb2(picture(Qt::green), "#missing.png")},
            {"huge.fb2", fb2(pngClaiming(20000, 20000))},
            {"corrupt.fb2", fb2(picture(Qt::green).left(120))},
            {"notapicture.fb2", fb2("this is text, not a picture")},
            {"epub3.epub",
                epub("<item id=\"c\" href=\"images/c%20v.png\" media-type=\"image/png\" properties=\"cover-image\"/>",
                    QByteArray(), QStringLiteral("OEBPS/images/c v.png"), png)},
            {"epub2.epub",
                epub("<item id=\"pic\" href=\"../cover.png\" media-type=\"image/png\"/>",
                    "<meta name=\"cover\" content=\"pic\"/>", QStringLiteral("cover.png"), png)},
            {"nocover.epub", epub("<item id=\"x\" href=\"x.png\" media-type=\"image/png\"/>", QByteArray(),
                                 QStringLiteral("OEBPS/x.png"), png)},
            {"blue.pdf", pdf()},
            {"notes.txt", "x"},
        };
        for (const auto &f : files)
            QVERIFY(writeFile(m_dir.filePath(QLatin1String(f.first)), f.second));
    }

    // Which books show a cover, and that it fits the frame's box.
    void shown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour"); // invalid: nothing shown
        QTest::newRow("FB2 coverpage") << "plain.fb2" << QColor(Qt::green);
        QTest::newRow("FB2 JPEG cover scaled down") << "jpeg.fb2" << QColor(Qt::green);
        QTest::newRow("zipped FB2") << "zipped.fb2.zip" << QColor(Qt::green);
        QTest::newRow("FB2 without coverpage") << "nocover.fb2" << QColor();
        QTest::newRow("FB2 coverpage naming no binary") << "dangling.fb2" << QColor();
        QTest::newRow("20,000 x 20,000 picture refused") << "huge.fb2" << QColor();
        QTest::newRow("corrupt picture") << "corrupt.fb2" << QColor();
        QTest::newRow("text as picture") << "notapicture.fb2" << QColor();
        QTest::newRow("EPUB 3 cover-image, escaped name") << "epub3.epub" << QColor(Qt::green);
        QTest::newRow("EPUB 2 meta cover outside the package folder") << "epub2.epub" << QColor(Qt::green);
        QTest::newRow("EPUB naming no cover") << "nocover.epub" << QColor();
        QTest::newRow("PDF first page") << "blue.pdf" << QColor(Qt::blue);
    }

    void shown()
    {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        if (name.endsWith(QLatin1String(".pdf")) && pdfProbePath().isEmpty())
            QSKIP("the PDF probe was not built (SHELFWISE_PDFPROBE)");
        Info info;
        CoverCache covers;
        BookInfoCache cache;
        QSignalSpy shown(&info, &Info::coverShown);
        info.infoReq(&cache, &covers, m_dir.path(), name);
        // The signal is expected for books without a cover too, so an empty label is checked after
        // the answer has come and not merely before it.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 15000);
        QCOMPARE(shown.first().first().toString(), m_dir.filePath(name));
        const QLabel *label = info.coverLabel();
        if (!colour.isValid()) {
            QVERIFY(label->pixmap().isNull());
            return;
        }
        const QSize size = label->pixmap().size();
        QVERIFY(size.width() <= Info::coverBox().width() && size.height() <= Info::coverBox().height());
        QVERIFY(size.height() >= Info::coverBox().height() - 1); // tall covers fill the height
        const QColor middle = middleColour(label);
        // JPEG coding and PDF rendering may shift a colour a little: with 255 expected, 232 passes
        // and 231 does not.
        QVERIFY2(qAbs(middle.red() - colour.red()) < 24 && qAbs(middle.green() - colour.green()) < 24
                && qAbs(middle.blue() - colour.blue()) < 24,
            qPrintable(middle.name()));
    }

    // Decoding alone: the header's size is checked before any pixels.
    void decodeBounds()
    {
        QString problem;
        // At 4 bytes a pixel this picture would take 1.6 GB, so it must be refused on the header's
        // word.
        QVERIFY(decodeCover(pngClaiming(20000, 20000), QSize(84, 112), &problem).isNull());
        QVERIFY(problem.contains(QStringLiteral("20000 x 20000")));
        QVERIFY(decodeCover(pngClaiming(4000, 4000), QSize(84, 112), &problem).isNull()); // no pixels for it
        QVERIFY(!decodeCover(picture(Qt::red), QSize(84, 112)).isNull());
    }

    // Non-books and types without covers ask for nothing and show nothing.
    void noRequestForOtherTypes()
    {
        Info info;
        CoverCache covers;
        BookInfoCache cache;
        QSignalSpy shown(&info, &Info::coverShown);
        // A cover is put up first so that the next request has something to clear.
        info.infoReq(&cache, &covers, m_dir.path(), QStringLiteral("plain.fb2"));
        QTRY_COMPARE(shown.size(), 1);
        info.infoReq(&cache, &covers, m_dir.path(), QStringLiteral("notes.txt"));
        // Checked before the event loop runs again: infoReq() itself must clear the old cover.
        QVERIFY(info.coverLabel()->pixmap().isNull());
        QTest::qWait(50);
        QCOMPARE(shown.size(), 1);
    }

    // The cursor leaves a slow book (a PDF rendered in a child process) for
    // another: only the last entry's cover is shown; the slow one lands in
    // the cache for the next visit, which then needs no reading.
    void lateResultIsDropped()
    {
        if (pdfProbePath().isEmpty())
            QSKIP("the PDF probe was not built (SHELFWISE_PDFPROBE)");
        Info info;
        CoverCache covers;
        BookInfoCache cache;
        QSignalSpy shown(&info, &Info::coverShown);
        // The three requests follow one another without a return to the event loop, so no queued
        // result can reach the frame between them.
        info.infoReq(&cache, &covers, m_dir.path(), QStringLiteral("blue.pdf"));
        info.infoReq(&cache, &covers, m_dir.path(), QStringLiteral("epub2.epub"));
        info.infoReq(&cache, &covers, m_dir.path(), QStringLiteral("plain.fb2"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 15000);
        QCOMPARE(shown.first().first().toString(), m_dir.filePath(QStringLiteral("plain.fb2")));
        QCOMPARE(middleColour(info.coverLabel()), QColor(Qt::green));
        QImage image;
        // No waiting here: the test relies on the PDF's cover being stored by the time the plain
        // book's is shown.
        QVERIFY(covers.find(CoverCache::keyFor(m_dir.filePath(QStringLiteral("blue.pdf"))), &image));
        QVERIFY(!image.isNull());
        // Passed over, never read.
        QVERIFY(!covers.find(CoverCache::keyFor(m_dir.filePath(QStringLiteral("epub2.epub"))), &image));
        QTest::qWait(100);
        QCOMPARE(shown.size(), 1);
        info.infoReq(&cache, &covers, m_dir.path(), QStringLiteral("blue.pdf"));
        // Compared without waiting, so the signal must come from within infoReq().
        QCOMPARE(shown.size(), 2); // at once, from the cache
    }

    // The cache keeps to its bound, dropping the least recently used.
    void cacheIsBounded()
    {
        // One image takes 84 * 112 * 4 = 37,632 bytes of pixels, so 5 of them (188,160) fit into
        // the 204,800 and a sixth (225,792) does not.
        CoverCache covers(nullptr, 200 * 1024);
        QImage image(84, 112, QImage::Format_RGB32); // about 37 KB
        image.fill(Qt::red);
        for (int i = 0; i < 20; ++i)
            covers.insert(QString::number(i), image);
        QVERIFY(covers.totalBytes() <= 200 * 1024);
        QImage found;
        // Nothing is looked up during the loop, so the order of use is the order of insertion: 0
        // is the first to go, 19 the last to come.
        QVERIFY(covers.find(QStringLiteral("19"), &found));
        QVERIFY(!covers.find(QStringLiteral("0"), &found));
    }

private:
    QTemporaryDir m_dir;
};

// QLabel and QPixmap need an application object, which this macro creates before the tests run.
// The .moc include has to follow because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCovers)
#include "tst_covers.moc"
