// Block and inline content of the chapters: FB2 elements to XHTML 1.1.

#include "convert/epubchapters.h"

#include <QUrl>

#include <algorithm>

namespace {

bool isInline(Fb2Tag tag)
{
    switch (tag) {
    case Fb2Tag::Text:
    case Fb2Tag::Strong:
    case Fb2Tag::Emphasis:
    case Fb2Tag::Strikethrough:
    case Fb2Tag::Sub:
    case Fb2Tag::Sup:
    case Fb2Tag::Code:
    case Fb2Tag::Style:
    case Fb2Tag::A:
    case Fb2Tag::Image:
    case Fb2Tag::Br:
        return true;
    default:
        return false;
    }
}

const char *inlineElement(Fb2Tag tag)
{
    switch (tag) {
    case Fb2Tag::Strong:
        return "strong";
    case Fb2Tag::Emphasis:
        return "em";
    case Fb2Tag::Strikethrough:
        return "del";
    case Fb2Tag::Sub:
        return "sub";
    case Fb2Tag::Sup:
        return "sup";
    case Fb2Tag::Code:
        return "code";
    case Fb2Tag::Style:
        return "span";
    default:
        return nullptr;
    }
}

// Links out of the book are kept only when they are well-formed URLs of a
// kind a reader may follow.
QString externalHref(const QString &href)
{
    const QUrl url(href, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp")
        && scheme != QLatin1String("mailto"))
        return QString();
    return QString::fromUtf8(url.toEncoded());
}

QString spanValue(const QString &value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 1000 ? QString::number(n) : QString();
}

QString oneOf(const QString &value, std::initializer_list<const char *> allowed)
{
    const QString v = value.trimmed().toLower();
    for (const char *a : allowed) {
        if (v == QLatin1String(a))
            return v;
    }
    return QString();
}

QString str(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

} // namespace

bool EpubChapters::containsBlock(int node) const
{
    for (int c = m_tree.node(node).firstChild; c >= 0; c = m_tree.node(c).nextSibling) {
        if (!isInline(m_tree.tag(c)))
            return true;
    }
    return false;
}

void EpubChapters::writeBlockChildren(int node, const char *paragraphClass)
{
    for (int c = m_tree.node(node).firstChild; c >= 0; c = m_tree.node(c).nextSibling)
        writeBlock(c, paragraphClass);
}

void EpubChapters::writeBlock(int node, const char *paragraphClass)
{
    const Fb2Tag tag = m_tree.tag(node);
    switch (tag) {
    case Fb2Tag::P:
        writeParagraph(node, paragraphClass);
        return;
    case Fb2Tag::Subtitle:
        writeParagraph(node, "subtitle");
        m_flushNext = true;
        return;
    case Fb2Tag::TextAuthor:
        writeParagraph(node, "text-author");
        return;
    case Fb2Tag::V:
        writeParagraph(node, "v");
        return;
    case Fb2Tag::Date:
        writeParagraph(node, "date");
        return;
    case Fb2Tag::EmptyLine:
        flushPendingAnchors();
        m_writer->writeStartElement(QStringLiteral("p"));
        m_writer->writeAttribute(QStringLiteral("class"), QStringLiteral("empty-line"));
        writeIdOf(node);
        m_writer->writeCharacters(QString()); // <p></p>: some readers mishandle <p/>
        m_writer->writeEndElement();
        m_hasContent = true;
        return;
    case Fb2Tag::Title:
        writeTitle(node, m_ids.forNode(node), QString());
        return;
    case Fb2Tag::Epigraph:
        writeDiv(node, "epigraph");
        m_flushNext = true;
        return;
    case Fb2Tag::Cite:
        writeDiv(node, "cite");
        return;
    case Fb2Tag::Annotation:
        writeDiv(node, "annotation");
        return;
    case Fb2Tag::Poem:
        writeDiv(node, "poem");
        return;
    case Fb2Tag::Stanza:
        writeDiv(node, "stanza");
        return;
    case Fb2Tag::Section:
        ++m_sectionDepth;
        writeDiv(node, "section");
        --m_sectionDepth;
        return;
    case Fb2Tag::Table:
        writeTable(node);
        return;
    case Fb2Tag::Image:
        writeBlockImage(node);
        return;
    case Fb2Tag::Br:
        return;
    case Fb2Tag::Text:
        if (m_tree.hasText(node))
            writeParagraph(node, paragraphClass);
        return;
    default:
        break;
    }
    if (isInline(tag) || (!containsBlock(node) && m_tree.hasText(node))) {
        writeParagraph(node, paragraphClass);
    } else if (containsBlock(node)) {
        writeDiv(node, nullptr); // an element this converter does not know, holding text
    }
}

void EpubChapters::writeParagraph(int node, const char *cssClass)
{
    flushPendingAnchors();
    QXmlStreamWriter &w = *m_writer;
    w.writeStartElement(QStringLiteral("p"));
    const bool first = m_flushNext && qstrcmp(cssClass, "p") == 0;
    m_flushNext = false;
    w.writeAttribute(QStringLiteral("class"), first ? QStringLiteral("p first") : str(cssClass));
    const Fb2Tag tag = m_tree.tag(node);
    if (isInline(tag)) {
        writeInline(node); // stray inline content outside a paragraph
    } else {
        writeIdOf(node);
        writeInlineChildren(node);
    }
    w.writeEndElement();
    m_hasContent = true;
}

void EpubChapters::writeTitle(int title, const QString &anchor, const QString &backLink)
{
    flushPendingAnchors();
    QXmlStreamWriter &w = *m_writer;
    w.writeStartElement(QStringLiteral("div"));
    // A note's title stays the size of the note; other headings shrink with
    // the depth of their section.
    w.writeAttribute(QStringLiteral("class"),
        m_inNote ? QStringLiteral("title")
                 : QStringLiteral("title title%1").arg(qBound(1, m_sectionDepth, 4)));
    writeId(anchor);
    ++m_blockDepth;
    bool linked = backLink.isEmpty();
    for (int c = m_tree.node(title).firstChild; c >= 0; c = m_tree.node(c).nextSibling) {
        if (m_tree.tag(c) != Fb2Tag::P || linked) {
            writeBlock(c, "title-p");
            continue;
        }
        // The note's title leads back to the place it was called from.
        w.writeStartElement(QStringLiteral("p"));
        w.writeAttribute(QStringLiteral("class"), QStringLiteral("title-p"));
        writeIdOf(c);
        w.writeStartElement(QStringLiteral("a"));
        w.writeAttribute(QStringLiteral("href"), QLatin1Char('#') + backLink);
        m_inLink = true;
        writeInlineChildren(c);
        m_inLink = false;
        w.writeEndElement();
        w.writeEndElement();
        linked = true;
    }
    --m_blockDepth;
    w.writeEndElement();
    m_hasContent = true;
    m_flushNext = true;
}

void EpubChapters::writeDiv(int node, const char *cssClass)
{
    flushPendingAnchors();
    m_flushNext = false;
    m_writer->writeStartElement(QStringLiteral("div"));
    if (cssClass)
        m_writer->writeAttribute(QStringLiteral("class"), str(cssClass));
    writeIdOf(node);
    ++m_blockDepth;
    writeBlockChildren(node, "p");
    --m_blockDepth;
    m_writer->writeEndElement();
    m_hasContent = true;
}

namespace {

bool isCell(Fb2Tag tag)
{
    return tag == Fb2Tag::Td || tag == Fb2Tag::Th;
}

// The rows of a table in reading order. Some books open a row inside a cell
// ("<td><tr>"): such a row is lifted out and follows the row that holds it,
// so its cells stay cells instead of running together.
void collectRows(const Fb2Tree &tree, int node, QList<int> &rows)
{
    for (int child = tree.node(node).firstChild; child >= 0; child = tree.node(child).nextSibling) {
        const Fb2Tag tag = tree.tag(child);
        if (tag == Fb2Tag::Tr) {
            rows.append(child);
            collectRows(tree, child, rows);
        } else if (isCell(tag)) {
            collectRows(tree, child, rows);
        }
    }
}

// The cells of a row: its own, and cells opened inside them without a row
// of their own ("<td><td>"), which are the row's next cells.
void collectCells(const Fb2Tree &tree, int node, QList<int> &cells)
{
    for (int child = tree.node(node).firstChild; child >= 0; child = tree.node(child).nextSibling) {
        if (isCell(tree.tag(child))) {
            cells.append(child);
            collectCells(tree, child, cells);
        }
    }
}

// Whether the cell holds anything besides rows and cells of its own.
bool hasOwnContent(const Fb2Tree &tree, int cell)
{
    for (int c = tree.node(cell).firstChild; c >= 0; c = tree.node(c).nextSibling) {
        const Fb2Tag tag = tree.tag(c);
        if (tag == Fb2Tag::Tr || isCell(tag))
            continue;
        if (tag != Fb2Tag::Text || tree.hasText(c))
            return true;
    }
    return false;
}

// From this many columns on a table is set smaller.
constexpr int WideTableColumns = 6;

// The widest row, counting a cell's colspan.
int columnCount(const Fb2Tree &tree, const QList<QList<int>> &rowCells)
{
    int widest = 0;
    for (const QList<int> &cells : rowCells) {
        int columns = 0;
        for (int cell : cells) {
            bool ok = false;
            const int span = tree.attributes(cell).colspan.trimmed().toInt(&ok);
            columns += ok && span > 1 ? qMin(span, 1000) : 1;
        }
        widest = qMax(widest, columns);
    }
    return widest;
}

} // namespace

void EpubChapters::writeTable(int table)
{
    QList<int> rows;
    QList<QList<int>> rowCells;
    QList<int> found;
    collectRows(m_tree, table, found);
    for (int row : std::as_const(found)) {
        QList<int> cells;
        collectCells(m_tree, row, cells);
        // A row that only held the lifted rows would be an empty line.
        const bool holdsRows = m_tree.child(row, Fb2Tag::Tr) >= 0
            || std::any_of(cells.cbegin(), cells.cend(), [&](int cell) { return m_tree.child(cell, Fb2Tag::Tr) >= 0; });
        const bool empty = std::none_of(
            cells.cbegin(), cells.cend(), [&](int cell) { return hasOwnContent(m_tree, cell); });
        if (cells.isEmpty() || (holdsRows && empty))
            continue;
        rows.append(row);
        rowCells.append(cells);
    }
    if (rows.isEmpty()) {
        if (m_tree.hasText(table))
            writeDiv(table, "table");
        return;
    }
    flushPendingAnchors();
    QXmlStreamWriter &w = *m_writer;
    w.writeStartElement(QStringLiteral("table"));
    // Many columns do not fit a reader's page at the body's size: a smaller
    // font lets them wrap inside the page instead of running off it.
    w.writeAttribute(QStringLiteral("class"),
        columnCount(m_tree, rowCells) >= WideTableColumns ? QStringLiteral("table wide") : QStringLiteral("table"));
    writeIdOf(table);
    m_flushNext = false;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        w.writeStartElement(QStringLiteral("tr"));
        writeIdOf(rows.at(r));
        for (int cell : std::as_const(rowCells[r])) {
            const Fb2Tag tag = m_tree.tag(cell);
            const Fb2Attributes &a = m_tree.attributes(cell);
            w.writeStartElement(tag == Fb2Tag::Th ? QStringLiteral("th") : QStringLiteral("td"));
            writeIdOf(cell);
            const QString colspan = spanValue(a.colspan);
            if (!colspan.isEmpty())
                w.writeAttribute(QStringLiteral("colspan"), colspan);
            const QString rowspan = spanValue(a.rowspan);
            if (!rowspan.isEmpty())
                w.writeAttribute(QStringLiteral("rowspan"), rowspan);
            const QString align = oneOf(a.align, {"left", "center", "right", "justify"});
            if (!align.isEmpty())
                w.writeAttribute(QStringLiteral("align"), align);
            const QString valign = oneOf(a.valign, {"top", "middle", "bottom", "baseline"});
            if (!valign.isEmpty())
                w.writeAttribute(QStringLiteral("valign"), valign);
            // Rows and cells inside the cell are written in their own place.
            for (int c = m_tree.node(cell).firstChild; c >= 0; c = m_tree.node(c).nextSibling) {
                if (m_tree.tag(c) != Fb2Tag::Tr && !isCell(m_tree.tag(c)))
                    writeInline(c);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    m_hasContent = true;
}

int EpubChapters::imageIndex(int image) const
{
    const QString href = m_tree.attribute(image, &Fb2Attributes::href).trimmed();
    return href.startsWith(QLatin1Char('#')) ? m_images.value(href.mid(1), -1) : -1;
}

// A picture on its own, its title as a caption under it. The caption stays
// when the book lacks the picture: its words are the book's.
void EpubChapters::writeBlockImage(int image)
{
    const int index = imageIndex(image);
    const QString caption = m_tree.attribute(image, &Fb2Attributes::title).simplified();
    if (index < 0 && caption.isEmpty())
        return; // a picture the book does not hold
    flushPendingAnchors();
    QXmlStreamWriter &w = *m_writer;
    w.writeStartElement(QStringLiteral("div"));
    w.writeAttribute(QStringLiteral("class"), QStringLiteral("image"));
    writeIdOf(image);
    if (index >= 0) {
        w.writeEmptyElement(QStringLiteral("img"));
        w.writeAttribute(QStringLiteral("src"), m_book.images.at(index).fileName);
        w.writeAttribute(QStringLiteral("alt"), m_tree.attribute(image, &Fb2Attributes::alt).simplified());
    }
    if (!caption.isEmpty()) {
        w.writeStartElement(QStringLiteral("p"));
        w.writeAttribute(QStringLiteral("class"), QStringLiteral("image-title"));
        w.writeCharacters(caption);
        w.writeEndElement();
    }
    w.writeEndElement();
    m_hasContent = true;
    m_flushNext = true;
}

// A picture inside a line of text: no room for a caption, so its title is
// the picture's own.
void EpubChapters::writeImageElement(int image)
{
    const int index = imageIndex(image);
    if (index < 0)
        return;
    m_writer->writeEmptyElement(QStringLiteral("img"));
    writeIdOf(image);
    m_writer->writeAttribute(QStringLiteral("src"), m_book.images.at(index).fileName);
    m_writer->writeAttribute(QStringLiteral("alt"), m_tree.attribute(image, &Fb2Attributes::alt).simplified());
    const QString title = m_tree.attribute(image, &Fb2Attributes::title).simplified();
    if (!title.isEmpty())
        m_writer->writeAttribute(QStringLiteral("title"), title);
}

void EpubChapters::writeInlineChildren(int node)
{
    for (int c = m_tree.node(node).firstChild; c >= 0; c = m_tree.node(c).nextSibling)
        writeInline(c);
}

void EpubChapters::writeInline(int node)
{
    const Fb2Tag tag = m_tree.tag(node);
    switch (tag) {
    case Fb2Tag::Text:
        writeText(node);
        return;
    case Fb2Tag::A:
        writeLink(node);
        return;
    case Fb2Tag::Image:
        writeImageElement(node);
        return;
    case Fb2Tag::Br:
        m_writer->writeEmptyElement(QStringLiteral("br"));
        return;
    default:
        break;
    }
    const char *element = inlineElement(tag);
    if (!element && m_ids.forNode(node).isEmpty()) {
        writeInlineChildren(node); // its words stay, its markup goes
        return;
    }
    m_writer->writeStartElement(str(element ? element : "span"));
    writeIdOf(node);
    writeInlineChildren(node);
    m_writer->writeEndElement();
}

void EpubChapters::writeLink(int node)
{
    const Fb2Attributes &a = m_tree.attributes(node);
    const QString href = a.href.trimmed();
    QString target;
    QString written;
    if (href.startsWith(QLatin1Char('#'))) {
        target = m_ids.forTarget(href.mid(1));
        if (!target.isEmpty())
            written = QLatin1Char('#') + target;
    } else {
        written = externalHref(href);
    }
    // XHTML allows no link inside a link; a dead link keeps just its words.
    if (m_inLink || written.isEmpty()) {
        const QString id = m_ids.forNode(node);
        if (id.isEmpty()) {
            writeInlineChildren(node);
        } else {
            m_writer->writeStartElement(QStringLiteral("span"));
            writeId(id);
            writeInlineChildren(node);
            m_writer->writeEndElement();
        }
        return;
    }
    QXmlStreamWriter &w = *m_writer;
    w.writeStartElement(QStringLiteral("a"));
    w.writeAttribute(QStringLiteral("href"), written); // first, for resolveLinks
    QString id = m_ids.forNode(node);
    if (a.type.trimmed() == QLatin1String("note") && !target.isEmpty()) {
        w.writeAttribute(QStringLiteral("class"), QStringLiteral("note"));
        if (!m_firstCall.contains(target)) {
            if (id.isEmpty())
                id = m_ids.generate(QStringLiteral("ref_") + target);
            m_firstCall.insert(target, id);
        }
    }
    writeId(id);
    m_inLink = true;
    writeInlineChildren(node);
    m_inLink = false;
    w.writeEndElement();
}

void EpubChapters::writeText(int textNode)
{
    m_writer->writeCharacters(m_tree.text(textNode).toString());
}
