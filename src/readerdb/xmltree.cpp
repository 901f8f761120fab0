/*
 * Keeps an XML document as one table of nodes that refer to each other by index, with -1 for no
 * neighbour and index 0 for the document itself. XmlNode and XmlElement are light handles, a tree
 * pointer and an index, so they stay usable when the table grows, while a reference to a table
 * entry does not. Element and attribute names are stored once and compared by number. setContent
 * fills the table from a stream reader, and later edits only relink entries. A node taken out
 * keeps its place in the table until clear() empties everything.
 */
#include "readerdb/xmltree.h"

#include <QXmlStreamReader>

#include <algorithm>

// --- XmlNode ------------------------------------------------------------------

XmlNode::Type XmlNode::nodeType() const
{
    // A null node also answers DocumentNode, so callers that must tell the two apart ask isNull()
    // first.
    return isNull() ? DocumentNode : m_tree->node(m_index).type;
}

XmlNode XmlNode::parentNode() const
{
    // The document's parent index is -1, which gives a null node. The loops here that climb or
    // step through siblings end on that.
    return isNull() ? XmlNode() : XmlNode(m_tree, m_tree->node(m_index).parent);
}

XmlNode XmlNode::firstChild() const
{
    return isNull() ? XmlNode() : XmlNode(m_tree, m_tree->node(m_index).first);
}

XmlNode XmlNode::lastChild() const
{
    return isNull() ? XmlNode() : XmlNode(m_tree, m_tree->node(m_index).last);
}

XmlNode XmlNode::nextSibling() const
{
    return isNull() ? XmlNode() : XmlNode(m_tree, m_tree->node(m_index).next);
}

XmlNode XmlNode::previousSibling() const
{
    return isNull() ? XmlNode() : XmlNode(m_tree, m_tree->node(m_index).previous);
}

XmlElement XmlNode::toElement() const
{
    return isElement() ? XmlElement(m_tree, m_index) : XmlElement();
}

XmlElement XmlNode::firstChildElement(const QString &name) const
{
    for (XmlNode n = firstChild(); !n.isNull(); n = n.nextSibling()) {
        // Only a null name matches every element. An empty name that is not null is compared like
        // any other.
        if (n.isElement() && (name.isNull() || n.nodeName() == name))
            return n.toElement();
    }
    return XmlElement();
}

XmlElement XmlNode::nextSiblingElement(const QString &name) const
{
    for (XmlNode n = nextSibling(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement() && (name.isNull() || n.nodeName() == name))
            return n.toElement();
    }
    return XmlElement();
}

QString XmlNode::nodeValue() const
{
    return isNull() ? QString() : m_tree->node(m_index).value;
}

QString XmlNode::nodeName() const
{
    if (isNull())
        return QString();
    const qint32 name = m_tree->node(m_index).name;
    // Text, CDATA, comments and the document type carry -1 here and have no name.
    return name < 0 ? QString() : m_tree->m_names.at(name);
}

int XmlNode::lineNumber() const
{
    return isNull() ? 0 : m_tree->node(m_index).line;
}

int XmlNode::columnNumber() const
{
    return isNull() ? 0 : m_tree->node(m_index).column;
}

// Whether `node` is `ancestor` or lies below it: such a node cannot become
// the ancestor's child without making a loop.
static bool isWithin(const XmlNode &node, const XmlNode &ancestor)
{
    for (XmlNode n = node; !n.isNull(); n = n.parentNode()) {
        if (n == ancestor)
            return true;
    }
    return false;
}

// Moves the child if it is already attached somewhere. A refused call returns a null node and
// changes nothing: the child must belong to the same tree and must not be this node or one of its
// ancestors.
XmlNode XmlNode::appendChild(const XmlNode &child)
{
    if (isNull() || child.m_tree != m_tree || child.isNull() || isWithin(*this, child))
        return XmlNode();
    m_tree->unlink(child.m_index);
    m_tree->append(m_index, child.m_index);
    return child;
}

