/*
 * Loads a reader's database into an XML document in memory and gives out its records, ids and
 * paths. XML files and books.db meet in loadDecoded: XML bytes are decoded first, while database
 * rows are turned into XML text. Each load goes through reset, which drops the earlier state and
 * fixes the kind of file, on which the element names depend. scanDocument then collects books and
 * ids in one walk, and m_loaded is set once all checks have passed. After that, newId and the
 * release methods must be told of changes, or the id bookkeeping no longer fits the document.
 */
#include "readerdb/media.h"
#include "readerdb/booksdbview.h"
#include "readerdb/xmldecode.h"
#include "readerdb/xmlwellformed.h"

#include "core/booktype.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/xmlencoding.h"
#include "core/xmllimits.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>

#include <limits>

namespace {

// `path` with `prefix` and the separator after it removed; null when `path`
// is not `prefix` itself or below it. A mount path "/media/R" is no prefix of
// "/media/R2/x".
QString stripRoot(const QString &path, const QString &prefix)
{
    if (!path.startsWith(prefix))
        return QString();
    // Empty but not null: callers use isNull to tell a path outside the prefix from the prefix
    // itself.
    if (path.size() == prefix.size())
        return QStringLiteral("");
    if (!prefix.isEmpty() && path.at(prefix.size()) != QLatin1Char('/') && !prefix.endsWith(QLatin1Char('/')))
        return QString();
    // The separator is still in front of the result unless the prefix ends in one:
    // "/media/R/books/a" without "/media/R" is "/books/a". Callers remove it.
    return path.mid(prefix.size());
}

} // namespace

// The cache and the record list are kept as references, so both must outlive this object. Each
// successful load refills them.
Media::Media(BookInfoCache &cache, QList<BookInfo> &recordList, QObject *parent)
    : QObject(parent)
    , m_cache(cache)
    , m_recordList(recordList)
{
    // Gives the list one empty entry per stage, so that a stage number is a valid index from the
    // start.
    for (int i = 0; i < StageCount; ++i)
        m_stageDumps.append(QString());
}

Media::~Media() = default;

// The names as the reader writes them, from which setRecordPrefix derives the names in use. On a
// card the root and the container share the name "cache".
QString Media::elementName(ElementKind kind, bool sdCard)
{
    switch (kind) {
    case RootElement:
        return sdCard ? QStringLiteral("cache") : QStringLiteral("xdbLite");
    case BookElement:
        return sdCard ? QStringLiteral("text") : QStringLiteral("cache:text");
    case CollectionElement:
        return sdCard ? QStringLiteral("playlist") : QStringLiteral("cache:playlist");
    case EntryElement:
        return sdCard ? QStringLiteral("item") : QStringLiteral("cache:item");
    case PictureElement:
        return sdCard ? QStringLiteral("image") : QStringLiteral("cache:image");
    case SoundElement:
        return sdCard ? QStringLiteral("audio") : QStringLiteral("cache:audio");
    case ContainerElement:
        return sdCard ? QStringLiteral("cache") : QStringLiteral("records");
    }
    return QString();
}

// Rebuilds the whole name table, and has to run after m_sdCard is set. The loop relies on
// RootElement being the first and ContainerElement the last value of the enumeration.
void Media::setRecordPrefix(const QString &prefix)
{
    m_recordPrefix = prefix;
    for (int k = RootElement; k <= ContainerElement; ++k) {
        const auto kind = ElementKind(k);
        const QString usual = elementName(kind, m_sdCard);
        // Cuts off the usual prefix: "cache:text" gives "text". Without a colon indexOf returns
        // -1, so the cut starts at 0 and the name stays whole. With the prefix "xs1" the result
        // below is "xs1:text".
        const QString local = usual.mid(usual.indexOf(QLatin1Char(':')) + 1);
        // media.xml's root and "records" are not in the reader's namespace;
        // everything in cache.xml is.
        const bool prefixed = m_sdCard || (kind != RootElement && kind != ContainerElement);
        m_names[k] = prefixed && !prefix.isEmpty() ? prefix + QLatin1Char(':') + local : local;
    }
}

// The new element is not yet part of the tree; the caller appends it. Where the container doesn't
// bind the file's prefix, the record declares it itself, so that its name still belongs to the
// reader's namespace.
XmlElement Media::createRecord(ElementKind kind)
{
    XmlElement e = m_doc.createElement(elementName(kind));
    if (m_declarePrefix)
        e.setAttribute(QStringLiteral("xmlns:") + m_recordPrefix, recordNamespace());
    return e;
}

