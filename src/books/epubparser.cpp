/*
 * Reads author, title and series from an EPUB with one parser used for two documents: the
 * container gives the path of the package, and the package gives the metadata. While parsing, the
 * handlers only gather titles, creators, collections and the refinements that point at them by id.
 * The getters match these up afterwards, so they are meaningful only once the package has been
 * parsed whole. Prefixes are resolved by a stack of declarations kept in step with the element
 * depth.
 */
#include "books/epubparser.h"
#include "books/bookinfo.h"
#include "books/cappedbuffer.h"
#include "books/fb2author.h"
#include "books/getbookinfo.h"
#include "core/logging.h"
#include "zip/unzip.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString containerName = QStringLiteral("META-INF/container.xml");

// Packages far past this many collections, titles, creators or refinements
// are not books.
constexpr int kMaxCollections = 256;
constexpr int kMaxNamed = 256;
constexpr int kMaxRefinements = 1024;

const QLatin1String dcNamespace("http://purl.org/dc/elements/1.1/");
const QLatin1String opfNamespace("http://www.idpf.org/2007/opf");

QStringView prefixOf(QStringView qName)
{
    const qsizetype colon = qName.indexOf(QLatin1Char(':'));
    return colon < 0 ? QStringView() : qName.left(colon);
}

// Without a colon indexOf() gives -1, so mid(0) returns the whole name.
QStringView localNameOf(QStringView qName)
{
    return qName.mid(qName.indexOf(QLatin1Char(':')) + 1);
}

bool isMeta(QStringView qName)
{
    return qName == QLatin1String("meta") || qName.endsWith(QLatin1String(":meta"));
}

// calibre writes its index as a float ("2.0"); readers show "2".
QString plainNumber(const QString &text)
{
    QString n = text.simplified();
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+\\.[0-9]+$"));
    // Whole numbers must leave here untouched, or "10" would lose its zero below.
    if (!decimal.match(n).hasMatch())
        return n;
    // The dot stops this loop: "10.0" becomes "10." and then "10", while "2.50" ends as "2.5".
    while (n.endsWith(QLatin1Char('0')))
        n.chop(1);
    if (n.endsWith(QLatin1Char('.')))
        n.chop(1);
    return n;
}

} // namespace

// A parse that broke off leaves elements open, so the depth and the namespace stack have to be
// reset together before the next document.
void EPUBParser::startDocument()
{
    m_titles.clear();
    m_creators.clear();
    m_namespaces.clear();
    m_depth = 0;
    m_rootfile.clear();
    m_calibreSeries.clear();
    m_calibreIndex.clear();
    m_collections.clear();
    m_refinements.clear();
    m_inMeta = false;
}

QString EPUBParser::namespaceOf(QStringView prefix) const
{
    // Searched from the newest declaration back, so an inner one hides an outer one of the same
    // prefix. An empty prefix finds the default namespace; an undeclared one gives an empty
    // string.
    for (auto it = m_namespaces.crbegin(); it != m_namespaces.crend(); ++it) {
        if (it->prefix == prefix)
            return it->uri;
    }
    return QString();
}

bool EPUBParser::isDublinCore(QStringView qName, QLatin1String localName) const
{
    return localNameOf(qName) == localName && namespaceOf(prefixOf(qName)) == dcNamespace;
}

QString EPUBParser::roleAttribute(const QXmlStreamReader &reader) const
{
    for (const QXmlStreamAttribute &a : reader.attributes()) {
        const QStringView qName = a.qualifiedName();
        const QStringView prefix = prefixOf(qName);
        // The default namespace does not apply to attributes, so a bare role is not the package's
        // role attribute.
        if (prefix.isEmpty() || localNameOf(qName) != QLatin1String("role"))
            continue;
        // Many books write opf:role without declaring the prefix.
        const QString uri = namespaceOf(prefix);
        if (uri == opfNamespace || (uri.isEmpty() && prefix == QLatin1String("opf")))
            return a.value().toString().trimmed();
    }
    return QString();
}

