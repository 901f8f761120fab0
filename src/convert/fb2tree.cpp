/*
 * One pass of a streaming XML reader turns the book into flat lists: nodes linked by index through
 * firstChild and nextSibling, a table of attributes, one text buffer that the text nodes point
 * into, and the decoded binaries. A failed parse() empties all four, so root() gives -1 and no
 * half-built tree can be walked. child(), children(), textOf() and attributes() accept -1 and
 * answer with nothing, which lets lookups be chained without a test in between, while text() and
 * hasText() need a real index. Views and references into the tree hold only until the next
 * parse().
 */
#include "convert/fb2tree.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace {

Fb2Tag tagFor(QStringView qualifiedName)
{
    // Prefixes are dropped rather than resolved: real books use undeclared
    // ones, and FB2 files come with and without a default namespace.
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    const QStringView name = colon >= 0 ? qualifiedName.mid(colon + 1) : qualifiedName;
    // Built on the first call and shared by later ones. The match is case-sensitive, and a name
    // not listed becomes Other, so its node and the text below it stay in the tree.
    static const QHash<QString, Fb2Tag> tags = {
        {QStringLiteral("FictionBook"), Fb2Tag::FictionBook},
        {QStringLiteral("description"), Fb2Tag::Description},
        {QStringLiteral("title-info"), Fb2Tag::TitleInfo},
        {QStringLiteral("document-info"), Fb2Tag::DocumentInfo},
        {QStringLiteral("book-title"), Fb2Tag::BookTitle},
        {QStringLiteral("author"), Fb2Tag::Author},
        {QStringLiteral("translator"), Fb2Tag::Translator},
        {QStringLiteral("first-name"), Fb2Tag::FirstName},
        {QStringLiteral("middle-name"), Fb2Tag::MiddleName},
        {QStringLiteral("last-name"), Fb2Tag::LastName},
        {QStringLiteral("nickname"), Fb2Tag::Nickname},
        {QStringLiteral("lang"), Fb2Tag::Lang},
        {QStringLiteral("genre"), Fb2Tag::Genre},
        {QStringLiteral("id"), Fb2Tag::Id},
        {QStringLiteral("annotation"), Fb2Tag::Annotation},
        {QStringLiteral("coverpage"), Fb2Tag::Coverpage},
        {QStringLiteral("body"), Fb2Tag::Body},
        {QStringLiteral("section"), Fb2Tag::Section},
        {QStringLiteral("title"), Fb2Tag::Title},
        {QStringLiteral("epigraph"), Fb2Tag::Epigraph},
        {QStringLiteral("image"), Fb2Tag::Image},
        {QStringLiteral("p"), Fb2Tag::P},
        {QStringLiteral("empty-line"), Fb2Tag::EmptyLine},
        {QStringLiteral("subtitle"), Fb2Tag::Subtitle},
        {QStringLiteral("cite"), Fb2Tag::Cite},
        {QStringLiteral("text-author"), Fb2Tag::TextAuthor},
        {QStringLiteral("poem"), Fb2Tag::Poem},
        {QStringLiteral("stanza"), Fb2Tag::Stanza},
        {QStringLiteral("v"), Fb2Tag::V},
        {QStringLiteral("date"), Fb2Tag::Date},
        {QStringLiteral("table"), Fb2Tag::Table},
        {QStringLiteral("tr"), Fb2Tag::Tr},
        {QStringLiteral("th"), Fb2Tag::Th},
        {QStringLiteral("td"), Fb2Tag::Td},
        {QStringLiteral("strong"), Fb2Tag::Strong},
        {QStringLiteral("emphasis"), Fb2Tag::Emphasis},
        {QStringLiteral("strikethrough"), Fb2Tag::Strikethrough},
        {QStringLiteral("sub"), Fb2Tag::Sub},
        {QStringLiteral("sup"), Fb2Tag::Sup},
        {QStringLiteral("code"), Fb2Tag::Code},
        {QStringLiteral("style"), Fb2Tag::Style},
        {QStringLiteral("a"), Fb2Tag::A},
        {QStringLiteral("br"), Fb2Tag::Br},
        {QStringLiteral("sequence"), Fb2Tag::Sequence},
        {QStringLiteral("publish-info"), Fb2Tag::PublishInfo},
        {QStringLiteral("publisher"), Fb2Tag::Publisher},
        {QStringLiteral("year"), Fb2Tag::Year},
        {QStringLiteral("isbn"), Fb2Tag::Isbn},
    };
    return tags.value(name.toString(), Fb2Tag::Other);
}