// Walks the tree depth first in document order, with a loop instead of recursion so that deep
// nesting doesn't use up the stack. Returns a null element when nothing fits.
XmlElement Media::firstRecordNamed(const QString &prefix, const QStringList &localNames) const
{
    XmlNode n = m_doc.firstChild();
    while (!n.isNull()) {
        if (n.isElement()) {
            const QString name = n.nodeName();
            const qsizetype colon = name.indexOf(QLatin1Char(':'));
            // For a name without a colon the position is -1: the prefix is then empty and the
            // local name is the whole name.
            if (QStringView(name).left(std::max<qsizetype>(colon, 0)) == prefix
                && localNames.contains(QStringView(name).mid(colon + 1)))
                return n.toElement();
        }
        if (n.hasChildNodes()) {
            n = n.firstChild();
            continue;
        }
        // Climbs until a node has a next sibling. Past the document itself there is no parent, the
        // node becomes null and the walk ends.
        while (!n.isNull() && n.nextSibling().isNull())
            n = n.parentNode();
        if (!n.isNull())
            n = n.nextSibling();
    }
    return XmlElement();
}

namespace {

// The namespace `prefix` stands for at `e` (the default one for an empty
// prefix); null when nothing binds it.
QString namespaceAt(XmlNode e, const QString &prefix)
{
    const QString declaration = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
    // Goes from the element outwards, so the nearest declaration wins, as XML namespaces demand.
    // The loop stops at the document node, which is not an element.
    for (; e.isElement(); e = e.parentNode()) {
        const XmlElement element = e.toElement();
        if (element.hasAttribute(declaration))
            return element.attribute(declaration);
    }
    return QString();
}

} // namespace

// The PRS-650 writes "cache:text" into media.xml and plain "text" into
// cache.xml, sometimes without declaring the prefix: those stay exactly as
// they were read. Other programs bound the same namespace to another prefix
// ("xs1:text"); the records are the elements of the reader's namespace,
// whatever the prefix, and new ones are written with the file's.
bool Media::chooseRecordPrefix(QString &error)
{
    const QString usual = m_sdCard ? QString() : QStringLiteral("cache");
    QStringList localNames {QStringLiteral("text"), QStringLiteral("playlist"), QStringLiteral("item"),
        QStringLiteral("image"), QStringLiteral("audio")};
    if (m_sdCard)
        localNames.append(QStringLiteral("cache"));
    QStringList candidates;
    // Works on the document's list of names first, so the tree is walked only for prefixes that
    // occur with a record's name.
    for (const QString &name : m_doc.names()) {
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        const QString prefix = colon < 0 ? QString() : name.left(colon);
        if (!localNames.contains(QStringView(name).mid(colon + 1)))
            continue;
        if (prefix == usual) {
            // Names are kept for attributes too: an element must carry it.
            if (!usual.isEmpty() || !firstRecordNamed(usual, localNames).isNull())
                return true;
            // The plain name occurs on attributes alone, so it says nothing about the records and
            // the other names decide.
            continue;
        }
        if (!candidates.contains(prefix))
            candidates.append(prefix);
    }
    // The first prefixed record in a foreign namespace is remembered but not reported yet, as a
    // later candidate may still turn out to be bound to the reader's namespace.
    XmlElement unknown;
    QString unknownUri;
    QString unknownPrefix;
    for (const QString &prefix : std::as_const(candidates)) {
        const XmlElement first = firstRecordNamed(prefix, localNames);
        if (first.isNull())
            continue; // only an attribute of that name
        const QString uri = namespaceAt(first, prefix);
        // Compares what the prefix is bound to, not the prefix itself. One match settles it for
        // the whole file, and m_names is switched to that prefix.
        if (uri == recordNamespace()) {
            setRecordPrefix(prefix);
            return true;
        }
        // Unprefixed elements in another namespace are not records, as ever.
        if (!prefix.isEmpty() && unknown.isNull()) {
            unknown = first;
            unknownUri = uri;
            unknownPrefix = prefix;
        }
    }
    if (!unknown.isNull()) {
        // A null URI means that no declaration was found, which gets a message of its own.
        const QString reason = unknownUri.isNull()
            ? tr("the records use the prefix \"%1\", which is bound to no namespace").arg(unknownPrefix)
            : tr("the records use the namespace \"%1\" (prefix \"%2\"), not the reader's \"%3\"")
                  .arg(unknownUri, unknownPrefix, recordNamespace());
        return failAt(unknown, reason,
            tr("File: %1<br>Line: %2 - %3").arg(m_fileName).arg(unknown.lineNumber()).arg(reason.toHtmlEscaped()),
            error);
    }
    // No record yet: new ones take the prefix the root binds to the reader's
    // namespace, unless it binds the usual one.
    const XmlElement root = m_doc.documentElement();
    QString bound;
    for (const auto &[name, value] : root.attributes()) {
        if (value != recordNamespace() || !name.startsWith(QLatin1String("xmlns")))
            continue;
        // Six characters are the length of "xmlns:", so "xmlns:xs1" gives "xs1" and a plain
        // "xmlns" gives an empty prefix.
        const QString prefix = name.mid(6);
        if (prefix == usual || (name == QLatin1String("xmlns") && usual.isEmpty()))
            return true;
        // Keeps the first fitting prefix but goes on looking, because a later attribute may bind
        // the usual one, which takes precedence.
        if (bound.isNull() && name.startsWith(QLatin1String("xmlns:")))
            bound = prefix;
    }
    if (!bound.isNull() && !m_sdCard)
        setRecordPrefix(bound);
    return true;
}

