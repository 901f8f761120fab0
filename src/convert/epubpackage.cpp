/*
 * Writes the files that describe a finished EpubBook to a reading program: the container that
 * points at the package, the package with its metadata, manifest and reading order, the NCX table
 * of contents, and the style sheet. Each function returns its whole output as a byte array and
 * only reads the book, so file names, manifest ids and toc targets must be final before the
 * package and the NCX are made. The outputs refer to each other by fixed names such as
 * content.opf, toc.ncx and style.css, and package and NCX carry the same identifier.
 */
#include "convert/epubpackage.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

// The settings must be made before the first write so that the whole document is indented. The
// added whitespace stands between elements and has no meaning in these formats.
void startDocument(QXmlStreamWriter &w)
{
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
}

// `playOrder` is a single counter passed by reference through the recursion, so numbers and ids
// run in reading order across all levels: a first chapter with two parts gets 1, 2 and 3, and the
// next chapter gets 4.
void writeNavPoints(QXmlStreamWriter &w, const QList<EpubTocEntry> &entries, int &playOrder)
{
    for (const EpubTocEntry &entry : entries) {
        w.writeStartElement(QStringLiteral("navPoint"));
        w.writeAttribute(QStringLiteral("id"), QStringLiteral("nav%1").arg(playOrder));
        w.writeAttribute(QStringLiteral("playOrder"), QString::number(playOrder));
        ++playOrder;
        w.writeStartElement(QStringLiteral("navLabel"));
        w.writeTextElement(QStringLiteral("text"), entry.label);
        w.writeEndElement();
        // The NCX format wants the label, then the content, then the nested points, so the
        // recursion has to follow this element. The attribute written next still belongs to it, as
        // the writer leaves an empty element open until something else is written.
        w.writeEmptyElement(QStringLiteral("content"));
        w.writeAttribute(QStringLiteral("src"), entry.target);
        writeNavPoints(w, entry.children, playOrder);
        w.writeEndElement();
    }
}

// Counts levels of nesting: 0 for an empty list, 1 for a flat one, 2 when some entry has children
// without children of their own.
int depthOf(const QList<EpubTocEntry> &entries)
{
    int depth = 0;
    for (const EpubTocEntry &entry : entries)
        depth = qMax(depth, 1 + depthOf(entry.children));
    return depth;
}

// The book's own typography, as a printed book sets it: paragraphs told apart
// by a first-line indent rather than gaps (none after a heading, an epigraph
// or a picture), every size in em so the reader's own font size setting
// scales the whole book, headings by section depth, each top-level section
// on a new page now that several share a file.
// The user's sheet comes after it and wins.
const char builtInStyles[]
    = "body { margin: 0 0.2em; padding: 0; text-align: justify; line-height: 1.2; }\n"
      "p { margin: 0; text-indent: 1.5em; text-align: justify; }\n"
      "p.first { text-indent: 0; }\n"
      "div.title { margin: 1.5em 0 1em 0; text-align: center; font-weight: bold; page-break-after: avoid; }\n"
      "div.title p { margin: 0; text-indent: 0; text-align: center; }\n"
      "div.title1 { font-size: 1.6em; margin-top: 2em; }\n"
      "div.title2 { font-size: 1.4em; page-break-before: always; }\n"
      "div.title3 { font-size: 1.2em; }\n"
      "div.title4 { font-size: 1.1em; }\n"
      "p.subtitle { margin: 1em 0 0.5em 0; text-indent: 0; text-align: center; font-weight: bold; }\n"
      "div.epigraph { margin: 0.5em 0 1em 30%; font-size: 0.9em; font-style: italic; }\n"
      "div.epigraph p { text-indent: 0; text-align: left; }\n"
      "div.cite { margin: 0.5em 0 0.5em 1.5em; font-size: 0.95em; }\n"
      "div.annotation { margin: 0.5em 1em; font-size: 0.95em; font-style: italic; }\n"
      "div.poem { margin: 1em 0; padding-left: 2em; font-size: 0.95em; }\n"
      "div.stanza { margin: 0.5em 0; }\n"
      "p.v { margin: 0; text-indent: 0; text-align: left; }\n"
      "p.text-author { margin: 0.2em 0 0.5em 0; text-indent: 0; text-align: right; font-style: italic; }\n"
      "p.date { margin: 0; text-indent: 0; text-align: right; font-style: italic; }\n"
      "p.empty-line { height: 1em; margin: 0; text-indent: 0; }\n"
      "div.image, div.cover { margin: 0.5em 0; text-align: center; text-indent: 0; }\n"
      "div.image img, div.cover img { max-width: 100%; max-height: 95%; }\n"
      "p.image-title { margin: 0.3em 0 0 0; text-indent: 0; text-align: center; font-size: 0.9em; font-style: italic; }\n"
      "div.note { margin: 0 0 1em 0; font-size: 0.85em; }\n"
      "div.note div.title { margin: 0.5em 0 0.3em 0; font-size: 1em; text-align: left; }\n"
      "div.note div.title p, p.note-back { text-align: left; }\n"
      "div.note div.note { margin: 0 0 0.5em 0; font-size: 1em; }\n"
      "a.note { vertical-align: super; font-size: 0.75em; line-height: 0; }\n"
      "table.table { border-collapse: collapse; margin: 0.5em 0; max-width: 100%; font-size: 0.85em; }\n"
      "table.table td, table.table th { border: 1px solid gray; padding: 0.1em 0.3em; vertical-align: top; "
      "overflow-wrap: break-word; word-wrap: break-word; hyphens: auto; }\n"
      "table.wide { font-size: 0.7em; }\n"
      "table.wide td, table.wide th { padding: 0.05em 0.15em; }\n"
      "table.table p { text-indent: 0; text-align: left; }\n"
      "code { font-family: monospace; font-size: 0.9em; }\n";

} // namespace

