#pragma once
// An FB2 document held as a compact tree for the EPUB converter: element
// kinds, the few attributes the converter uses, text with its spacing kept,
// and the decoded binaries.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

enum class Fb2Tag : quint8 {
    Text, // a text node, not an element
    Other,
    FictionBook,
    Description,
    TitleInfo,
    DocumentInfo,
    BookTitle,
    Author,
    Translator,
    FirstName,
    MiddleName,
    LastName,
    Nickname,
    Lang,
    Genre,
    Id,
    Annotation,
    Coverpage,
    Body,
    Section,
    Title,
    Epigraph,
    Image,
    P,
    EmptyLine,
    Subtitle,
    Cite,
    TextAuthor,
    Poem,
    Stanza,
    V,
    Date,
    Table,
    Tr,
    Th,
    Td,
    Strong,
    Emphasis,
    Strikethrough,
    Sub,
    Sup,
    Code,
    Style,
    A,
    Br, // from HTML that strays into some books
    Sequence,
    PublishInfo,
    Publisher,
    Year,
    Isbn,
};

struct Fb2Attributes
{
    QString id, href, type, name, colspan, rowspan, align, valign, number, value, alt, title;
};

struct Fb2Node
{
    qint32 firstChild = -1;
    qint32 nextSibling = -1;
    qint32 textStart = 0; // text nodes: range in Fb2Tree's text buffer
    qint32 textLength = 0;
    qint32 attributes = -1; // index into the attribute table, -1 for none
    Fb2Tag tag = Fb2Tag::Other;
};

struct Fb2Binary
{
    QString id;
    QString contentType;
    QByteArray data; // decoded
};

class Fb2Tree
{
public:
    // Elements nested deeper than this make the document fail to parse, so
    // the recursive walks over it keep a small stack.
    static constexpr int MaxDepth = 512;

    // Parses a whole FB2 document; the encoding comes from its declaration.
    // `stopped`, looked at every few thousand tokens, breaks the parse off.
    bool parse(const QByteArray &document, const std::function<bool()> &stopped = {});
    qint64 errorLine() const { return m_errorLine; }
    qint64 errorColumn() const { return m_errorColumn; }
    QString errorMessage() const { return m_errorMessage; }

    int root() const { return m_nodes.isEmpty() ? -1 : 0; }
    const Fb2Node &node(int index) const { return m_nodes.at(index); }
    Fb2Tag tag(int index) const { return m_nodes.at(index).tag; }
    QStringView text(int index) const;
    const Fb2Attributes &attributes(int index) const;
    QString attribute(int index, QString Fb2Attributes::*field) const;

    // The first child element of that kind, or -1.
    int child(int index, Fb2Tag tag) const;
    // Every child element of that kind, in order.
    QList<int> children(int index, Fb2Tag tag) const;
    // All text below the node, joined.
    QString textOf(int index) const;
    // textOf with runs of white space made one blank and the ends trimmed.
    QString simplifiedTextOf(int index) const { return textOf(index).simplified(); }
    bool hasText(int index) const;
    // Every text node's characters, in document order.
    const QString &allText() const { return m_text; }

    const QList<Fb2Binary> &binaries() const { return m_binaries; }

private:
    void appendTextOf(int index, QString &to) const;

    QList<Fb2Node> m_nodes; // node 0 is the root element
    QList<Fb2Attributes> m_attributes;
    QString m_text;
    QList<Fb2Binary> m_binaries;
    qint64 m_errorLine = 0;
    qint64 m_errorColumn = 0;
    QString m_errorMessage;
};