// m_booksDb is asked first because books.db is loaded with m_sdCard false, which would otherwise
// read as media.xml.
QString Media::fileKindName() const
{
    if (m_booksDb)
        return QStringLiteral("books.db");
    return m_sdCard ? QStringLiteral("cache.xml") : QStringLiteral("media.xml");
}

XmlElement Media::root() const
{
    const QList<XmlElement> roots = m_doc.elementsByTagName(elementName(RootElement));
    return roots.isEmpty() ? XmlElement() : roots.first();
}

QList<XmlElement> Media::elements(ElementKind kind) const
{
    return m_doc.elementsByTagName(elementName(kind));
}

bool Media::loadMediaXml(
    const QString &deviceRoot, const QString &startDir, const QString &fileName, QString &error)
{
    return load(false, deviceRoot, startDir, fileName, error);
}

bool Media::loadCacheXml(
    const QString &deviceRoot, const QString &startDir, const QString &fileName, QString &error)
{
    return load(true, deviceRoot, startDir, fileName, error);
}

bool Media::reload(QString &error)
{
    // Copies are taken because the load receives its arguments by reference and overwrites these
    // members on the way. m_booksRoot is already relative; loadDecoded accepts it in that form.
    const QString root = m_deviceRoot, books = m_booksRoot, file = m_fileName;
    // The card flag is read while the arguments are evaluated, before the reset inside the load
    // drops the view.
    if (m_booksDb)
        return loadBooksDb(root, books, file, m_booksDb->isCard(), error);
    return load(m_sdCard, root, books, file, error);
}

bool Media::loadBooksDb(
    const QString &deviceRoot, const QString &startDir, const QString &fileName, bool card, QString &error)
{
    QString root = deviceRoot;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    QElapsedTimer timer;
    timer.start();
    // Kept in a local variable because loadText clears m_fileDigest; it is stored at the end,
    // after that call.
    QByteArray digest;
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            // An early failure doesn't reach loadText, so the reset is done here. Otherwise the
            // previous database would still count as loaded.
            reset(false, fileName);
            error = tr("Can't open file %1: %2").arg(fileName, file.errorString());
            return false;
        }
        // Every row becomes part of the document in memory: the same bound as
        // a media.xml of that size.
        if (file.size() > MaxFileSize) {
            reset(false, fileName);
            error = tr("Can't open file %1: %2").arg(fileName, tr("the file is too large"));
            return false;
        }
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Hashes the file in pieces from the device instead of reading it whole into memory.
        hash.addData(&file);
        digest = hash.result();
    }
    BooksDbContent content;
    if (!BooksDb::read(fileName, root, content, error)) {
        reset(false, fileName);
        // The loader's own messages contain HTML line breaks, so this plain text is escaped to fit
        // in with them.
        error = error.toHtmlEscaped();
        return false;
    }
    const qint64 readMs = timer.restart();
    auto view = std::make_shared<const BooksDbView>(std::move(content), card);
    const QString text = view->toXml();
    const qint64 viewMs = timer.restart();
    qCDebug(lcReaderDb) << "books.db rows read" << readMs << "ms, made the update's document" << viewMs << "ms";
    // Passes false for the card in any case, because the generated document has the shape of a
    // media.xml. The real flag stays in the view.
    if (!loadText(false, deviceRoot, startDir, fileName, text, error))
        return false;
    // Must come after loadText, whose reset clears m_booksDb. Set earlier, the view would be lost.
    m_booksDb = std::move(view);
    m_fileDigest = digest;
    return true;
}

// For books.db m_sdCard says nothing about the storage, so the view answers.
bool Media::isCardStorage() const
{
    return m_booksDb ? m_booksDb->isCard() : m_sdCard;
}

// A books.db uses one setting for both storages, whereas the XML files have one each.
QString Media::booksRootSetting() const
{
    const Settings &s = settings();
    if (m_booksDb)
        return s.root_prst;
    return m_sdCard ? s.root_sd : s.root_prs;
}

bool Media::readsBookType(quint32 type) const
{
    // The PRS-T readers open EPUB, PDF and plain text; the PRS-650 family
    // every type the program knows.
    if (m_booksDb)
        return type == Epub || type == Pdf || type == Txt;
    return true;
}

// An XML database takes the plan as it is. For books.db the view translates it, with the help of
// this document.
UpdatePlan Media::storePlan(const UpdatePlan &plan) const
{
    return m_booksDb ? m_booksDb->translate(plan, *this) : plan;
}