// Cuts the prefix as tagFor() does, for attributes and for names without a tag of their own:
// "l:href" and "xlink:href" both give "href".
QStringView localName(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? qualifiedName.mid(colon + 1) : qualifiedName;
}

// Elements whose text children are only layout: white space there is dropped.
bool isStructural(Fb2Tag tag)
{
    // Kinds that hold running text, such as P, Td or Strong, are left out on purpose: the blank
    // between two inline elements in a paragraph separates words and has to survive.
    switch (tag) {
    case Fb2Tag::FictionBook:
    case Fb2Tag::Description:
    case Fb2Tag::TitleInfo:
    case Fb2Tag::DocumentInfo:
    case Fb2Tag::Author:
    case Fb2Tag::Translator:
    case Fb2Tag::Annotation:
    case Fb2Tag::Coverpage:
    case Fb2Tag::Body:
    case Fb2Tag::Section:
    case Fb2Tag::Title:
    case Fb2Tag::Epigraph:
    case Fb2Tag::Cite:
    case Fb2Tag::Poem:
    case Fb2Tag::Stanza:
    case Fb2Tag::Table:
    case Fb2Tag::Tr:
        return true;
    default:
        return false;
    }
}

// True for empty text as well. QChar::isSpace() also covers the no-break space, so a paragraph
// holding nothing else counts as blank.
bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Gives the parser's messages a tr() with the context "Fb2Tree", as Fb2Tree itself has none.
class Fb2TreeText
{
    Q_DECLARE_TR_FUNCTIONS(Fb2Tree)
};

} // namespace

