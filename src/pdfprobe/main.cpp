// shelfwise-pdfprobe info FILE          title and author of a PDF, as JSON on standard output
// shelfwise-pdfprobe cover FILE PIXELS  its first page as a PNG at most PIXELS wide and high
//
// Run by the book readers in a child process with a time limit: poppler is
// a large parser of outside data, and a file that makes it crash, loop or
// eat memory must only cost this process.

#include <poppler-qt6.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Longer than any real title; a 10 MB one is cut, not carried around.
constexpr int kMaxField = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__)
#define SHELFWISE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHELFWISE_ASAN 1
#endif
#endif

void limitResources()
{
#ifdef Q_OS_UNIX
    // A bomb of compressed streams must hit a wall here, not in the machine.
    // (AddressSanitizer reserves terabytes of address space up front: under
    // it the wall would stop the probe before it starts.)
#ifndef SHELFWISE_ASAN
    const rlimit memory {1024UL * 1024 * 1024, 1024UL * 1024 * 1024};
    setrlimit(RLIMIT_AS, &memory);
#endif
    const rlimit cpu {20, 20};
    setrlimit(RLIMIT_CPU, &cpu);
#endif
}

// dc:title and dc:creator of the XMP packet, for files whose document
// information dictionary is empty.
void readXmp(const QString &xmp, QString &title, QString &author)
{
    QXmlStreamReader r(xmp);
    QString field; // "title" or "creator" while inside one
    QStringList creators;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (r.namespaceUri() == QLatin1String("http://purl.org/dc/elements/1.1/")
                && (r.name() == QLatin1String("title") || r.name() == QLatin1String("creator")))
                field = r.name().toString();
            else if (!field.isEmpty() && r.name() == QLatin1String("li")) {
                const QString text = r.readElementText(QXmlStreamReader::SkipChildElements).simplified();
                if (field == QLatin1String("title") && title.isEmpty())
                    title = text;
                else if (field == QLatin1String("creator") && !text.isEmpty())
                    creators.append(text);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (r.name() == QLatin1String("title") || r.name() == QLatin1String("creator"))
                field.clear();
            break;
        default:
            break;
        }
    }
    if (author.isEmpty())
        author = creators.join(QStringLiteral(" & "));
}

int info(Poppler::Document &doc)
{
    QString title = doc.info(QStringLiteral("Title")).simplified().left(kMaxField);
    QString author = doc.info(QStringLiteral("Author")).simplified().left(kMaxField);
    if (title.isEmpty() || author.isEmpty()) {
        QString xmpTitle, xmpAuthor;
        readXmp(doc.metadata().left(4 * kMaxField), xmpTitle, xmpAuthor);
        if (title.isEmpty())
            title = xmpTitle.left(kMaxField);
        if (author.isEmpty())
            author = xmpAuthor.left(kMaxField);
    }
    QJsonObject out;
    if (!title.isEmpty())
        out.insert(QStringLiteral("title"), title);
    if (!author.isEmpty())
        out.insert(QStringLiteral("author"), author);
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}

int cover(Poppler::Document &doc, int pixels)
{
    if (doc.numPages() < 1)
        return 3;
    std::unique_ptr<Poppler::Page> page(doc.page(0));
    if (!page)
        return 3;
    const QSizeF points = page->pageSizeF();
    if (points.width() <= 0 || points.height() <= 0)
        return 3;
    // The resolution that fits the page into the box.
    const double dpi = qBound(1.0, 72.0 * pixels / qMax(points.width(), points.height()), 300.0);
    doc.setRenderHint(Poppler::Document::Antialiasing);
    doc.setRenderHint(Poppler::Document::TextAntialiasing);
    const QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull())
        return 3;
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    fwrite(png.data().constData(), 1, size_t(png.data().size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    limitResources();
    // Reading the information needs no window system; rendering is done by
    // poppler's own rasteriser into an image, offscreen.
    const bool render = argc > 1 && qstrcmp(argv[1], "cover") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = render ? std::make_unique<QGuiApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments();
    if (args.size() < 3 || (args.at(1) != QLatin1String("info") && args.at(1) != QLatin1String("cover"))) {
        fprintf(stderr, "usage: shelfwise-pdfprobe info FILE | cover FILE PIXELS\n");
        return 2;
    }
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(args.at(2));
    if (!doc)
        return 1;
    if (doc->isLocked())
        return 4; // encrypted with a password: nothing to read without it
    if (args.at(1) == QLatin1String("info"))
        return info(*doc);
    const int pixels = args.size() > 3 ? qBound(16, args.at(3).toInt(), 1024) : 256;
    return cover(*doc, pixels);
}