// Leaves the cache and the record list alone; loadDecoded empties those later, once the document's
// structure has been checked. The roots, the free ids and the next id also keep their old values
// until a load sets them, so they mean something only while m_loaded is true.
void Media::reset(bool sdCard, const QString &fileName)
{
    m_loaded = false;
    // Later lookups and messages use the new file and kind even when the load fails.
    m_sdCard = sdCard;
    m_booksDb.reset();
    m_fileName = fileName;
    m_doc.clear();
    m_container = XmlElement();
    m_firstBook = XmlElement();
    m_usedIds.clear();
    m_usedIdSet.clear();
    m_releasedUsedIds.clear();
    m_liveIds.clear();
    m_loadError = LoadError();
    m_pathKeyed = PathKeyedChanges();
    m_declarePrefix = false;
    // Comes after m_sdCard is set, since the name table is built from it.
    setRecordPrefix(sdCard ? QString() : QStringLiteral("cache"));
}

// Stores position and bare reason for callers that want them apart, and the full message in the
// out parameter. Returning false lets a caller write it as its own return statement.
bool Media::fail(int line, int column, const QString &reason, const QString &message, QString &error)
{
    m_loadError = LoadError {line, column, reason};
    error = message;
    return false;
}

bool Media::failAt(const XmlNode &where, const QString &reason, const QString &message, QString &error)
{
    // A null node has no position, so line and column become 0.
    return fail(where.isNull() ? 0 : where.lineNumber(), where.isNull() ? 0 : where.columnNumber(), reason,
        message, error);
}

bool Media::load(
    bool sdCard, const QString &deviceRoot, const QString &startDir, const QString &fileName, QString &error)
{
    reset(sdCard, fileName);
    m_fileDigest.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("Can't open file %1: %2").arg(fileName, file.errorString());
        return false;
    }
    // Tested before reading, so an oversized file is not pulled into memory.
    if (file.size() > MaxFileSize) {
        error = tr("Can't open file %1: %2").arg(fileName, tr("the file is too large"));
        return false;
    }
    QByteArray data = file.readAll();
    // readAll returns what it got even when reading broke off, so the error state has to be asked
    // for. Without this a truncated file would go on to the parser.
    if (file.error() != QFileDevice::NoError) {
        error = tr("Can't open file %1: %2").arg(fileName, file.errorString());
        return false;
    }
    file.close();
    // Taken from the raw bytes, before decoding, because fileUnchanged compares it with the bytes
    // on disk.
    m_fileDigest = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    return loadDecodedBytes(deviceRoot, startDir, std::move(data), error);
}

bool Media::loadBytes(bool sdCard, const QString &deviceRoot, const QString &startDir, const QString &fileName,
    const QByteArray &data, QString &error)
{
    reset(sdCard, fileName);
    // The bytes need not be those of the named file, so no digest is kept and fileUnchanged
    // answers false after such a load.
    m_fileDigest.clear();
    return loadDecodedBytes(deviceRoot, startDir, QByteArray(data), error);
}

// Expects reset to have run, as it takes the file name and the kind from the members. The data
// comes by value so that it can be released here before the tree is built.
bool Media::loadDecodedBytes(
    const QString &deviceRoot, const QString &startDir, QByteArray data, QString &error)
{
    const QString &fileName = m_fileName;
    DecodedXml decoded = decodeXml(data);
    data = QByteArray(); // the text and the tree are big enough
    m_encoding = decoded.encoding;
    if (!decoded.ok()) {
        return fail(decoded.line, decoded.column, decoded.problem,
            tr("File: %1<br>Line: %2, Column: %3 -- %4")
                .arg(fileName)
                .arg(decoded.line)
                .arg(decoded.column)
                .arg(decoded.problem),
            error);
    }
    return loadDecoded(deviceRoot, startDir, decoded.text, error);
}

bool Media::loadText(bool sdCard, const QString &deviceRoot, const QString &startDir, const QString &fileName,
    const QString &text, QString &error)
{
    reset(sdCard, fileName);
    m_fileDigest.clear();
    m_encoding = XmlEncoding::declared(text);
    return loadDecoded(deviceRoot, startDir, text, error);
}

// Says true only for proven equality: a missing digest, a file that can't be opened or one that is
// too large counts as changed.
bool Media::fileUnchanged() const
{
    QFile file(m_fileName);
    if (m_fileDigest.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return false;
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1) == m_fileDigest;
}

