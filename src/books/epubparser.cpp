#include "books/epubparser.h"
#include "books/bookinfo.h"
#include "books/cappedbuffer.h"
#include "core/logging.h"
#include "zip/unzip.h"

#include <QXmlStreamReader>

namespace {

const QString containerName = QStringLiteral("META-INF/container.xml");

} // namespace

void EPUBParser::startDocument()
{
    m_creator.clear();
    m_title.clear();
    m_rootfile.clear();
}

bool EPUBParser::startElement(QStringView qName, const QXmlStreamReader &reader)
{
    if (qName == QLatin1String("rootfile"))
        m_rootfile = reader.attributes().value(QLatin1String("full-path")).toString();
    m_text.clear();
    return true;
}

void EPUBParser::characters(QStringView text)
{
    appendCapped(m_text, text);
}

bool EPUBParser::endElement(QStringView qName)
{
    if (qName.endsWith(QLatin1String(":creator")))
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
    return true;
}

bool readEpubInfo(const QString &path, BookInfo &info)
{
    UnZip archive;
    if (archive.open(path) != UnZipResult::Ok)
        return false;
    return readEpubArchive(archive, info);
}
