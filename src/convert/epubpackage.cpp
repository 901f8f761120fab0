#include "convert/epubpackage.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

void startDocument(QXmlStreamWriter &w)
{
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
}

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
        w.writeEmptyElement(QStringLiteral("content"));
        w.writeAttribute(QStringLiteral("src"), entry.target);
        writeNavPoints(w, entry.children, playOrder);
        w.writeEndElement();
    }
}

int depthOf(const QList<EpubTocEntry> &entries)
{
    int depth = 0;
    for (const EpubTocEntry &entry : entries)
        depth = qMax(depth, 1 + depthOf(entry.children));
    return depth;
}

const char builtInStyles[]
    = "div.title { margin: 1em 0 0.5em 0; text-align: center; font-weight: bold; }\n"
      "p.subtitle { margin: 0.5em 0; text-align: center; font-weight: bold; }\n"
      "div.epigraph { margin: 0.5em 0 0.5em 30%; font-style: italic; }\n"
      "div.cite { margin: 0.5em 2em; }\n"
      "div.annotation { margin: 0.5em 1em; font-style: italic; }\n"
      "div.poem { margin: 0.5em 0 0.5em 2em; }\n"
      "div.stanza { margin: 0.5em 0; }\n"
      "p.v { margin: 0; text-align: left; }\n"
      "p.text-author { margin: 0.2em 0 0.5em 0; text-align: right; font-style: italic; }\n"
      "p.date { margin: 0; text-align: right; font-style: italic; }\n"
      "p.empty-line { height: 1em; margin: 0; }\n"
      "div.image, div.cover { margin: 0.5em 0; text-align: center; }\n"
      "div.image img, div.cover img { max-width: 100%; }\n"
      "div.note { margin: 0 0 1em 0; }\n"
      "a.note { vertical-align: super; font-size: smaller; }\n"
      "table.table { border-collapse: collapse; margin: 0.5em 0; }\n"
      "table.table td, table.table th { border: 1px solid gray; padding: 0.1em 0.3em; }\n"
      "code { font-family: monospace; }\n";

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
    w.writeAttribute(QStringLiteral("full-path"), QStringLiteral("OEBPS/content.opf"));
    w.writeAttribute(QStringLiteral("media-type"), QStringLiteral("application/oebps-package+xml"));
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
    w.writeNamespace(dc, QStringLiteral("dc"));
    w.writeNamespace(opf, QStringLiteral("opf"));
    w.writeStartElement(QStringLiteral("package"));
    w.writeDefaultNamespace(opf);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    w.writeAttribute(QStringLiteral("unique-identifier"), QStringLiteral("bookid"));

    w.writeStartElement(QStringLiteral("metadata"));
    w.writeTextElement(dc, QStringLiteral("title"), book.title);
    for (const QString &author : book.authors) {
        w.writeStartElement(dc, QStringLiteral("creator"));
        w.writeAttribute(opf, QStringLiteral("role"), QStringLiteral("aut"));
        w.writeCharacters(author);
        w.writeEndElement();
    }
    w.writeTextElement(dc, QStringLiteral("language"), book.language);
    if (!book.genres.isEmpty())
        w.writeTextElement(dc, QStringLiteral("type"), book.genres.join(QStringLiteral(", ")));
    w.writeStartElement(dc, QStringLiteral("identifier"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("bookid"));
    w.writeCharacters(book.identifier);
    w.writeEndElement();
    if (book.coverImage >= 0) {
        w.writeEmptyElement(opf, QStringLiteral("meta"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("cover"));
        w.writeAttribute(QStringLiteral("content"), book.images.at(book.coverImage).manifestId);
    }
    w.writeEndElement(); // metadata

    const auto item = [&w](const QString &href, const QString &id, const QString &mediaType) {
        w.writeEmptyElement(QStringLiteral("item"));
        w.writeAttribute(QStringLiteral("href"), href);
        w.writeAttribute(QStringLiteral("id"), id);
        w.writeAttribute(QStringLiteral("media-type"), mediaType);
    };
    w.writeStartElement(QStringLiteral("manifest"));
    for (const EpubDocument &document : book.documents)
        item(document.fileName, document.manifestId, QStringLiteral("application/xhtml+xml"));
    item(QStringLiteral("style.css"), QStringLiteral("id_css"), QStringLiteral("text/css"));
    item(QStringLiteral("toc.ncx"), QStringLiteral("ncx"), QStringLiteral("application/x-dtbncx+xml"));
    for (const EpubImage &image : book.images)
        item(image.fileName, image.manifestId, image.mediaType);
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("spine"));
    w.writeAttribute(QStringLiteral("toc"), QStringLiteral("ncx"));
    for (const EpubDocument &document : book.documents) {
        w.writeEmptyElement(QStringLiteral("itemref"));
        w.writeAttribute(QStringLiteral("idref"), document.manifestId);
    }
    w.writeEndElement();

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
    meta(QStringLiteral("dtb:uid"), book.identifier);
    meta(QStringLiteral("dtb:depth"), QString::number(qMax(1, depthOf(book.toc))));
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

static QString withoutOutsideResources(const QString &css)
{
    // A URL with a scheme (res:///, http://) points outside the book, which
    // EPUB forbids; font faces naming such a file go whole.
    static const QRegularExpression outsideUrl(QStringLiteral("url\\(\\s*['\"]?[A-Za-z][A-Za-z0-9+.-]*:"),
        QRegularExpression::CaseInsensitiveOption);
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
        from = m.capturedEnd();
    }
    out += QStringView(css).mid(from);
    out.remove(declaration);
    return out;
}

QByteArray epubStyleSheet(const QString &userStyles)
{
    QByteArray css(builtInStyles);
    css += withoutOutsideResources(userStyles).toUtf8();
    if (!css.endsWith('\n'))
        css += '\n';
    return css;
}