// Checks in order of dependence: encoding and limits on the text, then parsing, well-formedness,
// the prefix, the structure and finally books and ids. A failure returns at once and leaves
// m_loaded false.
bool Media::loadDecoded(
    const QString &deviceRoot, const QString &startDir, const QString &text, QString &error)
{
    const bool sdCard = m_sdCard;
    const QString &fileName = m_fileName;
    const auto syntaxError = [&](int line, int column, const QString &reason) {
        return fail(line, column, reason,
            tr("File: %1<br>Line: %2, Column: %3 -- %4").arg(fileName).arg(line).arg(column).arg(reason),
            error);
    };
    // A byte-order mark decides how the file reads, but the save writes in
    // the declared encoding: one that nobody knows would be written as
    // something that does not load again.
    {
        const QString declared = XmlEncoding::declared(text);
        if (!QStringDecoder(declared.toLatin1().constData()).isValid())
            return syntaxError(1, 1, tr("unknown encoding \"%1\"").arg(declared));
    }
    // Checked on the decoded text, so that no encoding slips past.
    if (const auto excess = XmlLimits::find(text)) {
        int line = 0, column = 0;
        lineAndColumn(text, excess->offset, line, column);
        return syntaxError(line, column, XmlLimits::describe(*excess));
    }
    QElapsedTimer timer;
    timer.start();
    {
        QString message;
        int line = 0, column = 0;
        // Without namespace processing "cache:text" keeps its prefix as written.
        if (!m_doc.setContent(text, &message, &line, &column))
            return syntaxError(line, column, message);
    }
    const qint64 parseMs = timer.restart();
    // Loaded, it would be written back as it is, for the reader to choke on.
    if (const auto malformed = findMalformation(text)) {
        // The tree has been built by now, so it is emptied again; the same goes for a failure of
        // the prefix choice below.
        m_doc.clear();
        return syntaxError(malformed->line, malformed->column, malformed->message);
    }
    const qint64 checkMs = timer.restart();
    // Must run before the scan, which finds roots, books and collections by the names that this
    // sets.
    if (!chooseRecordPrefix(error)) {
        m_doc.clear();
        return false;
    }
    // Besides its result, the scan fills m_liveIds and, on a card, the used ids. The code below
    // relies on them.
    const Scan scan = scanDocument();
    // Fails for no root as well as for several. With several the message points at the second,
    // with none at the document element.
    if (scan.rootCount != 1) {
        const QString message
            = sdCard ? tr("Should be one \"cache\" tag!") : tr("Should be one \"xdbLite\" tag!");
        return failAt(scan.secondRoot.isNull() ? XmlNode(m_doc.documentElement()) : XmlNode(scan.secondRoot),
            message, message, error);
    }
    const XmlElement &rootElement = scan.root;
    if (rootElement.hasAttribute(QStringLiteral("nextID"))) {
        bool numeric = false;
        m_nextId = rootElement.attribute(QStringLiteral("nextID")).toInt(&numeric);
        if (!numeric || m_nextId < 0) {
            // Damaged: no id that the file uses may come out of it again.
            m_nextId = firstIdAboveUsed();
            qCWarning(lcReaderDb) << fileName << "nextID" << rootElement.attribute(QStringLiteral("nextID"))
                                  << "unusable, taking" << m_nextId;
        }
    } else if (sdCard) {
        // A cache.xml may lack the attribute and then starts at a fixed value. In a media.xml its
        // absence is an error.
        m_nextId = DefaultCacheNextId;
    } else {
        const QString message = tr("Tag \"xdbLite\" should have \"nextID\" attribute.");
        return failAt(rootElement, message, message, error);
    }

    const QList<XmlElement> &books = scan.books;
    // New records go where the existing ones are, so the parent of the first book becomes the
    // container. Without books it is the root on a card, and otherwise the one "records" element;
    // the number of those is checked in that case alone.
    if (!books.isEmpty()) {
        m_firstBook = books.first();
        m_container = m_firstBook.parentNode().toElement();
    } else if (sdCard) {
        m_container = rootElement;
    } else {
        if (scan.recordsCount != 1) {
            const QString message = tr("Should be one \"records\" tag.");
            return failAt(
                scan.secondRecords.isNull() ? rootElement : scan.secondRecords, message, message, error);
        }
        m_container = scan.records;
    }
    // True when the file uses a foreign prefix that is not bound at the container, so that new
    // records must declare it themselves. The prefix "cache" is exempt because the reader itself
    // may leave it undeclared.
    m_declarePrefix = !m_recordPrefix.isEmpty() && m_recordPrefix != QLatin1String("cache")
        && namespaceAt(m_container, m_recordPrefix) != recordNamespace();

    m_cache.clear();
    // Both databases give "Sort by XML" their order: on the card too, a user
    // expects the card's own order, not name order or the internal memory's.
    m_recordList.clear();
    // Without trailing slashes a key has a single one between root and path: "/media/R/" and
    // "books/a" give "/media/R/books/a". The root "/" becomes empty and yields "/books/a".
    const QString keyPrefix = [&] {
        QString r = deviceRoot;
        while (r.endsWith(QLatin1Char('/')))
            r.chop(1);
        return r;
    }();
    m_cache.reserve(books.size());
    m_recordList.reserve(books.size());
    const QString pathAttr = QStringLiteral("path"), authorAttr = QStringLiteral("author"),
                  titleAttr = QStringLiteral("title"), pageAttr = QStringLiteral("page"),
                  unknown = QStringLiteral("Unknown");
    for (const XmlElement &book : books) {
        // A missing attribute ends the load, because the path is the key under which the book is
        // cached.
        if (!book.hasAttribute(pathAttr)) {
            return failAt(book, tr("missing path"),
                tr("File: %1<br>Line: %2 - missing path").arg(fileName).arg(book.lineNumber()), error);
        }
        BookInfo info;
        info.path = book.attribute(pathAttr);
        // A book without author or title gets "Unknown", and a page count that is missing or
        // unreadable becomes 0.
        info.author = book.attribute(authorAttr, unknown);
        info.title = book.attribute(titleAttr, unknown);
        info.pageCount = book.attribute(pageAttr).toInt();
        info.inDatabase = true;
        // The key is the absolute path, while the path inside the record stays relative as the
        // file has it.
        m_cache.insert(keyPrefix + QLatin1Char('/') + info.path, info);
        m_recordList.append(info);
    }

    // Three cases get different messages: "-5" is a number but negative, "3000000000" has digits
    // but exceeds 2147483647, and "abc" is no number at all.
    if (!scan.badId.isNull()) {
        const QString id = scan.badId.attribute(QStringLiteral("id"));
        bool numeric = false;
        // toInt fails both for text and for a number that is too large, so the pattern below has
        // to tell these apart.
        id.toInt(&numeric);
        if (numeric) {
            return failAt(scan.badId, tr("id %1 is negative").arg(id),
                tr("File: %1<br>Line: %2 - id %3 is negative").arg(fileName).arg(scan.badId.lineNumber()).arg(id),
                error);
        }
        // Digits that do not fit the 32-bit ids the reader uses.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (digits.match(id.trimmed()).hasMatch()) {
            return failAt(scan.badId, tr("id %1 is out of range (ids go up to %2)").arg(id.trimmed()).arg(std::numeric_limits<qint32>::max()),
                tr("File: %1<br>Line: %2 - id %3 is out of range (ids go up to %4)")
                    .arg(fileName)
                    .arg(scan.badId.lineNumber())
                    .arg(id.trimmed())
                    .arg(std::numeric_limits<qint32>::max()),
                error);
        }
        return failAt(scan.badId, tr("id \"%1\" is not a number").arg(id),
            tr("File: %1<br>Line: %2 - id \"%3\" is not a number")
                .arg(fileName)
                .arg(scan.badId.lineNumber())
                .arg(id),
            error);
    }
    // Two records with one id are refused rather than repaired, since entries of collections name
    // a book by its id alone.
    if (scan.duplicateId.has_value()) {
        const Scan::Duplicate &d = *scan.duplicateId;
        return failAt(d.element, tr("duplicate id %1 (already used on line %2)").arg(d.id).arg(d.firstLine),
            tr("File: %1<br>Line: %2 - duplicate id %3 (already used on line %4)")
                .arg(fileName)
                .arg(d.element.lineNumber())
                .arg(d.id)
                .arg(d.firstLine),
            error);
    }

    // Nothing below can fail, so the members that describe the loaded file change together.
    m_deviceRoot = keyPrefix;
    // With the root "/media/R", the start "/media/R/books" becomes "/books" and then "books". A
    // start outside the root, such as one that is already relative, is taken as it stands.
    QString rel = stripRoot(startDir, keyPrefix);
    if (rel.isNull())
        rel = startDir;
    if (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    m_booksRoot = rel;
    // Allocation of ids starts afresh: no freed ids, the top not yet reached, and the search for
    // low ones beginning at 1, as 0 may be the library's.
    m_freeIds.clear();
    m_pastTopId = false;
    m_lowId = 1;
    m_loaded = true;
    qCDebug(lcReaderDb) << "loaded" << fileName << books.size() << "books, nextID" << m_nextId << "parse"
                        << parseMs << "ms, well-formedness" << checkMs << "ms, records" << timer.elapsed()
                        << "ms";
    return true;
}

