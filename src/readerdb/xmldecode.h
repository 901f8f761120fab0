#pragma once
// The bytes of a reader database turned into text before parsing, so that
// the limits are checked whatever the encoding, and so that a byte the
// encoding does not allow is reported where it is.

#include <QByteArray>
#include <QString>

struct DecodedXml
{
    QString text;
    QString encoding; // as sniffed; the file is written back in it
    // When decoding failed: where (1-based, in characters of `text`'s lines)
    // and why.
    int line = 0;
    int column = 0;
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};

// Sniffs the encoding (byte-order mark, declaration, UTF-8) and decodes.
DecodedXml decodeXml(const QByteArray &data);

// 1-based line and column of the character at `offset` in `text`.
void lineAndColumn(QStringView text, qsizetype offset, int &line, int &column);