bool EPUBParser::startElement(QStringView qName, const QXmlStreamReader &reader)
{
    // The parse runs without namespace processing: the package's prefixes
    // are resolved here, so that dc:title, dc11:title and a title in a
    // default Dublin Core namespace are one element.
    ++m_depth;
    // Declarations go on the stack before any name is resolved, because an element may declare the
    // very prefix it uses, as in <dc:title xmlns:dc="...">.
    for (const QXmlStreamAttribute &a : reader.attributes()) {
        const QStringView name = a.qualifiedName();
        if (name == QLatin1String("xmlns"))
            m_namespaces.append({QString(), a.value().toString(), m_depth});
        else if (name.startsWith(QLatin1String("xmlns:")))
            m_namespaces.append({name.mid(6).toString(), a.value().toString(), m_depth});
    }
    // The id and role are at hand only on the start tag; m_open holds them until the end tag
    // brings the text.
    if (isDublinCore(qName, QLatin1String("title")) || isDublinCore(qName, QLatin1String("creator"))) {
        m_open.id = reader.attributes().value(QLatin1String("id")).toString().trimmed();
        m_open.role = roleAttribute(reader);
    }
    if (qName == QLatin1String("rootfile"))
        m_rootfile = reader.attributes().value(QLatin1String("full-path")).toString();
    m_inMeta = isMeta(qName);
    if (m_inMeta) {
        const QXmlStreamAttributes attributes = reader.attributes();
        const QStringView name = attributes.value(QLatin1String("name"));
        // Attribute values do not pass through appendCapped(), so their length is limited here.
        const QString content = attributes.value(QLatin1String("content")).toString().left(maxFieldLength);
        if (name == QLatin1String("calibre:series"))
            m_calibreSeries = content.simplified();
        else if (name == QLatin1String("calibre:series_index"))
            m_calibreIndex = plainNumber(content);
        m_metaProperty = attributes.value(QLatin1String("property")).toString().trimmed();
        m_metaRefines = attributes.value(QLatin1String("refines")).toString().trimmed();
        m_metaId = attributes.value(QLatin1String("id")).toString().trimmed();
    }
    // Text is collected afresh from each start tag, which keeps the indentation between elements
    // out of the next value.
    m_text.clear();
    return true;
}

void EPUBParser::endMeta()
{
    m_inMeta = false;
    // The name/content form of meta has no property and was dealt with at its start tag.
    if (m_metaProperty.isEmpty())
        return;
    // A meta without refines stands for itself: property "belongs-to-collection" with id "c1" and
    // text "Dune" adds a collection. One with refines="#c1" and property "group-position" is
    // stored as a refinement, unmatched for now, so it may come before or after its target.
    if (m_metaRefines.isEmpty()) {
        if (m_metaProperty == QLatin1String("belongs-to-collection") && m_collections.size() < kMaxCollections)
            m_collections.append({m_metaId, m_text.simplified()});
        return;
    }
    // Only the properties the getters ask for are stored, so others do not use up the limit.
    if ((m_metaProperty == QLatin1String("collection-type") || m_metaProperty == QLatin1String("group-position")
            || m_metaProperty == QLatin1String("title-type") || m_metaProperty == QLatin1String("role"))
        && m_refinements.size() < kMaxRefinements)
        m_refinements.append({m_metaRefines, m_metaProperty, m_text.simplified()});
}

QString EPUBParser::refinement(const QString &id, QLatin1String property) const
{
    if (id.isEmpty())
        return QString();
    for (const Refinement &r : m_refinements) {
        // Compares the target with "#" + id without building that string: "#c1" has 3 characters,
        // "c1" has 2, and the first and the remaining ones agree. The first match in document
        // order is returned.
        if (r.property == property && r.target.size() == id.size() + 1 && r.target.startsWith(QLatin1Char('#'))
            && r.target.endsWith(id))
            return r.value;
    }
    return QString();
}