// With 3 and 17 in use the result is 18, and without ids it is 1. On a card it is at least
// DefaultCacheNextId. The sum is formed in 64 bits and capped, so an id at the upper limit doesn't
// overflow.
qint32 Media::firstIdAboveUsed() const
{
    qint64 largest = m_sdCard ? DefaultCacheNextId - 1 : 0;
    for (auto it = m_liveIds.cbegin(); it != m_liveIds.cend(); ++it)
        largest = std::max<qint64>(largest, it.key());
    for (qint32 id : m_usedIdSet)
        largest = std::max<qint64>(largest, id);
    return qint32(std::min<qint64>(largest + 1, std::numeric_limits<qint32>::max()));
}

// One walk over the whole document, in document order, gathering what the load
// checks and keeps: the root and "records" elements, the books, the ids the
// records carry (for newId), every id (cache.xml's usedIds), and the first two
// records sharing an id, which would make the entries of collections ambiguous.
// Records are the elements of the record kinds and the children of the
// container kind.
Media::Scan Media::scanDocument()
{
    Scan scan;
    const QString idAttr = QStringLiteral("id");
    const QString rootName = elementName(RootElement), bookName = elementName(BookElement),
                  entryName = elementName(EntryElement), containerName = elementName(ContainerElement),
                  collectionName = elementName(CollectionElement), pictureName = elementName(PictureElement),
                  soundName = elementName(SoundElement);
    // Maps an id to the line where a record first used it, for the message about duplicates.
    QHash<qint32, int> recordLines;
    // Whether each open ancestor is of the container kind; the top is the parent.
    QVarLengthArray<bool, 16> inContainer;
    // This first entry stands for the document itself, so there is always a top to ask, even for
    // the root element.
    inContainer.append(false);
    XmlNode node = m_doc.firstChild();
    while (!node.isNull()) {
        bool isContainer = false;
        if (node.isElement()) {
            const XmlElement e = node.toElement();
            const QString name = e.tagName();
            isContainer = name == containerName;
            // Counts further roots too but keeps just the first two, as the second is all the
            // error message needs.
            if (name == rootName && ++scan.rootCount <= 2)
                (scan.rootCount == 1 ? scan.root : scan.secondRoot) = e;
            if (!m_sdCard && isContainer && ++scan.recordsCount <= 2)
                (scan.recordsCount == 1 ? scan.records : scan.secondRecords) = e;
            const bool isBook = name == bookName;
            if (isBook)
                scan.books.append(e);
            if (e.hasAttribute(idAttr)) {
                bool numeric = false;
                const qint32 id = e.attribute(idAttr).toInt(&numeric);
                // On a card the ids of entries are collected as well, since this comes before
                // entries are set apart below.
                if (m_sdCard)
                    addUsedId(id);
                // An entry's id refers to a book instead of naming the entry. Counted as its own,
                // it would make each book in a collection a duplicate.
                if (name != entryName) {
                    m_liveIds[id] += 1;
                    // The test on the parent also catches children of the container whose kind is
                    // not known here.
                    const bool isRecord = isBook || inContainer.back() || name == collectionName
                        || name == pictureName || name == soundName;
                    // A negative id could be taken for one of the update's
                    // stand-ins for new books.
                    if (isRecord && (!numeric || id < 0) && scan.badId.isNull())
                        scan.badId = e;
                    // Stops comparing after the first duplicate, the only one reported.
                    if (isRecord && numeric && !scan.duplicateId) {
                        const auto seen = recordLines.constFind(id);
                        if (seen != recordLines.cend())
                            scan.duplicateId = Scan::Duplicate {id, e, seen.value()};
                        else
                            recordLines.insert(id, e.lineNumber());
                    }
                }
            }
        }
        if (node.hasChildNodes()) {
            // One flag is pushed for each level down and one removed for each level up. If the two
            // got out of step, the parent test above would ask about the wrong element.
            inContainer.append(isContainer);
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node.nextSibling().isNull()) {
            if (inContainer.size() <= 1) {
                node = XmlNode(); // back at the document: done
                break;
            }
            node = node.parentNode();
            inContainer.removeLast();
        }
        if (!node.isNull())
            node = node.nextSibling();
    }
    return scan;
}

