#pragma once
// Author and title of an EPUB book: the container names the package
// document, whose Dublin Core creator and title are taken.

#include "books/xmlhandler.h"

class UnZip;
struct BookInfo;

class EPUBParser : public XmlContentHandler
{
public:
    void startDocument() override;
    bool startElement(QStringView qName, const QXmlStreamReader &reader) override;
    bool endElement(QStringView qName) override;
    void characters(QStringView text) override;

    QString creator() const { return m_creator; }
    QString title() const { return m_title; }
    QString rootfilePath() const { return m_rootfile; }

private:
    QString m_text; // character data since the last start of element
    QString m_creator;
    QString m_title;
    QString m_rootfile;
};

class EPUBErrorHandler : public XmlErrorHandler
{
public:
    using XmlErrorHandler::XmlErrorHandler;
};

// Caps on what one member may inflate to: the container is a few lines, and
// even a large book's package document stays far below its cap.
constexpr qint64 maxContainerBytes = 64 * 1024;
constexpr qint64 maxPackageBytes = 4 * 1024 * 1024;

bool readEpubInfo(const QString &path, BookInfo &info);
// The same from an archive already opened.
bool readEpubArchive(UnZip &archive, BookInfo &info);