// Unlike refinement(), this looks past entries with another value, so a creator refined as both
// "edt" and "aut" still counts as an author.
bool EPUBParser::refinedAs(const QString &id, QLatin1String property, QLatin1String value) const
{
    if (id.isEmpty())
        return false;
    for (const Refinement &r : m_refinements) {
        if (r.property == property && r.target.size() == id.size() + 1 && r.target.startsWith(QLatin1Char('#'))
            && r.target.endsWith(id) && r.value.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString EPUBParser::title() const
{
    // A title marked "main" wins wherever it stands; otherwise the first one does.
    for (const Named &t : m_titles) {
        if (refinedAs(t.id, QLatin1String("title-type"), QLatin1String("main")))
            return t.text;
    }
    return m_titles.isEmpty() ? QString() : m_titles.first().text;
}

QString EPUBParser::creator() const
{
    const QLatin1String author("aut");
    QStringList authors;
    for (const Named &c : m_creators) {
        // An illustrator, editor or translator is named as a creator too.
        const bool hasRole = !c.role.isEmpty() || !refinement(c.id, QLatin1String("role")).isEmpty();
        // A creator with no role at all counts as an author; one whose roles are all others, such
        // as "ill", is left out.
        if (!hasRole || c.role.compare(author, Qt::CaseInsensitive) == 0
            || refinedAs(c.id, QLatin1String("role"), author))
            authors.append(c.text);
    }
    return joinFb2Authors(authors);
}

const EPUBParser::Collection *EPUBParser::chosenCollection() const
{
    const Collection *chosen = nullptr;
    bool chosenIsSeries = false;
    for (const Collection &c : m_collections) {
        if (c.name.isEmpty())
            continue;
        const bool isSeries = refinement(c.id, QLatin1String("collection-type")) == QLatin1String("series");
        // The first named collection is held until one of type "series" turns up, and that one is
        // then kept. Of a set A and the series B and C, B is chosen.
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
    // Tests the same condition as series(), so name and number come from one source: a calibre
    // series without an index gives an empty number, not the position in some other collection.
    if (!m_calibreSeries.isEmpty())
        return m_calibreIndex;
    const Collection *c = chosenCollection();
    return c ? plainNumber(refinement(c->id, QLatin1String("group-position"))) : QString();
}

void EPUBParser::characters(QStringView text)
{
    appendCapped(m_text, text);
}

bool EPUBParser::endElement(QStringView qName)
{
    if (m_inMeta && isMeta(qName)) {
        endMeta();
    } else {
        const bool isTitle = isDublinCore(qName, QLatin1String("title"));
        QList<Named> &list = isTitle ? m_titles : m_creators;
        if ((isTitle || isDublinCore(qName, QLatin1String("creator"))) && list.size() < kMaxNamed) {
            // Blank elements are dropped, so an empty first title cannot hide a real one after it.
            m_open.text = m_text.simplified();
            if (!m_open.text.isEmpty())
                list.append(m_open);
        }
        // Cleared even when nothing was stored, so that an id or role cannot pass to a later
        // element.
        m_open = Named();
    }
    // Has to come after the name checks above, which may need a prefix declared on this very
    // element, and before the depth goes down, since declarations carry the depth of their
    // element.
    while (!m_namespaces.isEmpty() && m_namespaces.constLast().depth == m_depth)
        m_namespaces.removeLast();
    --m_depth;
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
    // Copied out before the parser is used again, since startDocument() clears the path.
    const QString packagePath = parser.rootfilePath();
    if (packagePath.isEmpty())
        return false;
    QByteArray package;
    if (!extractCapped(archive, packagePath, maxPackageBytes, package))
        return false;
    errors.setFileName(packagePath);
    if (!parseXml(package, parser, errors))
        return false;
    // info is written only after both parses succeed, so a failure up to here leaves it as it was.
    info.author = parser.creator();
    info.title = parser.title();
    info.series = parser.series();
    info.seriesNumber = parser.seriesNumber();
    return true;
}

bool readEpubInfo(const QString &path, BookInfo &info)
{
    UnZip archive;
    if (archive.open(path) != UnZipResult::Ok || !readEpubArchive(archive, info))
        return false;
    fillMissingNames(info, path);
    return true;
}