XmlNode XmlNode::insertBefore(const XmlNode &child, const XmlNode &before)
{
    if (before.isNull())
        return appendChild(child);
    // The node to insert before must be a child of this one, and a node cannot be put before
    // itself. Otherwise the links set below would join two different child lists or form a loop.
    if (isNull() || child.isNull() || child.m_tree != m_tree || before.m_tree != m_tree
        || m_tree->node(before.m_index).parent != m_index || child == before || isWithin(*this, child))
        return XmlNode();
    // Unlinking comes before b.previous is read, because the child may be that very neighbour.
    // With children A and B, moving A before B first leaves B.previous at -1, so A becomes the
    // first child again. Read earlier, it would make A its own neighbour.
    m_tree->unlink(child.m_index);
    XmlTree::Node &c = m_tree->node(child.m_index);
    XmlTree::Node &b = m_tree->node(before.m_index);
    c.parent = m_index;
    c.next = before.m_index;
    c.previous = b.previous;
    if (b.previous >= 0)
        m_tree->node(b.previous).next = child.m_index;
    else
        m_tree->node(m_index).first = child.m_index;
    b.previous = child.m_index;
    return child;
}

XmlNode XmlNode::removeChild(const XmlNode &child)
{
    if (isNull() || child.isNull() || child.m_tree != m_tree || m_tree->node(child.m_index).parent != m_index)
        return XmlNode();
    // The node keeps its children and its place in the table, so it can be attached again later.
    m_tree->unlink(child.m_index);
    return child;
}

// --- XmlElement ---------------------------------------------------------------

const QString *XmlElement::valueOf(const QString &name) const
{
    if (isNull())
        return nullptr;
    // A name the tree has never stored cannot be on any element, so the attributes need not be
    // searched. The pointer returned below leads into the attribute list and holds only until that
    // list changes.
    const qint32 id = m_tree->findName(name);
    if (id < 0)
        return nullptr;
    for (const XmlTree::Attribute &a : m_tree->node(m_index).attributes) {
        if (a.name == id)
            return &a.value;
    }
    return nullptr;
}

bool XmlElement::hasAttribute(const QString &name) const
{
    return valueOf(name) != nullptr;
}

QString XmlElement::attribute(const QString &name, const QString &defaultValue) const
{
    const QString *value = valueOf(name);
    // The default stands in for a missing attribute only. One that is present but empty gives its
    // empty value.
    return value ? *value : defaultValue;
}

void XmlElement::setAttribute(const QString &name, const QString &value)
{
    if (isNull())
        return;
    const qint32 id = m_tree->nameId(name);
    QList<XmlTree::Attribute> &attributes = m_tree->node(m_index).attributes;
    // An existing attribute is overwritten in place, which keeps names unique within an element.
    for (XmlTree::Attribute &a : attributes) {
        if (a.name == id) {
            a.value = value;
            return;
        }
    }
    attributes.append({id, value});
}

void XmlElement::removeAttribute(const QString &name)
{
    if (isNull())
        return;
    // findName rather than nameId, so that removing an unknown name does not add it to the name
    // table.
    const qint32 id = m_tree->findName(name);
    if (id >= 0)
        m_tree->node(m_index).attributes.removeIf([id](const XmlTree::Attribute &a) { return a.name == id; });
}

QList<std::pair<QString, QString>> XmlElement::attributes() const
{
    QList<std::pair<QString, QString>> out;
    if (isNull())
        return out;
    const QList<XmlTree::Attribute> &attributes = m_tree->node(m_index).attributes;
    out.reserve(attributes.size());
    for (const XmlTree::Attribute &a : attributes)
        out.append({m_tree->m_names.at(a.name), a.value});
    return out;
}

// --- XmlTree ------------------------------------------------------------------

XmlTree::XmlTree()
{
    clear();
}

void XmlTree::clear()
{
    // The generation goes up on each clear, including the ones at the start of setContent and
    // after its failure.
    ++m_generation;
    m_nodes.clear();
    m_nodes.emplace_back(); // the document
    // The names and their ids go together: an id is a position in m_names, so clearing only one
    // would give wrong names.
    m_names.clear();
    m_nameIds.clear();
    m_externalEntities.clear();
}