void Media::addUsedId(qint32 id)
{
    // Pending removals are carried out first. If 7 was released and is now used again, pruning
    // later would throw out the new 7 along with the old one.
    pruneUsedIds();
    m_usedIds.append(id);
    m_usedIdSet.insert(id);
}

// Removes all released ids from the list in a single pass. It is const because reading the list
// through usedIds triggers it.
void Media::pruneUsedIds() const
{
    if (m_releasedUsedIds.isEmpty())
        return;
    m_usedIds.removeIf([this](qint32 id) { return m_releasedUsedIds.contains(id); });
    m_releasedUsedIds.clear();
}

const QList<qint32> &Media::usedIds() const
{
    pruneUsedIds();
    return m_usedIds;
}

// Registers the ids of a node and all its descendants, entries included. Call it once the subtree
// is complete, as later additions are not noticed.
void Media::collectIds(const XmlNode &node)
{
    const QString idAttr = QStringLiteral("id");
    auto add = [&](const XmlNode &n) {
        if (n.isElement()) {
            const XmlElement e = n.toElement();
            if (e.hasAttribute(idAttr))
                addUsedId(e.attribute(idAttr).toInt());
        }
    };
    add(node);
    XmlNode n = node.firstChild();
    while (!n.isNull() && n != node) {
        add(n);
        if (n.hasChildNodes()) {
            n = n.firstChild();
            continue;
        }
        // Stops on coming back to the starting node, so that its siblings are not visited.
        while (!n.isNull() && n != node && n.nextSibling().isNull())
            n = n.parentNode();
        if (!n.isNull() && n != node)
            n = n.nextSibling();
    }
}

