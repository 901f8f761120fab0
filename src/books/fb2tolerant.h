#pragma once
// The one way FB2 documents are read, for metadata and for conversion alike:
// the caller's strict parse first, and when that fails, a recovering parse
// that mends what books from online libraries often get wrong (a bare "&",
// a stray "<?>", a pair of swapped end tags) before the strict parse runs again.

#include <QByteArray>
#include <QString>

#include <functional>

// What a recovering read did to a document.
struct Fb2Repairs
{
    int faults = 0; // faults repaired; 0 when the strict parse read the book
    qint64 firstLine = 0; // line of the first of them, from 1
};

// Where a document that could not be read is at fault, for the user.
struct Fb2Fault
{
    qint64 line = 0; // from 1; 0 when the fault has no place
    qint64 column = 0;
    QString message; // empty: no fault found beyond the strict parse's error
};

// A malformed document as the recovering parse reads it.
struct Fb2Recovery
{
    // The recovered document, well formed, in UTF-8; empty when nothing
    // could be made of the text (not XML at all, no root element) or when
    // it breaks the size, nesting or attribute limits.
    QByteArray xml;
    Fb2Repairs repairs;
    QString error; // why xml is empty, for diagnostics
    // Set when xml is empty for a fault of the document itself that the
    // strict parse may not name: a limit broken, a NUL byte, an entity loop.
    Fb2Fault fault;
};

// Reads `document` with libxml2's recovery mode: no network, no entity
// substitution, no DTD loading, and within libxml2's normal size limits.
// Bare ampersands and a '<' that opens no markup are escaped first, and the
// predefined entities and the undeclared HTML 4 ones ("&nbsp;", "&mdash;")
// turned into character references, since libxml2 drops every entity
// reference (and the words of a bare "&name", the "<?" of a stray "<?>") once
// it has met a fault. Each escape and each HTML entity counts as a fault.
Fb2Recovery recoverFb2(const QByteArray &document);

// `parse` is the caller's strict parse of a whole document. It is given
// `document`; if it fails, it is given the recovered document, and its
// result is the result (false too when nothing could be recovered).
// `repairs` tells what the recovery mended. When `stopped` says so after a
// failed parse, the parse was broken off on purpose and nothing is recovered.
// When nothing could be read, `fault` (when given) gets the fault that kept
// the recovery from reading the book, or a byte that the declared encoding
// does not cover; its message stays empty when the strict parse's first
// error says it best.
bool readFb2Tolerant(const QByteArray &document, const std::function<bool(const QByteArray &)> &parse,
    Fb2Repairs &repairs, const std::function<bool()> &stopped = {}, Fb2Fault *fault = nullptr);

// The first byte of `document` that its declared encoding (UTF-8 when it
// declares none) does not decode, or an encoding that is not known; an
// empty message when it decodes whole.
Fb2Fault findUndecodable(const QByteArray &document);
