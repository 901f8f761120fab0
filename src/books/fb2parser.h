#pragma once
// Author and title of an FB2 book, from the title-info of its description.

#include "books/xmlhandler.h"

#include <QStringList>

struct BookInfo;

class FB2Parser : public XmlContentHandler
{
public:
    void startDocument() override;
    bool startElement(QStringView qName, const QXmlStreamReader &reader) override;
    bool endElement(QStringView qName) override;
    void characters(QStringView text) override;

    QString author() const { return m_author; }
    QString title() const { return m_title; }

private:
    bool stackIs(std::initializer_list<const char *> path) const;

    QStringList m_stack; // open elements, outermost first
    QString m_text; // character data since the last start of element
    QString m_author;
    QString m_title;
    // Text is only ever used inside title-info; skipping the body's text
    // keeps reading a large book cheap.
    int m_titleInfoDepth = 0;
};

class FB2ErrorHandler : public XmlErrorHandler
{
public:
    using XmlErrorHandler::XmlErrorHandler;
};

// Largest FB2 file, and largest first member of a zipped FB2, that is read.
constexpr qint64 maxFb2Bytes = 64 * 1024 * 1024;

// Plain or zipped FB2 (a ZIP is recognised by its first four bytes, whatever
// the name). Sets author and title; false when unreadable.
bool readFb2Info(const QString &path, BookInfo &info);
// The same from the file's content; `fileName` only names it in diagnostics.
bool readFb2Data(const QByteArray &content, const QString &fileName, BookInfo &info);