bool XmlTree::setContent(const QString &text, QString *message, int *line, int *column)
{
    // The old content is gone from here on, whether or not the new text parses.
    clear();
    // Every node but text starts with a '<' (and end tags take one more):
    // room for them at once spares the table growing copy by copy. Capped,
    // so that a file of nothing but '<' does not claim gigabytes before the
    // parse refuses it; a larger database grows the table as it goes.
    constexpr qsizetype maxReserved = 1 << 18; // a reader of some 100,000 books
    // The extra one is the document. "<a><b/></a>" has three '<' and reserves four places, of
    // which the document, a and b use three.
    m_nodes.reserve(size_t(std::min(text.count(QLatin1Char('<')), maxReserved)) + 1);
    QXmlStreamReader reader(text);
    // Names stay as written ("cache:text"); declarations are attributes.
    reader.setNamespaceProcessing(false);
    // Index of the element now open, where new nodes are appended. It starts at the document.
    qint32 current = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument: {
            // Given back in the form the parser hands it; the writer puts the
            // reader's double quotes back.
            if (reader.documentVersion().isEmpty())
                break;
            // Version, encoding, standalone is the order XML requires. standalone='no' means the
            // same as leaving it out and is not kept.
            QString data = QStringLiteral("version='%1'").arg(reader.documentVersion());
            if (!reader.documentEncoding().isEmpty())
                data += QStringLiteral(" encoding='%1'").arg(reader.documentEncoding());
            if (reader.isStandaloneDocument())
                data += QStringLiteral(" standalone='yes'");
            append(current, add(XmlNode::ProcessingInstructionNode, nameId(QStringLiteral("xml")), data));
            break;
        }
        case QXmlStreamReader::DTD: {
            for (const QXmlStreamEntityDeclaration &entity : reader.entityDeclarations()) {
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    m_externalEntities.append(entity.name().toString());
            }
            // Dropped when it names external entities: what they stand for
            // was never read. Else kept, so that references to entities
            // declared outside the file still read back.
            if (m_externalEntities.isEmpty())
                append(current, add(XmlNode::DocumentTypeNode, -1, reader.text().toString().trimmed()));
            break;
        }
        case QXmlStreamReader::StartElement: {
            const qint32 element = add(XmlNode::ElementNode, nameId(reader.qualifiedName().toString()));
            // Taken after add(), which may move the table. nameId() below touches only the names,
            // so the reference stays good.
            Node &e = node(element);
            // The reader has passed the whole start tag by now, so a tag spread over several lines
            // is placed where it ends.
            e.line = int(reader.lineNumber());
            e.column = int(reader.columnNumber());
            const QXmlStreamAttributes attributes = reader.attributes();
            e.attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute &a : attributes) {
                const qint32 name = nameId(a.qualifiedName().toString());
                node(element).attributes.append({name, a.value().toString()});
            }
            append(current, element);
            current = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            // An empty tag such as <b/> also reports an end. The reader stops with an error on an
            // end tag that does not match, so this never climbs above the document.
            current = node(current).parent;
            break;
        // CDATA is tested first, so a section holding only blanks is kept. Plain blanks are
        // dropped even when they are all an element holds: <a> </a> is stored without children and
        // written as <a/>.
        case QXmlStreamReader::Characters:
            // Blank text between elements is layout, made again on writing.
            if (reader.isCDATA())
                append(current, add(XmlNode::CDataNode, -1, reader.text().toString()));
            else if (!reader.isWhitespace())
                append(current, add(XmlNode::TextNode, -1, reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            append(current, add(XmlNode::CommentNode, -1, reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            append(current,
                add(XmlNode::ProcessingInstructionNode,
                    nameId(reader.processingInstructionTarget().toString()),
                    reader.processingInstructionData().toString()));
            break;
        case QXmlStreamReader::EntityReference:
            // Declared outside the file: kept as the reference it is.
            append(current, add(XmlNode::EntityReferenceNode, nameId(reader.name().toString())));
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        if (message)
            *message = reader.errorString();
        if (line)
            *line = int(reader.lineNumber());
        if (column)
            *column = int(reader.columnNumber());
        // A failed parse leaves an empty document, not the part read before the error.
        clear();
        return false;
    }
    return true;
}

XmlElement XmlTree::documentElement() const
{
    return document().firstChildElement();
}

// The new element is attached to nothing. Until appendChild or insertBefore places it, neither the
// writer nor elementsByTagName reaches it.
XmlElement XmlTree::createElement(const QString &name)
{
    return XmlElement(this, add(XmlNode::ElementNode, nameId(name)));
}

XmlNode XmlTree::createComment(const QString &text)
{
    return XmlNode(this, add(XmlNode::CommentNode, -1, text));
}

XmlNode XmlTree::createText(const QString &text)
{
    return XmlNode(this, add(XmlNode::TextNode, -1, text));
}

QList<XmlElement> XmlTree::elementsByTagName(const QString &name) const
{
    QList<XmlElement> out;
    const qint32 id = findName(name);
    if (id < 0)
        return out;
    // Depth first from the document, so that only attached elements count.
    qint32 n = node(0).first;
    // Walks by the links instead of recursing, so deep nesting costs no stack, and gives the
    // elements in document order.
    while (n >= 0) {
        const Node &here = node(n);
        if (here.type == XmlNode::ElementNode && here.name == id)
            out.append(XmlElement(const_cast<XmlTree *>(this), n));
        if (here.first >= 0) {
            n = here.first;
            continue;
        }
        // No child, so climb to the nearest node that has a next sibling. In <a><b/><c/></a>,
        // after c the walk climbs to a, then to the document, then to -1, which ends it.
        while (n >= 0 && node(n).next < 0)
            n = node(n).parent;
        if (n > 0)
            n = node(n).next;
        else
            n = -1;
    }
    return out;
}

qint32 XmlTree::add(XmlNode::Type type, qint32 name, const QString &value)
{
    Node n;
    n.type = type;
    n.name = name;
    n.value = value;
    // This may move the whole table, so a Node reference taken before the call must be fetched
    // again. The new node has no links until append() or insertBefore() sets them.
    m_nodes.push_back(std::move(n));
    return qint32(m_nodes.size() - 1);
}

// The child must be detached, either fresh from add() or passed through unlink(). Otherwise its
// old neighbours would still point at it.
void XmlTree::append(qint32 parent, qint32 child)
{
    Node &c = node(child);
    Node &p = node(parent);
    c.parent = parent;
    c.previous = p.last;
    c.next = -1;
    if (p.last >= 0)
        node(p.last).next = child;
    else
        p.first = child;
    p.last = child;
}

void XmlTree::unlink(qint32 child)
{
    Node &c = node(child);
    // A detached node has nothing to undo, so callers can unlink without asking first.
    if (c.parent < 0)
        return;
    Node &p = node(c.parent);
    // Taking B out of A, B, C joins A and C and leaves the parent's ends alone. Taking out an only
    // child sets both first and last to -1.
    if (c.previous >= 0)
        node(c.previous).next = c.next;
    else
        p.first = c.next;
    if (c.next >= 0)
        node(c.next).previous = c.previous;
    else
        p.last = c.previous;
    c.parent = c.previous = c.next = -1;
}

qint32 XmlTree::nameId(const QString &name)
{
    const auto it = m_nameIds.constFind(name);
    if (it != m_nameIds.cend())
        return *it;
    // The id is the position the name is about to take in m_names, so it must be read before the
    // append. Equal names share one id, which lets the searches compare numbers.
    const qint32 id = qint32(m_names.size());
    m_names.append(name);
    m_nameIds.insert(name, id);
    return id;
}

qint32 XmlTree::findName(const QString &name) const
{
    // Unlike nameId, this adds nothing and answers -1 for a name not stored.
    return m_nameIds.value(name, -1);
}
