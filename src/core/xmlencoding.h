#pragma once
// Which encoding an XML document is in: its byte-order mark, or else the
// encoding that its XML declaration names, or else UTF-8 (the XML default).
// The one rule for every reader and writer of XML files here.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace XmlEncoding {

// The encoding named by an XML declaration at the very start of `text`
// (decoded text, or the first bytes of a file read as Latin-1); "UTF-8" when
// there is no declaration or it names no encoding.
QString declared(QStringView text);

// The encoding of a file's bytes: a byte-order mark (UTF-8, UTF-16 and
// UTF-32, either byte order) or the first character '<' in a wide encoding
// wins over the declaration, which cannot be read without knowing the width.
QString ofBytes(const QByteArray &data);

} // namespace XmlEncoding
