#pragma once
// A strict and fast well-formedness check of a whole XML document held as
// bytes in an ASCII-compatible encoding (UTF-8 or a single-byte charset).

#include <QByteArray>
#include <QStringView>

#include <array>
#include <optional>

// It judges only plain constructs that it can judge for certain: elements,
// attributes, text, comments, CDATA sections, character references and the
// five predefined entities, ASCII names. Anything else (a DOCTYPE, processing
// instructions, other entities, non-ASCII names, a doubtful byte) and every
// error give Unsure: the caller then parses the document with
// QXmlStreamReader, which has the last word. So WellFormed may only ever be
// said of documents that QXmlStreamReader accepts too.
class XmlByteCheck
{
public:
    enum Verdict { WellFormed, Unsure };

    // Nothing for encodings that are not ASCII-compatible or not known to
    // be single-byte: those are left to the full parser. An empty name
    // means UTF-8, the default of XML.
    static std::optional<XmlByteCheck> forEncoding(QStringView encoding);

    // An element of this name met a second time as a child of the root
    // makes the verdict Unsure (FB2 readers take the first description).
    void setSingleRootChild(const QByteArray &name) { m_singleRootChild = name; }

    Verdict check(const QByteArray &document) const;

private:
    bool m_utf8 = true;
    // For a single-byte charset: which bytes 0x80..0xFF decode, without a
    // decoding error, to a character allowed in XML.
    std::array<bool, 128> m_highByteOk {};
    QByteArray m_singleRootChild;

    friend class XmlByteScanner;
};
