#pragma once
// Author and title of an LRF book, from the XML block in its header.

#include "books/xmlhandler.h"

class QIODevice;
struct BookInfo;

class LRFParser : public XmlContentHandler
{
public:
    void startDocument() override;
    bool startElement(QStringView qName, const QXmlStreamReader &reader) override;
    bool endElement(QStringView qName) override;
    void characters(QStringView text) override;

    QString author() const { return m_author; }
    QString title() const { return m_title; }

private:
    QString m_text; // character data since the last start of element
    QString m_author;
    QString m_title;
};

class LRFErrorHandler : public XmlErrorHandler
{
public:
    using XmlErrorHandler::XmlErrorHandler;
};

bool readLrfInfo(const QString &path, BookInfo &info);
// The same from an open device positioned at the start of the file.
bool readLrfDevice(QIODevice &device, const QString &fileName, BookInfo &info);
