#pragma once
// The book readers' look for an XML element that would carry too many
// attributes, made on the raw bytes of a file before QXmlStreamReader gets
// them: the XmlLimits scan without its nesting limit, the text decoded first
// where its encoding needs it, the place given as line and column.

#include <QByteArray>
#include <QString>

#include <optional>

// No element of a book, an EPUB package or the reader's database needs more
// than a few dozen attributes.
constexpr int maxXmlAttributes = 256;

struct XmlAttributeExcess
{
    QString element; // the crowded element's name
    qint64 line = 0; // of the '<' that opens it, from 1
    qint64 column = 0; // in characters, from 1
    // "Element X has more than N attributes", for a parse-error line.
    QString message(int limit = maxXmlAttributes) const;
};

// The first start tag with more than `limit` attributes, a document type
// whose attribute lists declare more than `limit` in all, or an entity whose
// value holds more than `limit` '=' (its tags are parsed where it is used). Comments, CDATA
// sections and processing instructions are skipped as the parser skips them.
// Text in UTF-16, UTF-32 or a declared encoding that is not ASCII-compatible
// is decoded first, so its markup is seen as the parser will see it.
std::optional<XmlAttributeExcess> findAttributeExcess(const QByteArray &xml, int limit = maxXmlAttributes);
