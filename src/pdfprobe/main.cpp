// shelfwise-pdfprobe serve [PARENT]       one request per line on standard input, one answer
//                                         per line on standard output, until end of input;
//                                         with PARENT (the pid of the program that runs it),
//                                         it also ends when that program ends
// shelfwise-pdfprobe info FILE            title and author of a PDF, as JSON on standard output
// shelfwise-pdfprobe cover FILE PIXELS    its first page as a PNG at most PIXELS wide and high
//
// Run by the book readers as one long-lived child process with a time limit
// per file: poppler is a large parser of outside data, and a file that makes
// it crash, loop or eat memory must only cost this process (which the reader
// then starts anew for the next file).
//
// Requests:  {"op":"info","path":"/a/b.pdf"}  {"op":"cover","path":"/a/b.pdf","pixels":112}
// Answers:   {"title":"...","author":"..."}  {"png":"BASE64"}  {"error":"damaged"|"encrypted"|"request"}

#include <poppler-qt6.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#ifdef Q_OS_UNIX
#include "platform/parentwatch.h"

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
#endif
}

// The processor time one file may take. The process lives on between files,
// so the soft limit moves on before each one; the hard limit is left alone so
// that it can.
void allowCpuForOneFile()
{
#ifdef Q_OS_UNIX
    rusage used {};
    getrusage(RUSAGE_SELF, &used);
    rlimit cpu {};
    getrlimit(RLIMIT_CPU, &cpu);
    const rlim_t wanted = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 20;
    cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY ? wanted : qMin(wanted, cpu.rlim_max);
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

QJsonObject info(Poppler::Document &doc)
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
    return out;
}

// The first page as PNG bytes; empty when there is none to render.
QByteArray cover(Poppler::Document &doc, int pixels)
{
    if (doc.numPages() < 1)
        return QByteArray();
    std::unique_ptr<Poppler::Page> page(doc.page(0));
    if (!page)
        return QByteArray();
    const QSizeF points = page->pageSizeF();
    if (points.width() <= 0 || points.height() <= 0)
        return QByteArray();
    // The resolution that fits the page into the box.
    const double dpi = qBound(1.0, 72.0 * pixels / qMax(points.width(), points.height()), 300.0);
    doc.setRenderHint(Poppler::Document::Antialiasing);
    doc.setRenderHint(Poppler::Document::TextAntialiasing);
    const QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull())
        return QByteArray();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return png.data();
}

int clampPixels(int pixels)
{
    return qBound(16, pixels, 1024);
}

QJsonObject failure(const char *why)
{
    return QJsonObject {{QStringLiteral("error"), QLatin1String(why)}};
}

// One request of the serving loop.
QJsonObject answer(const QJsonObject &request)
{
    const QString op = request.value(QLatin1String("op")).toString();
    const QString path = request.value(QLatin1String("path")).toString();
    if (path.isEmpty() || (op != QLatin1String("info") && op != QLatin1String("cover")))
        return failure("request");
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc)
        return failure("damaged");
    if (doc->isLocked())
        return failure("encrypted");
    if (op == QLatin1String("info"))
        return info(*doc);
    const QByteArray png = cover(*doc, clampPixels(request.value(QLatin1String("pixels")).toInt(256)));
    if (png.isEmpty())
        return failure("damaged");
    return QJsonObject {{QStringLiteral("png"), QString::fromLatin1(png.toBase64())}};
}

// Longer than any path a file system takes; a longer line is no request.
constexpr size_t kMaxRequest = 256 * 1024;

// The smallest document poppler accepts: one empty page.
QByteArray tinyPdf()
{
    QByteArray pdf = "%PDF-1.4\n";
    const char *objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"};
    QByteArray xref = "xref\n0 4\n0000000000 65535 f \n";
    for (int i = 0; i < 3; ++i) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const QByteArray start = QByteArray::number(pdf.size());
    return pdf + xref + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + start + "\n%%EOF\n";
}

int serve()
{
    // poppler builds its global tables (character names, encodings) with the
    // first open document and drops them with the last: a small document
    // held for the whole run keeps them, instead of rebuilding them per file.
    const std::unique_ptr<Poppler::Document> keepTables = Poppler::Document::loadFromData(tinyPdf());
    std::string line;
    for (;;) {
        line.clear();
        int c = 0;
        while ((c = std::getchar()) != EOF && c != '\n') {
            if (line.size() <= kMaxRequest)
                line.push_back(char(c));
        }
        if (c == EOF && line.empty())
            return 0; // the reader closed our input: it is done, or gone
        allowCpuForOneFile();
        const QJsonObject request = line.size() > kMaxRequest
            ? QJsonObject()
            : QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        const QByteArray out = QJsonDocument(answer(request)).toJson(QJsonDocument::Compact) + '\n';
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fflush(stdout);
        if (c == EOF)
            return 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    limitResources();
    allowCpuForOneFile();
    // Reading the information needs no window system; rendering is done by
    // poppler's own rasteriser into an image, offscreen.
    const bool serving = argc > 1 && qstrcmp(argv[1], "serve") == 0;
    // A probe left behind by a killed program would go on reading, or wait
    // on its input for ever.
#ifdef Q_OS_UNIX
    if (serving && argc > 2) {
        char *end = nullptr;
        const long long parent = std::strtoll(argv[2], &end, 10);
        if (parent <= 0 || *end != '\0' || !Platform::endWithParent(parent))
            return 0;
    }
#endif
    const bool render = serving || (argc > 1 && qstrcmp(argv[1], "cover") == 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = render ? std::make_unique<QGuiApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);
    if (serving)
        return serve();
    const QStringList args = app->arguments();
    if (args.size() < 3 || (args.at(1) != QLatin1String("info") && args.at(1) != QLatin1String("cover"))) {
        fprintf(stderr, "usage: shelfwise-pdfprobe serve [PARENT] | info FILE | cover FILE PIXELS\n");
        return 2;
    }
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(args.at(2));
    if (!doc)
        return 1;
    if (doc->isLocked())
        return 4; // encrypted with a password: nothing to read without it
    QByteArray out;
    if (args.at(1) == QLatin1String("info"))
        out = QJsonDocument(info(*doc)).toJson(QJsonDocument::Compact);
    else
        out = cover(*doc, args.size() > 3 ? clampPixels(args.at(3).toInt()) : 256);
    if (out.isEmpty())
        return 3;
    fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