QByteArray epubContainerXml()
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    startDocument(w);
    w.writeStartElement(QStringLiteral("container"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    w.writeDefaultNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:container"));
    w.writeStartElement(QStringLiteral("rootfiles"));
    w.writeEmptyElement(QStringLiteral("rootfile"));
    // This path counts from the root of the archive, not from the folder the container file lies
    // in.
    w.writeAttribute(QStringLiteral("full-path"), QStringLiteral("OEBPS/content.opf"));
    w.writeAttribute(QStringLiteral("media-type"), QStringLiteral("application/oebps-package+xml"));
    // Ending the document also closes the elements still open, here rootfiles and container.
    w.writeEndDocument();
    return out;
}

QByteArray epubContentOpf(const EpubBook &book)
{
    const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
    const QString opf = QStringLiteral("http://www.idpf.org/2007/opf");
    QByteArray out;
    QXmlStreamWriter w(&out);
    startDocument(w);
    // Declared before any element is open, both prefixes land on the package element that follows,
    // and everything inside it can use them.
    w.writeNamespace(dc, QStringLiteral("dc"));
    w.writeNamespace(opf, QStringLiteral("opf"));
    w.writeStartElement(QStringLiteral("package"));
    // The same namespace is bound a second time, as the default, for the elements written without
    // a prefix. The prefix is still needed, because a default namespace does not apply to
    // attributes such as opf:role and opf:file-as.
    w.writeDefaultNamespace(opf);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    // Refers to the dc:identifier below whose id is "bookid"; the two must match. The ISBNs are
    // identifiers too but carry no id, so they cannot be taken for the main one.
    w.writeAttribute(QStringLiteral("unique-identifier"), QStringLiteral("bookid"));

    w.writeStartElement(QStringLiteral("metadata"));
    w.writeTextElement(dc, QStringLiteral("title"), book.title);
    // The roles passed in are MARC relator codes, "aut" for an author and "trl" for a translator.
    // The file-as attribute holds the sort key, the element's text the name to show.
    const auto person = [&](const QString &element, const QString &role, const EpubAuthor &name) {
        w.writeStartElement(dc, element);
        w.writeAttribute(opf, QStringLiteral("role"), role);
        w.writeAttribute(opf, QStringLiteral("file-as"), name.fileAs);
        w.writeCharacters(name.name);
        w.writeEndElement();
    };
    for (const EpubAuthor &author : book.authors)
        person(QStringLiteral("creator"), QStringLiteral("aut"), author);
    for (const EpubAuthor &translator : book.translators)
        person(QStringLiteral("contributor"), QStringLiteral("trl"), translator);
    w.writeTextElement(dc, QStringLiteral("language"), book.language);
    // Genres go out in two forms: "sf" and "prose" give one dc:type "sf, prose" and a dc:subject
    // for each.
    if (!book.genres.isEmpty())
        w.writeTextElement(dc, QStringLiteral("type"), book.genres.join(QStringLiteral(", ")));
    for (const QString &genre : book.genres)
        w.writeTextElement(dc, QStringLiteral("subject"), genre);
    if (!book.description.isEmpty())
        w.writeTextElement(dc, QStringLiteral("description"), book.description);
    if (!book.publisher.isEmpty())
        w.writeTextElement(dc, QStringLiteral("publisher"), book.publisher);
    // An empty value writes no element at all. The event attribute is what tells the two dates
    // apart, since both are dc:date.
    const auto date = [&](const QString &value, const QString &event) {
        if (value.isEmpty())
            return;
        w.writeStartElement(dc, QStringLiteral("date"));
        w.writeAttribute(opf, QStringLiteral("event"), event);
        w.writeCharacters(value);
        w.writeEndElement();
    };
    date(book.date, QStringLiteral("creation"));
    date(book.publicationYear, QStringLiteral("publication"));
    w.writeStartElement(dc, QStringLiteral("identifier"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("bookid"));
    w.writeCharacters(book.identifier);
    w.writeEndElement();
    for (const QString &isbn : book.isbns) {
        w.writeStartElement(dc, QStringLiteral("identifier"));
        w.writeAttribute(opf, QStringLiteral("scheme"), QStringLiteral("ISBN"));
        w.writeCharacters(isbn);
        w.writeEndElement();
    }
    // Series as readers and library programs take it (the common convention).
    if (!book.series.isEmpty()) {
        w.writeEmptyElement(opf, QStringLiteral("meta"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("calibre:series"));
        w.writeAttribute(QStringLiteral("content"), book.series);
        // The index is written only inside the series branch, as a number without a series name
        // would mean nothing.
        if (!book.seriesIndex.isEmpty()) {
            w.writeEmptyElement(opf, QStringLiteral("meta"));
            w.writeAttribute(QStringLiteral("name"), QStringLiteral("calibre:series_index"));
            w.writeAttribute(QStringLiteral("content"), book.seriesIndex);
        }
    }
    // A negative index means no cover. The content is the manifest id of the picture, not its file
    // name, and any other index must lie within book.images, as at() requires.
    if (book.coverImage >= 0) {
        w.writeEmptyElement(opf, QStringLiteral("meta"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("cover"));
        w.writeAttribute(QStringLiteral("content"), book.images.at(book.coverImage).manifestId);
    }
    w.writeEndElement(); // metadata

    // An href is relative to the folder of content.opf, so the names carry no "OEBPS/" in front.
    const auto item = [&w](const QString &href, const QString &id, const QString &mediaType) {
        w.writeEmptyElement(QStringLiteral("item"));
        w.writeAttribute(QStringLiteral("href"), href);
        w.writeAttribute(QStringLiteral("id"), id);
        w.writeAttribute(QStringLiteral("media-type"), mediaType);
    };
    w.writeStartElement(QStringLiteral("manifest"));
    // Documents, pictures and the two fixed entries share one set of ids, so no document or
    // picture may use "id_css" or "ncx" as its manifest id.
    for (const EpubDocument &document : book.documents)
        item(document.fileName, document.manifestId, QStringLiteral("application/xhtml+xml"));
    item(QStringLiteral("style.css"), QStringLiteral("id_css"), QStringLiteral("text/css"));
    item(QStringLiteral("toc.ncx"), QStringLiteral("ncx"), QStringLiteral("application/x-dtbncx+xml"));
    for (const EpubImage &image : book.images)
        item(image.fileName, image.manifestId, image.mediaType);
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("spine"));
    // Holds the manifest id of the NCX, not its file name; it must stay the same as the id given
    // to toc.ncx above.
    w.writeAttribute(QStringLiteral("toc"), QStringLiteral("ncx"));
    // The order of book.documents is the reading order of the book. Each itemref names a manifest
    // id, so it must match an item written above.
    for (const EpubDocument &document : book.documents) {
        w.writeEmptyElement(QStringLiteral("itemref"));
        w.writeAttribute(QStringLiteral("idref"), document.manifestId);
    }
    w.writeEndElement();

    // Without a cover page the whole guide is left out, since it may not stand without a reference
    // in it.
    if (!book.coverDocument.isEmpty()) {
        w.writeStartElement(QStringLiteral("guide"));
        w.writeEmptyElement(QStringLiteral("reference"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("cover"));
        w.writeAttribute(QStringLiteral("title"), QStringLiteral("Cover"));
        w.writeAttribute(QStringLiteral("href"), book.coverDocument);
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

QByteArray epubTocNcx(const EpubBook &book)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    startDocument(w);
    w.writeDTD(QStringLiteral("<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" "
                              "\"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">"));
    w.writeStartElement(QStringLiteral("ncx"));
    w.writeDefaultNamespace(QStringLiteral("http://www.daisy.org/z3986/2005/ncx/"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("2005-1"));
    w.writeStartElement(QStringLiteral("head"));
    const auto meta = [&w](const QString &name, const QString &content) {
        w.writeEmptyElement(QStringLiteral("meta"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeAttribute(QStringLiteral("content"), content);
    };
    // Must be the same text as the package's main dc:identifier; both are taken from
    // book.identifier.
    meta(QStringLiteral("dtb:uid"), book.identifier);
    // A flat table of contents gives 1 and chapters with parts give 2; an empty one would give 0
    // and is raised to 1.
    meta(QStringLiteral("dtb:depth"), QString::number(qMax(1, depthOf(book.toc))));
    // The zeros say that the book has no list of printed pages.
    meta(QStringLiteral("dtb:totalPageCount"), QStringLiteral("0"));
    meta(QStringLiteral("dtb:maxPageNumber"), QStringLiteral("0"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("docTitle"));
    w.writeTextElement(QStringLiteral("text"), book.title);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("navMap"));
    int playOrder = 1;
    writeNavPoints(w, book.toc, playOrder);
    w.writeEndDocument();
    return out;
}

// Works in two passes: font faces are first copied or dropped as whole blocks, then single
// declarations with an outside URL are cut from what is left. Relative URLs have no scheme and
// stay.
static QString withoutOutsideResources(const QString &css)
{
    // A URL with a scheme (res:///, http://) points outside the book, which
    // EPUB forbids; font faces naming such a file go whole.
    static const QRegularExpression outsideUrl(QStringLiteral("url\\(\\s*['\"]?[A-Za-z][A-Za-z0-9+.-]*:"),
        QRegularExpression::CaseInsensitiveOption);
    // The block ends at the first closing brace, which is enough because a font face holds no
    // nested blocks. The blanks after it are matched too, so a dropped face leaves no gap.
    static const QRegularExpression fontFace(
        QStringLiteral("@font-face\\s*\\{[^}]*\\}\\s*"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression declaration(
        QStringLiteral("[^;{}]*url\\(\\s*['\"]?[A-Za-z][A-Za-z0-9+.-]*:[^)]*\\)[^;{}]*;?"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator faces = fontFace.globalMatch(css);
    while (faces.hasNext()) {
        const QRegularExpressionMatch m = faces.next();
        out += QStringView(css).mid(from, m.capturedStart() - from);
        if (!outsideUrl.match(m.captured()).hasMatch())
            out += m.captured();
        // Moves on past the face whether it was copied or not; this is what leaves a dropped one
        // out.
        from = m.capturedEnd();
    }
    // Adds what follows the last face, or the whole sheet when it has none, as `from` is then
    // still 0.
    out += QStringView(css).mid(from);
    // Has to run after the faces are sorted out: on the raw sheet it would cut only the src of an
    // outside font and leave a face that names no file.
    out.remove(declaration);
    return out;
}

// Only the user's sheet is filtered, as the built-in one contains no URL.
QByteArray epubStyleSheet(const QString &userStyles)
{
    QByteArray css(builtInStyles);
    css += withoutOutsideResources(userStyles).toUtf8();
    // The built-in sheet ends with a line break, so this adds one only after user styles that lack
    // it.
    if (!css.endsWith('\n'))
        css += '\n';
    return css;
}