bool Fb2Tree::parse(const QByteArray &document, const std::function<bool()> &stopped)
{
    m_nodes.clear();
    m_attributes.clear();
    m_text.clear();
    m_binaries.clear();
    m_errorMessage.clear();

    // Fed a piece at a time: given the whole book at once, the reader decodes
    // all of it before the first token, which on a large book is too long
    // for a stop to wait.
    QXmlStreamReader reader;
    // With namespace processing on, an undeclared prefix would be a parse error. Off, the prefix
    // simply stays in qualifiedName(), where tagFor() and localName() cut it away.
    reader.setNamespaceProcessing(false);
    constexpr qsizetype pieceBytes = 1 << 20;
    qsizetype fed = 0;
    // Hands the reader up to `bytes` more of the document and returns false once all of it has
    // been given. The amount is clipped to what is left, so asking for document.size() means the
    // whole rest.
    const auto feed = [&](qsizetype bytes) {
        if (fed >= document.size())
            return false;
        const qsizetype n = qMin(bytes, document.size() - fed);
        reader.addData(document.mid(fed, n));
        fed += n;
        return true;
    };
    feed(pieceBytes);
    // Open elements and, for each, its last child so far.
    QList<qint32> open;
    // Runs parallel to `open`, with -1 for an element that has no child yet; both must be pushed
    // and popped together.
    QList<qint32> lastChild;
    // Adds a node and links it below the innermost open element: as firstChild when it is the
    // first one, otherwise as nextSibling of the previous child. Remembering the last child spares
    // a walk along the siblings for each new node. With nothing open, the node is the root and
    // gets no link.
    const auto append = [&](const Fb2Node &node) {
        const qint32 index = qint32(m_nodes.size());
        m_nodes.append(node);
        if (!open.isEmpty()) {
            qint32 &last = lastChild.last();
            if (last < 0)
                m_nodes[open.last()].firstChild = index;
            else
                m_nodes[last].nextSibling = index;
            last = index;
        }
        return index;
    };

    int tokens = 0;
    for (;;) {
        if (reader.atEnd()) {
            // Running out of data shows up as a premature end, from which the reader recovers when
            // more is added. With nothing left to feed, the error stands, so a book cut off in the
            // middle fails to parse.
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed(pieceBytes))
                continue;
            break;
        }
        // The callback is asked at token 4096, 8192 and so on, which keeps its cost small. Raising
        // an error sends a stop through the same cleanup as a malformed book.
        if (stopped && ++tokens % 4096 == 0 && stopped()) {
            reader.raiseError(Fb2TreeText::tr("Cancelled"));
            break;
        }
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The root is opened at size 0, so 512 levels fit and the 513th is refused. The raised
            // error makes atEnd() true, which ends the loop on its next turn.
            if (open.size() >= MaxDepth) {
                reader.raiseError(Fb2TreeText::tr("Elements nested deeper than %1 levels").arg(MaxDepth));
                break;
            }
            const QStringView qualified = reader.qualifiedName();
            // Size 1 means that only the root is open. A "binary" anywhere deeper is treated as an
            // ordinary element and becomes a node of kind Other.
            if (open.size() == 1 && localName(qualified) == QLatin1String("binary")) {
                // Its text is read in one call, which must not meet the end
                // of a piece: the rest of the book (pictures, as a rule) is
                // given at once.
                feed(document.size());
                Fb2Binary binary;
                for (const QXmlStreamAttribute &a : reader.attributes()) {
                    const QStringView name = localName(a.qualifiedName());
                    if (name == QLatin1String("id"))
                        binary.id = a.value().toString();
                    else if (name == QLatin1String("content-type"))
                        binary.contentType = a.value().toString().trimmed().toLower();
                }
                // This also consumes the end tag, so a binary is never pushed on `open` and puts
                // neither a node nor its base64 text into the tree.
                const QString base64 = reader.readElementText(QXmlStreamReader::SkipChildElements);
                // Decoding skips characters outside the base64 alphabet, so line breaks in the
                // data do no harm.
                binary.data = QByteArray::fromBase64(base64.toLatin1());
                if (!reader.hasError())
                    m_binaries.append(binary);
                break;
            }
            Fb2Node node;
            node.tag = tagFor(qualified);
            const QXmlStreamAttributes attributes = reader.attributes();
            if (!attributes.isEmpty()) {
                Fb2Attributes a;
                bool any = false;
                for (const QXmlStreamAttribute &attribute : attributes) {
                    // Matched without the prefix, so the link attribute is found whatever prefix
                    // the book gives it. Names not listed are ignored.
                    const QStringView name = localName(attribute.qualifiedName());
                    QString *field = nullptr;
                    if (name == QLatin1String("id"))
                        field = &a.id;
                    else if (name == QLatin1String("href"))
                        field = &a.href;
                    else if (name == QLatin1String("type"))
                        field = &a.type;
                    else if (name == QLatin1String("name"))
                        field = &a.name;
                    else if (name == QLatin1String("colspan"))
                        field = &a.colspan;
                    else if (name == QLatin1String("rowspan"))
                        field = &a.rowspan;
                    else if (name == QLatin1String("align"))
                        field = &a.align;
                    else if (name == QLatin1String("valign"))
                        field = &a.valign;
                    else if (name == QLatin1String("number"))
                        field = &a.number;
                    else if (name == QLatin1String("value"))
                        field = &a.value;
                    else if (name == QLatin1String("alt"))
                        field = &a.alt;
                    else if (name == QLatin1String("title"))
                        field = &a.title;
                    if (field) {
                        *field = attribute.value().toString();
                        // Set for an empty value too: what counts is that a known attribute is
                        // present.
                        any = true;
                    }
                }
                // Most of the table's cost is avoided by giving an entry only to elements with a
                // known attribute; the others keep -1 and share one empty record in attributes().
                if (any) {
                    node.attributes = qint32(m_attributes.size());
                    m_attributes.append(a);
                }
            }
            // The inner append() runs first, while the parent is still the innermost open element;
            // pushing the new index earlier would link the node to itself.
            open.append(append(node));
            lastChild.append(-1);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) {
                open.removeLast();
                lastChild.removeLast();
            }
            break;
        case QXmlStreamReader::Characters: {
            if (open.isEmpty())
                break;
            const QStringView text = reader.text();
            // Only wholly blank pieces are dropped. Text with any visible character is kept with
            // its surrounding white space, even in a structural element.
            if (isStructural(m_nodes.at(open.last()).tag) && isBlank(text))
                break;
            // Text split by an entity or a CDATA section joins its neighbour.
            const qint32 last = lastChild.last();
            // A node covers one unbroken range of m_text, so it can grow only if it ends where the
            // buffer ends. With "ab" stored at 10 and "cd" following from a CDATA section, 10 + 2
            // equals the buffer size 12, and the node's length becomes 4.
            if (last >= 0 && m_nodes.at(last).tag == Fb2Tag::Text
                && m_nodes.at(last).textStart + m_nodes.at(last).textLength == m_text.size()) {
                m_nodes[last].textLength += qint32(text.size());
            } else {
                Fb2Node node;
                node.tag = Fb2Tag::Text;
                node.textStart = qint32(m_text.size());
                node.textLength = qint32(text.size());
                append(node);
            }
            // Added last, because textStart and the test above both rely on the buffer's size
            // before this text.
            m_text.append(text);
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) {
        // The position and message are taken before the lists are emptied, for the caller to show.
        m_errorLine = reader.lineNumber();
        m_errorColumn = reader.columnNumber();
        m_errorMessage = reader.errorString();
        qCDebug(lcConvert) << "FB2 parse error" << m_errorLine << m_errorColumn << m_errorMessage;
        m_nodes.clear();
        m_attributes.clear();
        m_text.clear();
        m_binaries.clear();
        return false;
    }
    return !m_nodes.isEmpty();
}