// The element's id, no longer carried by the document. An element without a
// readable id frees nothing (its 0 may well be the library's).
qint32 Media::release(const XmlElement &removed)
{
    bool numeric = false;
    const qint32 id = removed.attribute(QStringLiteral("id")).toInt(&numeric);
    if (!numeric)
        return id;
    // Several elements may carry the same id, so uses are counted and the id is dropped when the
    // last one goes.
    auto it = m_liveIds.find(id);
    if (it != m_liveIds.end() && --it.value() <= 0)
        m_liveIds.erase(it);
    return id;
}

// What becomes of the id depends on the file: on a card it leaves the used ids, in the other
// databases it is queued for newId. Removing the element from the tree is left to the caller.
void Media::releaseCollection(const XmlElement &removed)
{
    const qint32 id = release(removed);
    if (m_sdCard) {
        // The list is pruned in one pass later: an update removes every
        // collection, and pruning per collection would be quadratic.
        m_usedIdSet.remove(id);
        m_releasedUsedIds.insert(id);
    } else
        m_freeIds.append(id);
}

void Media::releaseRecord(const XmlElement &removed)
{
    // Queued on a card as well, although newId takes from the queue only for the other databases.
    m_freeIds.append(release(removed));
}
// Looks in three places in turn: freed ids, oldest first and not on a card, then upwards from
// "nextID", then the low ids. An id is counted as live before it is returned, so a second call
// doesn't give it out again even if the first element is not in the document yet.
qint32 Media::newId()
{
    if (!m_sdCard) {
        while (!m_freeIds.isEmpty()) {
            const qint32 id = m_freeIds.takeFirst();
            // Checked again when taken, because another element may still carry the id that was
            // freed.
            if (id >= 0 && !isLive(id)) {
                m_liveIds[id] += 1;
                return id;
            }
        }
    }
    // "nextID" may be below ids that the file uses (hand-edited, or written by
    // another tool): skip those.
    constexpr qint32 maxId = std::numeric_limits<qint32>::max();
    // With "nextID" 20 and the ids 20 and 21 in use, this returns 22 and leaves 23 as the next.
    while (!m_pastTopId) {
        const qint32 id = m_nextId;
        // At the upper limit the flag is set instead of counting on, as a signed overflow is
        // undefined. The highest id itself is still tried once.
        if (m_nextId < maxId)
            ++m_nextId;
        else
            m_pastTopId = true;
        if (isFree(id)) {
            m_liveIds[id] += 1;
            return id;
        }
    }
    // Past the top of the range the ids below are searched, lowest first;
    // those from "nextID" up were all tried already.
    while (m_lowId < m_nextId) {
        const qint32 id = m_lowId++;
        if (isFree(id)) {
            m_liveIds[id] += 1;
            return id;
        }
    }
    // The range is exhausted. Callers have to test for this value before they write an id into an
    // element.
    return NoId;
}

// A path outside the device comes back unchanged. Below it, all leading slashes go, so
// "/media/R//books/a" gives "books/a" for the root "/media/R".
QString Media::relativePath(const QString &path) const
{
    QString rel = stripRoot(path, m_deviceRoot);
    if (rel.isNull())
        return path;
    int slashes = 0;
    while (slashes < rel.size() && rel.at(slashes) == QLatin1Char('/'))
        ++slashes;
    return rel.mid(slashes);
}

// Searches the books one after another and compares the path exactly as stored. Since 0 is also
// returned for a miss, the flag is what tells a missing book from one with id 0.
qint32 Media::findBookId(const QString &path, bool *found) const
{
    const QString pathAttr = QStringLiteral("path"), idAttr = QStringLiteral("id");
    for (const XmlElement &e : m_doc.elementsByTagName(elementName(BookElement))) {
        if (e.hasAttribute(pathAttr) && e.attribute(pathAttr) == path) {
            if (found)
                *found = true;
            return e.attribute(idAttr).toInt();
        }
    }
    if (found)
        *found = false;
    return 0;
}

// The same lookup as findBookId for many paths at once, built in one pass. It is a snapshot: books
// added or removed afterwards are not reflected.
QHash<QString, qint32> Media::bookIdIndex() const
{
    const QString pathAttr = QStringLiteral("path"), idAttr = QStringLiteral("id");
    const QList<XmlElement> books = m_doc.elementsByTagName(elementName(BookElement));
    QHash<QString, qint32> index;
    index.reserve(books.size());
    for (const XmlElement &e : books) {
        if (!e.hasAttribute(pathAttr))
            continue;
        const QString path = e.attribute(pathAttr);
        // The first book with a path wins, which agrees with findBookId when a path occurs twice.
        if (!index.contains(path))
            index.insert(path, e.attribute(idAttr).toInt());
    }
    return index;
}
