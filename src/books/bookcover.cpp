/*
 * Picks the extraction by book type and returns the cover's image bytes, or an empty array when a
 * step fails. For FB2 one forward pass over the XML learns the picture's id from the coverpage,
 * then decodes the binary bearing it. For EPUB the container leads to the package document, whose
 * manifest items are collected and ranked before the chosen member is extracted. Size caps apply
 * to the FB2 file and to the archive members unpacked.
 */
#include "books/bookcover.h"
#include "books/cappedbuffer.h"
#include "books/epubparser.h"
#include "books/fb2parser.h"
#include "books/pdfinfo.h"
#include "core/logging.h"
#include "zip/unzip.h"

#include <QBuffer>
#include <functional>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

bool isZip(const QByteArray &content)
{
    return content.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

QString hrefOf(const QXmlStreamAttributes &attributes)
{
    // "l:href" or "xlink:href", whatever prefix the book declared.
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView name = a.qualifiedName();
        if (name == QLatin1String("href") || name.endsWith(QLatin1String(":href")))
            return a.value().toString();
    }
    return QString();
}

struct ManifestItem
{
    QString id, href, mediaType, properties;
};

} // namespace

QByteArray fb2CoverFromXml(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // With namespace processing on, an undeclared prefix such as l: would be a parse error and end
    // the search.
    reader.setNamespaceProcessing(false);
    QString wanted;
    // Name of the start tag just before, cleared by an end tag, so an image counts only when it
    // directly follows the coverpage tag.
    QString parent;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.qualifiedName();
            if (wanted.isEmpty() && name == QLatin1String("image") && parent == QLatin1String("coverpage")) {
                wanted = hrefOf(reader.attributes());
                if (wanted.startsWith(QLatin1Char('#')))
                    wanted.remove(0, 1);
            } else if (!wanted.isEmpty() && name == QLatin1String("binary")
                && reader.attributes().value(QLatin1String("id")) == wanted) {
                const QString text = reader.readElementText();
                // Base64 takes 4 characters for 3 bytes: 16777216 bytes need about 22369622
                // characters, and 4096 more leave some room for line breaks. The test comes before
                // decoding, so an oversized picture costs no second buffer.
                if (text.size() > maxCoverBytes * 4 / 3 + 4096) {
                    qCDebug(lcBooks) << "FB2 cover picture too large:" << text.size() << "characters";
                    return QByteArray();
                }
                return QByteArray::fromBase64(text.toLatin1());
            }
            parent = name.toString();
            break;
        }
        case QXmlStreamReader::EndElement:
            // The coverpage lives in the description: none there, none at all.
            if (wanted.isEmpty() && reader.qualifiedName() == QLatin1String("description"))
                return QByteArray();
            parent.clear();
            break;
        default:
            break;
        }
    }
    return QByteArray();
}

QByteArray readFb2Cover(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFb2Bytes)
        return QByteArray();
    const QByteArray content = file.read(file.size());
    if (!isZip(content))
        return fb2CoverFromXml(content);
    UnZip unzip;
    auto *device = new QBuffer;
    device->setData(content);
    if (unzip.open(device) != UnZipResult::Ok || unzip.entryNames().isEmpty())
        return QByteArray();
    QByteArray xml;
    // The first entry is taken as the book whatever its name, and the cap on the file holds for
    // the inflated size too.
    if (!extractCapped(unzip, unzip.entryNames().first(), maxFb2Bytes, xml))
        return QByteArray();
    return fb2CoverFromXml(xml);
}

QByteArray readEpubCover(const QString &path)
{
    UnZip archive;
    if (archive.open(path) != UnZipResult::Ok)
        return QByteArray();
    QByteArray container;
    if (!extractCapped(archive, QStringLiteral("META-INF/container.xml"), maxContainerBytes, container))
        return QByteArray();
    // Serves only to find the package document. The parser keeps no manifest items, so the package
    // gets its own reader below.
    EPUBParser parser;
    EPUBErrorHandler errors(QStringLiteral("META-INF/container.xml"));
    if (!parseXml(container, parser, errors) || parser.rootfilePath().isEmpty())
        return QByteArray();
    const QString packagePath = parser.rootfilePath();
    QByteArray package;
    if (!extractCapped(archive, packagePath, maxPackageBytes, package))
        return QByteArray();

    QXmlStreamReader reader(package);
    reader.setNamespaceProcessing(false);
    QList<ManifestItem> items;
    QString metaCover;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.qualifiedName();
        const QXmlStreamAttributes a = reader.attributes();
        if ((name == QLatin1String("meta") || name.endsWith(QLatin1String(":meta")))
            && a.value(QLatin1String("name")) == QLatin1String("cover"))
            metaCover = a.value(QLatin1String("content")).toString();
        else if (name == QLatin1String("item") || name.endsWith(QLatin1String(":item")))
            items.append({a.value(QLatin1String("id")).toString(), a.value(QLatin1String("href")).toString(),
                a.value(QLatin1String("media-type")).toString(), a.value(QLatin1String("properties")).toString()});
    }
    // Keeps out an XHTML cover page, which may also carry the id "cover".
    const auto isImage = [](const ManifestItem &i) { return i.mediaType.startsWith(QLatin1String("image/")); };
    const ManifestItem *chosen = nullptr;
    // The first match in manifest order wins, and once chosen is set later calls change nothing,
    // so the order of the pick() calls is the ranking. chosen points into items, which must stay
    // unchanged from here on.
    const auto pick = [&](const std::function<bool(const ManifestItem &)> &test) {
        for (const ManifestItem &i : items) {
            if (!chosen && isImage(i) && test(i))
                chosen = &i;
        }
    };
    // The property is a space-separated list: "svg cover-image" matches, "cover-image-old" does
    // not.
    pick([](const ManifestItem &i) { return i.properties.split(QLatin1Char(' ')).contains(QLatin1String("cover-image")); });
    // Without this test an item lacking an id would equal the empty name and be taken.
    if (!metaCover.isEmpty())
        pick([&](const ManifestItem &i) { return i.id == metaCover || i.href == metaCover; });
    pick([](const ManifestItem &i) {
        return i.id.compare(QLatin1String("cover"), Qt::CaseInsensitive) == 0
            || i.id.compare(QLatin1String("cover-image"), Qt::CaseInsensitive) == 0;
    });
    if (!chosen)
        return QByteArray();
    // An href is relative to the package document and percent-encoded. With the package at
    // "OEBPS/content.opf", "../img/my%20cover.jpg" becomes "OEBPS/../img/my cover.jpg" and then
    // the member "img/my cover.jpg". A package at the archive's root gives an empty base.
    const int slash = packagePath.lastIndexOf(QLatin1Char('/'));
    const QString base = slash < 0 ? QString() : packagePath.left(slash + 1);
    const QString member = QDir::cleanPath(base + QUrl::fromPercentEncoding(chosen->href.toUtf8()));
    QByteArray bytes;
    if (!extractCapped(archive, member, maxCoverBytes, bytes))
        return QByteArray();
    return bytes;
}

QByteArray readBookCover(const QString &path, BookType type, int pixels, QString *problem)
{
    switch (type) {
    case Fb2:
        return readFb2Cover(path);
    case Epub:
        return readEpubCover(path);
    // Only this branch uses pixels and problem; the others leave problem untouched.
    case Pdf:
        return renderPdfFirstPage(path, pixels, problem);
    default:
        return QByteArray();
    }
}
