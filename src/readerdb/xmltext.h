#pragma once
// The reader database as text and bytes: indentation of 4, attributes in name
// order (so every save of the same document gives the same bytes), the XML
// declaration kept, written in the encoding that declaration names.
// Indentation stops at a fixed depth: the reader's own files are flat, and
// indenting a deep chain of elements would make its size grow with the
// square of its depth.

#include <QByteArray>
#include <QString>

class XmlTree;

namespace XmlText {

// The encoding the document's XML declaration names; "UTF-8" when none does.
QString declaredEncoding(const XmlTree &doc);

// Elements at this depth and deeper get no indentation and no line breaks.
constexpr int MaxIndentedDepth = 8;

// The document as text, indented by 4. Characters that `encoding` cannot
// represent are written as character references where XML allows them.
QString toText(const XmlTree &doc, const QString &encoding = QStringLiteral("UTF-8"));

// Text in the named encoding (UTF-16 and UTF-32 with a byte-order mark); an
// encoding nobody knows gives UTF-8. `ok`, when given, tells whether every
// character could be written (a name or a comment may hold one that the
// encoding lacks and that no reference can stand for).
QByteArray encode(const QString &text, const QString &encoding, bool *ok = nullptr);

// The bytes of the file: toText in the declared encoding.
QByteArray toBytes(const XmlTree &doc, bool *ok = nullptr);

} // namespace XmlText
