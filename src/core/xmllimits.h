#pragma once
// A cheap look at an XML text before a parser gets it: how deeply elements
// nest and how many attributes one element has. QXmlStreamReader, and the
// QDomDocument built on it, spend time that grows with the square of both,
// so a small hostile file could hold the program for minutes.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace XmlLimits {

// No reader database, FB2 or EPUB package nests more than a handful of
// levels or needs more than a few dozen attributes on one element.
constexpr int MaxNesting = 256;
constexpr int MaxAttributes = 256;

struct Excess
{
    enum Kind { TooDeep, TooManyAttributes };
    Kind kind;
    qsizetype offset; // of the '<' that opens the element, in the text given
    QString element; // its name
};

// The first element that nests deeper than `maxNesting` or carries more than
// `maxAttributes` attributes; in the document type, an attribute list that
// declares more than `maxAttributes` in all (the parser compares each with
// every earlier one) or an entity whose value holds more than that many '='
// (its tags are parsed where it is used) counts as such an element.
// Comments, CDATA sections and processing instructions are skipped as the
// parser skips them. The byte form is for text in an ASCII-compatible
// encoding (UTF-8, single-byte charsets); decode anything else first.
std::optional<Excess> find(QStringView text, int maxNesting = MaxNesting, int maxAttributes = MaxAttributes);
std::optional<Excess> find(
    QByteArrayView text, int maxNesting = MaxNesting, int maxAttributes = MaxAttributes);

// A parser's kind of message for an excess: "element "x" has more than 256
// attributes", "element "x" is nested deeper than 256 levels".
QString describe(const Excess &excess, int maxNesting = MaxNesting, int maxAttributes = MaxAttributes);

} // namespace XmlLimits
