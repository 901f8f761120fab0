#pragma once
// The reader database as text and bytes: indentation of 4, attributes in name
// order (so every save of the same document gives the same bytes), the XML
// declaration kept, written in the encoding that declaration names.

#include <QByteArray>
#include <QString>

class QDomDocument;

namespace XmlText {

// The encoding the document's XML declaration names; "UTF-8" when none does.
QString declaredEncoding(const QDomDocument &doc);

// The document as text, indented by 4. Characters that `encoding` cannot
// represent are written as character references where XML allows them.
QString toText(const QDomDocument &doc, const QString &encoding = QStringLiteral("UTF-8"));

// Text in the named encoding; an encoding nobody knows gives UTF-8.
QByteArray encode(const QString &text, const QString &encoding);

// The bytes of the file: toText in the declared encoding.
QByteArray toBytes(const QDomDocument &doc);

} // namespace XmlText
