#pragma once
// Author and title of an FB2 book, from the title-info of its description.

#include "books/fb2author.h"
#include "books/xmlhandler.h"

#include <QStringList>

struct BookInfo;
struct Fb2Repairs;
enum class BookReadError;

class FB2Parser : public XmlContentHandler
{
public:
    void startDocument() override;
    bool startElement(QStringView qName, const QXmlStreamReader &reader) override;
    bool endElement(QStringView qName) override;
    void characters(QStringView text) override;

    // Every title-info author, joined (fb2AuthorName, joinFb2Authors).
    QString author() const { return joinFb2Authors(m_authors); }
    QString title() const { return m_title; }
    // The first title-info sequence with a name (a nested one too), its
    // number, the language and the date (its text, or its value when the
    // text is empty).
    QString series() const { return m_series; }
    QString seriesNumber() const { return m_seriesNumber; }
    QString language() const { return m_language; }
    QString bookDate() const { return m_bookDate; }
    // Elements open at this point of the parse.
    int depth() const { return int(m_stack.size()); }
    // A description has been closed as a child of the root.
    bool descriptionRead() const { return m_descriptionRead; }

private:
    bool stackIs(std::initializer_list<const char *> path) const;

    QStringList m_stack; // open elements, outermost first
    QString m_text; // character data since the last start of element
    QStringList m_authors; // title-info authors read so far
    qsizetype m_authorsLength = 0; // their characters, to bound a hostile list
    Fb2AuthorParts m_parts; // of the title-info author being read
    QString m_title;
    QString m_series;
    QString m_seriesNumber;
    QString m_language;
    QString m_bookDate;
    QString m_dateValue; // of the title-info date being read
    // Text is only ever used inside title-info; skipping the body's text
    // keeps reading a large book cheap.
    int m_titleInfoDepth = 0;
    bool m_descriptionRead = false;
};

class FB2ErrorHandler : public XmlErrorHandler
{
public:
    using XmlErrorHandler::XmlErrorHandler;
};

// Largest FB2 file, and largest book inside a zipped FB2, that is read.
constexpr qint64 maxFb2Bytes = 64 * 1024 * 1024;

// Plain or zipped FB2 (a ZIP is recognised by its first four bytes, whatever
// the name; its first member named *.fb2 is the book). Sets author and title; false when unreadable, and then `error`
// (when given) tells a file that cannot be read from content that is no book.
// `reason` (when given) says, for the user, why nothing was read.
bool readFb2Info(
    const QString &path, BookInfo &info, BookReadError *error = nullptr, QString *reason = nullptr);
// The quick way for an ordinary book: QXmlStreamReader reads only up to
// the end of the description, and XmlByteCheck checks that the whole
// document is well formed. False means "not sure" (the parser's results are
// then meaningless): parse the whole document with parseXml instead.
bool readFb2Quickly(const QByteArray &xml, FB2Parser &parser);
// The same from the file's content; `fileName` only names it in diagnostics.
// A malformed document is read again by the recovering parse (readFb2Tolerant);
// `repairs` (when given) tells what it mended, `reason` why nothing was read.
bool readFb2Data(const QByteArray &content, const QString &fileName, BookInfo &info,
    Fb2Repairs *repairs = nullptr, QString *reason = nullptr);
// The same for the XML text of one book (never an archive).
bool readFb2Xml(const QByteArray &xml, const QString &fileName, BookInfo &info, Fb2Repairs *repairs = nullptr,
    QString *reason = nullptr);
// "the book is larger than 64 MB".
QString fb2TooLargeText();
