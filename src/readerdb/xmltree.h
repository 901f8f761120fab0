#pragma once
// The reader database held as a compact tree: one table of nodes, element and
// attribute names stored once, attributes as name/value pairs. It keeps every
// node the file has (unknown elements and attributes, comments, processing
// instructions, CDATA) and reads like the DOM it replaces, in about a fifth of
// the memory a generic DOM takes for the flat records of a reader's database.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class XmlTree;
class XmlElement;

// A handle on a node of a tree, as cheap to copy as an index. A node removed
// from the tree stays valid (detached), so handles taken before stay usable.
// A null handle answers every question with null or empty; so does one taken
// before the tree was cleared or parsed again.
class XmlNode
{
public:
    enum Type : quint8 {
        DocumentNode,
        ElementNode,
        TextNode,
        CDataNode,
        CommentNode,
        ProcessingInstructionNode,
        DocumentTypeNode, // its declaration as written
        EntityReferenceNode, // to an entity declared outside the file
    };

    XmlNode() = default;

    bool isNull() const;
    Type nodeType() const;
    bool isElement() const { return !isNull() && nodeType() == ElementNode; }
    bool isText() const { return !isNull() && nodeType() == TextNode; }
    bool isCData() const { return !isNull() && nodeType() == CDataNode; }
    bool isComment() const { return !isNull() && nodeType() == CommentNode; }
    bool isDocument() const { return !isNull() && nodeType() == DocumentNode; }
    bool isProcessingInstruction() const { return !isNull() && nodeType() == ProcessingInstructionNode; }

    XmlNode parentNode() const;
    XmlNode firstChild() const;
    XmlNode lastChild() const;
    XmlNode nextSibling() const;
    XmlNode previousSibling() const;
    bool hasChildNodes() const { return !firstChild().isNull(); }
    XmlElement toElement() const;
    // The first child element, of that name when one is given.
    XmlElement firstChildElement(const QString &name = QString()) const;
    XmlElement nextSiblingElement(const QString &name = QString()) const;

    // Text of a text, CDATA or comment node, data of a processing
    // instruction, declaration of a document type.
    QString nodeValue() const;
    // Element tag or processing instruction target.
    QString nodeName() const;
    // Where the parser met the node (elements only; 0 for made ones).
    int lineNumber() const;
    int columnNumber() const;

    // Tree edits, as the DOM's: a node added elsewhere leaves its old place.
    XmlNode appendChild(const XmlNode &child);
    XmlNode insertBefore(const XmlNode &child, const XmlNode &before);
    XmlNode removeChild(const XmlNode &child);

    bool operator==(const XmlNode &other) const { return m_tree == other.m_tree && m_index == other.m_index; }
    bool operator!=(const XmlNode &other) const { return !(*this == other); }

protected:
    friend class XmlTree;
    XmlNode(XmlTree *tree, qint32 index);

    XmlTree *m_tree = nullptr; // not owned
    qint32 m_index = -1;
    quint32 m_generation = 0; // the tree's when the handle was made
};

class XmlElement : public XmlNode
{
public:
    XmlElement() = default;

    QString tagName() const { return nodeName(); }
    bool hasAttribute(const QString &name) const;
    QString attribute(const QString &name, const QString &defaultValue = QString()) const;
    void setAttribute(const QString &name, const QString &value);
    void removeAttribute(const QString &name);
    // Name and value of every attribute, in the order they came.
    QList<std::pair<QString, QString>> attributes() const;

private:
    friend class XmlNode;
    friend class XmlTree;
    // The value of that attribute in the tree; null when there is none.
    const QString *valueOf(const QString &name) const;
    XmlElement(XmlTree *tree, qint32 index)
        : XmlNode(tree, index)
    {
    }
};

class XmlTree
{
public:
    XmlTree();
    XmlTree(const XmlTree &) = delete;
    XmlTree &operator=(const XmlTree &) = delete;

    // Replaces the content with the parse of `text` (names as written, no
    // namespace processing; blank text between elements dropped; the XML
    // declaration kept as a processing instruction; the document type kept
    // as written unless it declares external entities). On failure the tree is
    // empty and the parser's message and place are returned.
    bool setContent(
        const QString &text, QString *message = nullptr, int *line = nullptr, int *column = nullptr);
    void clear();

    XmlNode document() const { return XmlNode(const_cast<XmlTree *>(this), 0); }
    XmlNode firstChild() const { return document().firstChild(); }
    XmlElement documentElement() const;
    XmlNode removeChild(const XmlNode &child) { return document().removeChild(child); }

    XmlElement createElement(const QString &name);
    XmlNode createComment(const QString &text);
    XmlNode createText(const QString &text);

    // Every element of that name in the tree, in document order.
    QList<XmlElement> elementsByTagName(const QString &name) const;

    // Every element, attribute and instruction name met since the tree was
    // filled, in the order first met (a removed node's name stays).
    const QStringList &names() const { return m_names; }

    // Names of entities the document type declares with a system or public
    // id. The parser reads none of them; the places using them stay empty.
    const QStringList &externalEntities() const { return m_externalEntities; }

private:
    friend class XmlNode;
    friend class XmlElement;

    struct Attribute
    {
        qint32 name;
        QString value;
    };
    struct Node
    {
        qint32 parent = -1, first = -1, last = -1, previous = -1, next = -1;
        qint32 line = 0, column = 0;
        qint32 name = -1; // into m_names: element tag, instruction target
        XmlNode::Type type = XmlNode::DocumentNode;
        QString value;
        QList<Attribute> attributes;
    };

    qint32 add(XmlNode::Type type, qint32 name = -1, const QString &value = QString());
    void append(qint32 parent, qint32 child);
    void unlink(qint32 child);
    qint32 nameId(const QString &name); // interns
    qint32 findName(const QString &name) const; // -1 when never used
    const Node &node(qint32 index) const { return m_nodes[size_t(index)]; }
    Node &node(qint32 index) { return m_nodes[size_t(index)]; }

    std::vector<Node> m_nodes; // [0] is the document; removed nodes stay, detached
    quint32 m_generation = 0; // counts the clears, so that older handles read as null
    QStringList m_names;
    QHash<QString, qint32> m_nameIds;
    QStringList m_externalEntities;
};

inline XmlNode::XmlNode(XmlTree *tree, qint32 index)
    : m_tree(index < 0 ? nullptr : tree)
    , m_index(index)
    , m_generation(tree ? tree->m_generation : 0)
{
}

inline bool XmlNode::isNull() const
{
    return !m_tree || m_generation != m_tree->m_generation;
}
