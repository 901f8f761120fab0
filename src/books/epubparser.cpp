#include "books/epubparser.h"
#include "books/bookinfo.h"
#include "books/cappedbuffer.h"
#include "core/logging.h"
#include "zip/unzip.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString containerName = QStringLiteral("META-INF/container.xml");

// Packages far past this many collections or refinements are not books.
constexpr int kMaxCollections = 256;

bool isMeta(QStringView qName)
{
    return qName == QLatin1String("meta") || qName.endsWith(QLatin1String(":meta"));
}

// calibre writes its index as a float ("2.0"); readers show "2".
QString plainNumber(const QString &text)
{
    QString n = text.simplified();
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+\\.[0-9]+$"));
    if (!decimal.match(n).hasMatch())
        return n;
    while (n.endsWith(QLatin1Char('0')))
        n.chop(1);
    if (n.endsWith(QLatin1Char('.')))
        n.chop(1);
    return n;
}

} // namespace

void EPUBParser::startDocument()
{
    m_creator.clear();
    m_title.clear();
    m_rootfile.clear();
    m_calibreSeries.clear();
    m_calibreIndex.clear();
    m_collections.clear();
    m_refinements.clear();
    m_inMeta = false;
}

bool EPUBParser::startElement(QStringView qName, const QXmlStreamReader &reader)
{
    if (qName == QLatin1String("rootfile"))
        m_rootfile = reader.attributes().value(QLatin1String("full-path")).toString();
    m_inMeta = isMeta(qName);
    if (m_inMeta) {
        const QXmlStreamAttributes attributes = reader.attributes();
        const QStringView name = attributes.value(QLatin1String("name"));
        const QString content = attributes.value(QLatin1String("content")).toString().left(maxFieldLength);
        if (name == QLatin1String("calibre:series"))
            m_calibreSeries = content.simplified();
        else if (name == QLatin1String("calibre:series_index"))
            m_calibreIndex = plainNumber(content);
        m_metaProperty = attributes.value(QLatin1String("property")).toString().trimmed();
        m_metaRefines = attributes.value(QLatin1String("refines")).toString().trimmed();
        m_metaId = attributes.value(QLatin1String("id")).toString().trimmed();
    }
    m_text.clear();
    return true;
}

void EPUBParser::endMeta()
{
    m_inMeta = false;
    if (m_metaProperty.isEmpty())
        return;
    if (m_metaRefines.isEmpty()) {
        if (m_metaProperty == QLatin1String("belongs-to-collection") && m_collections.size() < kMaxCollections)
            m_collections.append({m_metaId, m_text.simplified()});
        return;
    }
    if ((m_metaProperty == QLatin1String("collection-type") || m_metaProperty == QLatin1String("group-position"))
        && m_refinements.size() < 2 * kMaxCollections)
        m_refinements.append({m_metaRefines, m_metaProperty, m_text.simplified()});
}

QString EPUBParser::refinement(const Collection &c, QLatin1String property) const
{
    if (c.id.isEmpty())
        return QString();
    for (const Refinement &r : m_refinements) {
        if (r.property == property && r.target.size() == c.id.size() + 1 && r.target.startsWith(QLatin1Char('#'))
            && r.target.endsWith(c.id))
            return r.value;
    }
    return QString();
}

const EPUBParser::Collection *EPUBParser::chosenCollection() const
{
    const Collection *chosen = nullptr;
    bool chosenIsSeries = false;
    for (const Collection &c : m_collections) {
        if (c.name.isEmpty())
            continue;
        const bool isSeries = refinement(c, QLatin1String("collection-type")) == QLatin1String("series");
        if (!chosen || (isSeries && !chosenIsSeries)) {
            chosen = &c;
            chosenIsSeries = isSeries;
        }
    }
    return chosen;
}

QString EPUBParser::series() const
{
    if (!m_calibreSeries.isEmpty())
        return m_calibreSeries;
    const Collection *c = chosenCollection();
    return c ? c->name : QString();
}

QString EPUBParser::seriesNumber() const
{
    if (!m_calibreSeries.isEmpty())
        return m_calibreIndex;
    const Collection *c = chosenCollection();
    return c ? plainNumber(refinement(*c, QLatin1String("group-position"))) : QString();
}

void EPUBParser::characters(QStringView text)
{
    appendCapped(m_text, text);
}

bool EPUBParser::endElement(QStringView qName)
{
    if (m_inMeta && isMeta(qName))
        endMeta();
    else if (qName.endsWith(QLatin1String(":creator")))
        m_creator = m_text;
    else if (qName.endsWith(QLatin1String(":title")))
        m_title = m_text;
    return true;
}

bool readEpubArchive(UnZip &archive, BookInfo &info)
{
    QByteArray container;
    if (!extractCapped(archive, containerName, maxContainerBytes, container))
        return false;
    EPUBParser parser;
    EPUBErrorHandler errors(containerName);
    if (!parseXml(container, parser, errors))
        return false;
    const QString packagePath = parser.rootfilePath();
    if (packagePath.isEmpty())
        return false;
    QByteArray package;
    if (!extractCapped(archive, packagePath, maxPackageBytes, package))
        return false;
    errors.setFileName(packagePath);
    if (!parseXml(package, parser, errors))
        return false;
    info.author = parser.creator();
    info.title = parser.title();
    info.series = parser.series();
    info.seriesNumber = parser.seriesNumber();
    return true;
}

bool readEpubInfo(const QString &path, BookInfo &info)
{
    UnZip archive;
    if (archive.open(path) != UnZipResult::Ok)
        return false;
    return readEpubArchive(archive, info);
}
