#pragma once
// A second opinion on a database text before it is trusted: whether it is
// well-formed XML 1.0 by libxml2's reading. The program's own tree reader
// lets a few malformed texts through (a document type inside an element),
// and whatever loads here is written back for the reader to parse.

#include <QString>
#include <QStringView>

#include <optional>

struct XmlMalformation
{
    int line = 0;
    int column = 0;
    QString message;
};

// Nothing when `text` is well-formed. Names are not checked against
// namespaces: the reader's "cache:" prefix is declared nowhere. Nothing is
// loaded from outside the text.
std::optional<XmlMalformation> findMalformation(QStringView text);
