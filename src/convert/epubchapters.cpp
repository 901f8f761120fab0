/*
 * Turns an FB2 tree into the XHTML documents and table of contents of an EpubBook. build() first
 * gathers ids, note ids and section sizes, then writes the cover, the annotation and the bodies in
 * that order, and last points the links at the files their targets landed in. One document is open
 * at a time: m_writer streams into m_buffer, and closeFile() copies the buffer into the last entry
 * of m_book.documents. While walking, chapterBoundary() starts new files by size and by body, and
 * writeId() records which file holds each id, which resolveLinks() depends on.
 */
#include "convert/epubchapters.h"

#include "convert/epubsplit.h"

#include <QScopeGuard>

namespace {

const QString xhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");

// The match ignores case and outer spaces, so " Notes " counts. A body with an empty name is
// ordinary text.
bool isNotesBody(const Fb2Tree &tree, int body)
{
    const QString name = tree.attribute(body, &Fb2Attributes::name).trimmed();
    return name.compare(QLatin1String("notes"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("comments"), Qt::CaseInsensitive) == 0;
}

} // namespace

EpubChapters::EpubChapters(
    const Fb2Tree &tree, EpubBook &book, const QHash<QString, int> &images, std::function<bool()> stopped)
    : m_tree(tree)
    , m_book(book)
    , m_images(images)
    , m_stopped(std::move(stopped))
{
}

// A stop latches in m_stop: once the callback has said true it is not asked again, so all nested
// loops unwind. An empty std::function means no way to stop, and it must not be called, as that
// would throw.
bool EpubChapters::stopRequested()
{
    if (!m_stop && m_stopped)
        m_stop = m_stopped();
    return m_stop;
}

EpubChapters::~EpubChapters() = default;

// Returns false when stopped. m_book is then only partly filled: the document still open has no
// xhtml and links still lack their file names, so it must not be packed.
bool EpubChapters::build()
{
    const int root = m_tree.root();
    // Every FB2 id is claimed before any generated one, so links keep their names.
    assignIds(root);
    // Done before any writing, because isNoteCall() needs the ids while titles in the main text
    // are handled, and notes bodies usually come after it.
    for (int body : m_tree.children(root, Fb2Tag::Body)) {
        if (isNotesBody(m_tree, body))
            collectNoteIds(body);
    }
    // Fills m_sectionBytes, which walkSection() reads; a section missing there would count as 0
    // bytes and not move to a new file.
    measure(root);
    writeCoverPage();
    writeAnnotationPage();

    // ch0 is opened directly below, so the first split takes number 1. The cover and annotation
    // pages have names of their own and use up no number.
    m_chapterCount = 1;
    openFile(QStringLiteral("ch0.xhtml"), QStringLiteral("id0"));
    for (int body : m_tree.children(root, Fb2Tag::Body))
        walkBody(body);
    if (stopRequested())
        return false;
    // A size of 1 means ch0 is the sole document. With a cover or annotation page present, an
    // empty ch0 is dropped further down instead.
    if (!m_hasContent && m_pendingAnchors.isEmpty() && m_book.documents.size() == 1) {
        // A book with empty bodies still needs one page to open on.
        m_writer->writeStartElement(QStringLiteral("p"));
        m_writer->writeAttribute(QStringLiteral("class"), QStringLiteral("title-p"));
        m_writer->writeCharacters(m_book.title);
        m_writer->writeEndElement();
        m_hasContent = true;
    }
    // Anchors can still be waiting when the last sections had an id but no content. Writing them
    // keeps links to those sections alive.
    if (m_hasContent || !m_pendingAnchors.isEmpty()) {
        flushPendingAnchors();
        closeFile();
    } else {
        m_book.documents.removeLast(); // opened for content that never came
    }
    m_writer.reset();
    // Has to follow the last closeFile(): it edits the stored xhtml and needs every id's file
    // recorded.
    resolveLinks();

    // Without a single labelled title, the contents get one entry leading to the first document,
    // which is the cover page if there is one.
    if (m_book.toc.isEmpty() && !m_book.documents.isEmpty())
        m_book.toc.append({m_book.title, m_book.documents.first().fileName, {}});
    return true;
}

void EpubChapters::assignIds(int node)
{
    if (node < 0)
        return;
    const QString id = m_tree.attribute(node, &Fb2Attributes::id);
    if (!id.isEmpty())
        m_ids.assign(node, id);
    for (int c = m_tree.node(node).firstChild; c >= 0; c = m_tree.node(c).nextSibling) {
        if (m_tree.tag(c) != Fb2Tag::Text)
            assignIds(c);
    }
}

// About the UTF-8 bytes of XHTML a node makes: its text, and a few dozen
// bytes of markup per element. Kept for sections, to decide where files part.
qsizetype EpubChapters::measure(int node)
{
    const Fb2Node &n = m_tree.node(node);
    if (n.tag == Fb2Tag::Text) {
        qsizetype bytes = 0;
        // Counts UTF-16 units: "a" is 1 byte, "ж" 2 and "€" 3. A surrogate pair counts as 6 though
        // UTF-8 needs 4, so such text is estimated high.
        for (QChar c : m_tree.text(node))
            bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        return bytes;
    }
    // A section holding one paragraph of 100 ASCII letters gives 24 + 24 + 100 = 148. A parent's
    // sum includes its nested sections.
    qsizetype bytes = 24;
    for (int c = n.firstChild; c >= 0; c = m_tree.node(c).nextSibling)
        bytes += measure(c);
    if (n.tag == Fb2Tag::Section)
        m_sectionBytes.insert(node, bytes);
    return bytes;
}

// The document is listed at once with empty xhtml, which closeFile() fills in. The previous file
// must be closed first, since the buffer is cleared here.
void EpubChapters::openFile(const QString &fileName, const QString &manifestId)
{
    m_fileName = fileName;
    m_book.documents.append({fileName, manifestId, QByteArray()});
    m_buffer.clear();
    // Replacing the writer leaves earlier references to *m_writer dangling, so code that holds one
    // must not let a new file open meanwhile.
    m_writer = std::make_unique<QXmlStreamWriter>(&m_buffer);
    QXmlStreamWriter &w = *m_writer;
    w.writeStartDocument();
    w.writeCharacters(QStringLiteral("\n"));
    w.writeDTD(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                              "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"));
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(QStringLiteral("html"));
    w.writeDefaultNamespace(xhtmlNamespace);
    w.writeStartElement(QStringLiteral("head"));
    w.writeTextElement(QStringLiteral("title"), m_book.title);
    w.writeEmptyElement(QStringLiteral("link"));
    w.writeAttribute(QStringLiteral("rel"), QStringLiteral("stylesheet"));
    w.writeAttribute(QStringLiteral("href"), QStringLiteral("style.css"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    w.writeEndElement(); // head
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(QStringLiteral("body"));
    w.writeCharacters(QStringLiteral("\n"));
    // The head and the body tag do not count as content, so chapterBoundary() keeps using a file
    // that holds nothing else.
    m_hasContent = false;
}

void EpubChapters::closeFile()
{
    m_writer->writeEndElement(); // body
    m_writer->writeEndElement(); // html
    m_writer->writeEndDocument();
    m_book.documents.last().xhtml = m_buffer;
    m_buffer.clear();
}

// Does nothing while the file has no content, so boundaries in a row make no empty files. Pending
// anchors are not flushed here: they move on to the next file together with the text they mark.
void EpubChapters::chapterBoundary()
{
    if (!m_hasContent)
        return;
    closeFile();
    const QString n = QString::number(m_chapterCount++);
    openFile(QStringLiteral("ch%1.xhtml").arg(n), QStringLiteral("id%1").arg(n));
}

// Splits after the block that crosses the limit, so a file can exceed it by that block. Inside a
// container m_blockDepth is above 0 and no split happens, as it would cut the open element in two.
void EpubChapters::afterBlock()
{
    m_writer->writeCharacters(QStringLiteral("\n"));
    if (m_blockDepth == 0 && m_buffer.size() > EpubSplitBytes)
        chapterBoundary();
}

// Each body begins in a fresh file unless the current one is still empty. A notes body gives the
// contents at most one entry, from its title; its notes are not listed.
void EpubChapters::walkBody(int body)
{
    chapterBoundary();
    if (!isNotesBody(m_tree, body)) {
        walkSection(body, &m_book.toc);
        return;
    }
    const int title = m_tree.child(body, Fb2Tag::Title);
    for (int c = m_tree.node(body).firstChild; c >= 0 && !stopRequested(); c = m_tree.node(c).nextSibling) {
        if (c == title) {
            const QString anchor = m_ids.forNode(title).isEmpty() ? m_ids.generate(QStringLiteral("toc"))
                                                                  : m_ids.forNode(title);
            writeTitle(title, anchor, QString());
            const QString label = tocLabel(title);
            // The entry is added before afterBlock(), which may switch m_fileName to the next
            // file.
            if (!label.isEmpty())
                m_book.toc.append({label, m_fileName + QLatin1Char('#') + anchor, {}});
        } else if (m_tree.tag(c) == Fb2Tag::Section) {
            writeNote(c);
        } else {
            writeBlock(c);
        }
        afterBlock();
    }
}

// With a limit of 100, 70 bytes in the buffer and a section measured at 40, the sum of 110 starts
// a new file. A body passed in by walkBody() skips this test.
void EpubChapters::walkSection(int section, QList<EpubTocEntry> *toc)
{
    // A section that does not fit in what is left of the file starts the
    // next one. One larger than a file is parted at its own sections the
    // same way, and at a paragraph when it has none (afterBlock).
    if (m_tree.tag(section) == Fb2Tag::Section && m_buffer.size() + m_sectionBytes.value(section) > EpubSplitBytes)
        chapterBoundary();
    ++m_sectionDepth; // the body's own title is depth 1
    const auto leave = qScopeGuard([this] { --m_sectionDepth; });
    const int title = m_tree.child(section, Fb2Tag::Title);
    const QString sectionId = m_ids.forNode(section);
    // A section a note call leads to, in a body not named as notes, is a note all the same.
    const QString backLink = m_firstCall.value(sectionId);
    // Without a title there is no heading to carry the id, so it waits in m_pendingAnchors for an
    // empty div ahead of the next content.
    if (!sectionId.isEmpty() && title < 0)
        m_pendingAnchors.append(sectionId);
    // The anchor goes first, so that a jump to the note lands above its back link. A titled
    // section hands the link to writeTitle() instead.
    if (title < 0 && !backLink.isEmpty()) {
        flushPendingAnchors();
        writeBackLink(backLink);
    }
    // Stays the parent's list when this section has no title or an empty label, so its subsections
    // move up a level in the contents rather than vanish.
    QList<EpubTocEntry> *childToc = toc;
    for (int c = m_tree.node(section).firstChild; c >= 0 && !stopRequested(); c = m_tree.node(c).nextSibling) {
        const Fb2Tag tag = m_tree.tag(c);
        if (tag == Fb2Tag::Section) {
            walkSection(c, childToc);
            // Skips afterBlock(), which the nested walk has already run for its own blocks.
            continue;
        }
        if (c == title) {
            // The section's own id is preferred because links point at it; next comes the title's
            // id, then a generated one.
            QString anchor = sectionId;
            if (anchor.isEmpty())
                anchor = m_ids.forNode(title);
            if (anchor.isEmpty())
                anchor = m_ids.generate(QStringLiteral("toc"));
            if (anchor != sectionId && !sectionId.isEmpty())
                m_pendingAnchors.append(sectionId);
            writeTitle(title, anchor, backLink);
            const QString label = tocLabel(title);
            if (!label.isEmpty()) {
                // Only this section's own children are added to the list
                // below while it is walked, so the pointer stays valid.
                toc->append({label, m_fileName + QLatin1Char('#') + anchor, {}});
                childToc = &toc->last().children;
            }
        } else {
            writeBlock(c);
        }
        afterBlock();
    }
}

// Puts the note in a div carrying the section's id. Anchors are flushed before the div opens, so
// they stay outside it.
void EpubChapters::writeNote(int section)
{
    flushPendingAnchors();
    QXmlStreamWriter &w = *m_writer;
    w.writeStartElement(QStringLiteral("div"));
    w.writeAttribute(QStringLiteral("class"), QStringLiteral("note"));
    const QString id = m_ids.forNode(section);
    writeId(id);
    // Keeps afterBlock() from splitting inside the div, which would also replace the writer that w
    // refers to.
    ++m_blockDepth;
    // Saved and restored because notes nest: clearing the flag after an inner note would end the
    // outer one too early.
    const bool wasInNote = m_inNote;
    m_inNote = true;
    const QString backLink = m_firstCall.value(id);
    const int title = m_tree.child(section, Fb2Tag::Title);
    if (title < 0)
        writeBackLink(backLink);
    // Notes are often grouped by chapter: a section inside is a note too.
    for (int c = m_tree.node(section).firstChild; c >= 0; c = m_tree.node(c).nextSibling) {
        if (c == title)
            writeTitle(title, m_ids.forNode(title), backLink);
        else if (m_tree.tag(c) == Fb2Tag::Section)
            writeNote(c);
        else
            writeBlock(c);
    }
    m_inNote = wasInNote;
    --m_blockDepth;
    w.writeEndElement();
    m_hasContent = true;
}

// The class sits on the p, leaving href as the link's first attribute, the form resolveLinks()
// searches for. An empty backLink writes nothing.
void EpubChapters::writeBackLink(const QString &backLink)
{
    if (backLink.isEmpty())
        return;
    QXmlStreamWriter &w = *m_writer;
    w.writeStartElement(QStringLiteral("p"));
    w.writeAttribute(QStringLiteral("class"), QStringLiteral("note-back"));
    w.writeStartElement(QStringLiteral("a"));
    w.writeAttribute(QStringLiteral("href"), QLatin1Char('#') + backLink);
    w.writeCharacters(QStringLiteral("^"));
    w.writeEndElement();
    w.writeEndElement();
    m_hasContent = true;
}

// Each child of the title is one line; blank ones are dropped. "Chapter  1" and "The Road" become
// "Chapter 1 The Road".
QString EpubChapters::tocLabel(int title) const
{
    QStringList lines;
    for (int c = m_tree.node(title).firstChild; c >= 0; c = m_tree.node(c).nextSibling) {
        QString text;
        appendLabelText(c, text);
        const QString line = text.simplified();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines.join(QLatin1Char(' '));
}

// A title's words without its note calls: "[4]" belongs to the page, where
// it links to the note, not to the table of contents.
void EpubChapters::appendLabelText(int node, QString &to) const
{
    if (m_tree.tag(node) == Fb2Tag::Text) {
        to.append(m_tree.text(node));
        return;
    }
    if (m_tree.tag(node) == Fb2Tag::A && isNoteCall(node))
        return;
    for (int c = m_tree.node(node).firstChild; c >= 0; c = m_tree.node(c).nextSibling)
        appendLabelText(c, to);
}

// Either type="note" or a link into a notes body is enough: "#n4" is looked up as "n4". The second
// test works once collectNoteIds() has run.
bool EpubChapters::isNoteCall(int link) const
{
    const Fb2Attributes &a = m_tree.attributes(link);
    if (a.type.trimmed() == QLatin1String("note"))
        return true;
    const QString href = a.href.trimmed();
    return href.startsWith(QLatin1Char('#')) && m_noteIds.contains(href.mid(1));
}

// Takes ids at every depth, the body's own included, so a link to a paragraph within a note also
// counts as a note call.
void EpubChapters::collectNoteIds(int node)
{
    const QString id = m_tree.attribute(node, &Fb2Attributes::id).trimmed();
    if (!id.isEmpty())
        m_noteIds.insert(id);
    for (int c = m_tree.node(node).firstChild; c >= 0; c = m_tree.node(c).nextSibling)
        collectNoteIds(c);
}

// Needs images and coverImage set before build(). coverDocument is set here alone, so it stays as
// it was without a cover.
void EpubChapters::writeCoverPage()
{
    if (m_book.coverImage < 0)
        return;
    m_book.coverDocument = QStringLiteral("cover.xhtml");
    openFile(m_book.coverDocument, QStringLiteral("cover"));
    QXmlStreamWriter &w = *m_writer;
    w.writeStartElement(QStringLiteral("div"));
    w.writeAttribute(QStringLiteral("class"), QStringLiteral("cover"));
    w.writeEmptyElement(QStringLiteral("img"));
    w.writeAttribute(QStringLiteral("src"), m_book.images.at(m_book.coverImage).fileName);
    w.writeAttribute(QStringLiteral("alt"), m_book.title);
    w.writeEndElement();
    closeFile();
}

void EpubChapters::writeAnnotationPage()
{
    const int titleInfo = m_tree.child(m_tree.child(m_tree.root(), Fb2Tag::Description), Fb2Tag::TitleInfo);
    const int annotation = m_tree.child(titleInfo, Fb2Tag::Annotation);
    // An annotation made of empty elements gets no page.
    if (annotation < 0 || !m_tree.hasText(annotation))
        return;
    openFile(QStringLiteral("annotation.xhtml"), QStringLiteral("annotation"));
    writeBlock(annotation);
    closeFile();
}

// An element can hold one id, so each waiting anchor gets its own div, as when untitled sections
// nest.
void EpubChapters::flushPendingAnchors()
{
    for (const QString &id : std::as_const(m_pendingAnchors)) {
        m_writer->writeStartElement(QStringLiteral("div"));
        writeId(id);
        m_writer->writeEndElement();
    }
    m_pendingAnchors.clear();
}

// Call it right after the start tag, before any text, or the attribute can't be written. An id
// that does not pass through here has no file, and links to it lose their href.
void EpubChapters::writeId(const QString &id)
{
    if (id.isEmpty())
        return;
    m_writer->writeAttribute(QStringLiteral("id"), id);
    m_fileOfId.insert(id, m_fileName);
}

void EpubChapters::writeIdOf(int node)
{
    writeId(m_ids.forNode(node));
}

// Links were written as href="#id" before it was known which file each id
// would end up in. Text never holds a raw '<', so "<a href=\"#" only ever
// starts a link this converter wrote, with href as its first attribute.
void EpubChapters::resolveLinks()
{
    static const QByteArray marker = QByteArrayLiteral("<a href=\"#");
    for (EpubDocument &document : m_book.documents) {
        const QByteArray &in = document.xhtml;
        if (!in.contains(marker))
            continue;
        const QByteArray ownFile = document.fileName.toUtf8();
        // Built apart from the source, because in refers to document.xhtml and must stay intact
        // until the last copy.
        QByteArray out;
        out.reserve(in.size() + in.size() / 16);
        qsizetype from = 0;
        qsizetype at;
        while ((at = in.indexOf(marker, from)) >= 0) {
            const qsizetype idStart = at + marker.size();
            const qsizetype idEnd = in.indexOf('"', idStart);
            if (idEnd < 0)
                break;
            const QByteArray id = in.mid(idStart, idEnd - idStart);
            const QString file = m_fileOfId.value(QString::fromUtf8(id));
            out.append(in.constData() + from, at - from);
            if (file.isEmpty()) {
                // The target never reached the book: the link keeps its text only.
                out.append("<a");
            } else {
                // A target in the same file gives "#n1", one elsewhere "ch7.xhtml#n1".
                out.append("<a href=\"");
                if (file.toUtf8() != ownFile)
                    out.append(file.toUtf8());
                out.append('#').append(id).append('"');
            }
            // Continues just past the closing quote, so the link's other attributes are copied
            // with the next stretch of text.
            from = idEnd + 1;
        }
        out.append(in.constData() + from, in.size() - from);
        document.xhtml = out;
    }
}