QStringView Fb2Tree::text(int index) const
{
    const Fb2Node &n = m_nodes.at(index);
    // A view into m_text, not a copy. Nodes that are not text have length 0 and give an empty
    // view.
    return QStringView(m_text).mid(n.textStart, n.textLength);
}

const Fb2Attributes &Fb2Tree::attributes(int index) const
{
    // A static record, so that a reference can be returned even when there is no node or no
    // attribute.
    static const Fb2Attributes none;
    if (index < 0)
        return none;
    const qint32 a = m_nodes.at(index).attributes;
    return a < 0 ? none : m_attributes.at(a);
}

// The field is chosen by member pointer, as in attribute(i, &Fb2Attributes::href). An absent
// attribute and an empty one both give an empty string.
QString Fb2Tree::attribute(int index, QString Fb2Attributes::*field) const
{
    return attributes(index).*field;
}

int Fb2Tree::child(int index, Fb2Tag tag) const
{
    if (index < 0)
        return -1;
    // Looks at direct children only, not at deeper descendants.
    for (int c = m_nodes.at(index).firstChild; c >= 0; c = m_nodes.at(c).nextSibling) {
        if (m_nodes.at(c).tag == tag)
            return c;
    }
    return -1;
}

QList<int> Fb2Tree::children(int index, Fb2Tag tag) const
{
    QList<int> found;
    if (index < 0)
        return found;
    for (int c = m_nodes.at(index).firstChild; c >= 0; c = m_nodes.at(c).nextSibling) {
        if (m_nodes.at(c).tag == tag)
            found.append(c);
    }
    return found;
}

// Walks depth first, which is document order, and puts nothing between the pieces: two paragraphs
// "a" and "b" give "ab". MaxDepth bounds the recursion.
void Fb2Tree::appendTextOf(int index, QString &to) const
{
    const Fb2Node &n = m_nodes.at(index);
    if (n.tag == Fb2Tag::Text) {
        to.append(text(index));
        return;
    }
    for (int c = n.firstChild; c >= 0; c = m_nodes.at(c).nextSibling)
        appendTextOf(c, to);
}

QString Fb2Tree::textOf(int index) const
{
    QString text;
    if (index >= 0)
        appendTextOf(index, text);
    return text;
}

// Stops at the first text node with a visible character. Images and other elements without text do
// not count, so a section holding only a picture gives false.
bool Fb2Tree::hasText(int index) const
{
    const Fb2Node &n = m_nodes.at(index);
    if (n.tag == Fb2Tag::Text)
        return !isBlank(text(index));
    for (int c = n.firstChild; c >= 0; c = m_nodes.at(c).nextSibling) {
        if (hasText(c))
            return true;
    }
    return false;
}
