/*
 * Writes an assembled book to a ZIP file member by member, in a fixed order that starts with
 * "mimetype" and ends with the pictures. Every member goes through one lambda, and the first one
 * that fails or is stopped ends the writing.
 */
#include "convert/epubarchive.h"

#include "convert/epubpackage.h"
#include "convert/fb2epubreport.h"
#include "zip/zip.h"

namespace {

// Deflate level of the text members: close to level 9's size at a
// fraction of its time on XHTML.
constexpr int TextLevel = 6;

} // namespace

bool writeEpubArchive(const EpubBook &book, const QString &styles, const QString &path, Fb2EpubReport &report,
    const std::function<bool()> &stopped)
{
    Zip zip;
    const ZipResult created = zip.create(path);
    if (created != ZipResult::Ok) {
        report.archiveNotCreated(path, Zip::errorText(created));
        return false;
    }
    // False means either a stop, which puts nothing in the report, or a failed addition, already
    // reported here; so callers just return false.
    const auto add = [&](const QString &name, const QByteArray &data, int level) {
        if (stopped && stopped())
            return false;
        const ZipResult result = zip.addData(name, data, level);
        if (result != ZipResult::Ok)
            report.notAdded(name, Zip::errorText(result));
        return result == ZipResult::Ok;
    };
    // Readers find the container by "mimetype" being the first member, stored.
    if (!add(QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip"), 0)
        || !add(QStringLiteral("META-INF/container.xml"), epubContainerXml(), TextLevel)
        || !add(QStringLiteral("OEBPS/content.opf"), epubContentOpf(book), TextLevel)
        || !add(QStringLiteral("OEBPS/toc.ncx"), epubTocNcx(book), TextLevel))
        return false;
    for (const EpubDocument &document : book.documents) {
        if (!add(QStringLiteral("OEBPS/") + document.fileName, document.xhtml, TextLevel))
            return false;
    }
    if (!add(QStringLiteral("OEBPS/style.css"), epubStyleSheet(styles), TextLevel))
        return false;
    // Chapters refer to a picture by its bare fileName, so it needs the same "OEBPS/" prefix as
    // they have.
    for (const EpubImage &image : book.images) {
        if (!add(QStringLiteral("OEBPS/") + image.fileName, image.data, Zip::AutoLevel))
            return false;
    }
    // A failed close fails the whole writing even with all members added; `stopped` is no longer
    // asked here.
    const ZipResult closed = zip.close();
    if (closed != ZipResult::Ok) {
        report.notClosed(path, Zip::errorText(closed));
        return false;
    }
    return true;
}
