#pragma once
// Author, title and series of an EPUB book: the container names the package
// document, whose Dublin Core creators and title are taken, and its series
// as calibre writes it or as an EPUB 3 collection.

#include "books/xmlhandler.h"

#include <QList>

class UnZip;
struct BookInfo;

class EPUBParser : public XmlContentHandler
{
public:
    void startDocument() override;
    bool startElement(QStringView qName, const QXmlStreamReader &reader) override;
    bool endElement(QStringView qName) override;
    void characters(QStringView text) override;

    // Every creator whose role is author or unstated (opf:role, or an EPUB 3
    // "role" refinement), in order, joined as FB2 authors are.
    QString creator() const;
    // The title refined as title-type "main" where one is, else the first.
    QString title() const;
    QString rootfilePath() const { return m_rootfile; }
    // calibre:series with calibre:series_index where the package has them,
    // else the first EPUB 3 belongs-to-collection (one typed "series" before
    // others) with its group-position. A whole number comes without ".0".
    QString series() const;
    QString seriesNumber() const;

private:
    struct Collection
    {
        QString id;
        QString name;
    };
    // A <meta refines="#id" property="..."> of a collection.
    struct Refinement
    {
        QString target; // "#id"
        QString property; // collection-type, group-position, title-type or role
        QString value;
    };
    // A dc:title or dc:creator.
    struct Named
    {
        QString id;
        QString text;
        QString role; // a creator's opf:role attribute
    };
    // A namespace declaration in scope, made on the element at `depth`.
    struct Namespace
    {
        QString prefix; // empty for the default namespace
        QString uri;
        int depth = 0;
    };
    const Collection *chosenCollection() const;
    QString refinement(const QString &id, QLatin1String property) const;
    bool refinedAs(const QString &id, QLatin1String property, QLatin1String value) const;
    void endMeta();
    QString namespaceOf(QStringView prefix) const;
    bool isDublinCore(QStringView qName, QLatin1String localName) const;
    QString roleAttribute(const QXmlStreamReader &reader) const;

    QString m_text; // character data since the last start of element
    QList<Named> m_titles; // in document order
    QList<Named> m_creators;
    Named m_open; // attributes of the dc:title or dc:creator being read
    QList<Namespace> m_namespaces; // innermost last
    int m_depth = 0;
    QString m_rootfile;
    QString m_calibreSeries;
    QString m_calibreIndex;
    QList<Collection> m_collections; // in document order
    QList<Refinement> m_refinements; // may come before the collection they refine
    // Attributes of the open <meta>, whose text is known at its end.
    QString m_metaProperty, m_metaRefines, m_metaId;
    bool m_inMeta = false;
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
