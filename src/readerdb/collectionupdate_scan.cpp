// The directory scan of the collection update: one call per directory of the
// storage, recording new books and naming the directories' collections.

#include "readerdb/collectionupdate.h"

#include "books/getbookinfo.h"
#include "core/booktype.h"
#include "core/direntry.h"
#include "core/logsink.h"
#include "core/orderfile.h"
#include "core/settings.h"
#include "readerdb/collectionnames.h"
#include "readerdb/media.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// Deeper than any reader's tree; past it a chain of directories, crafted or
// from a runaway copy, would cost time and stack for nothing.
constexpr int kMaxDepth = 256;

QString tr(const char *text)
{
    return QCoreApplication::translate("CollectionUpdate", text);
}

// The trash of a desktop file manager (freedesktop.org layout): the books in
// it were deleted by the user and are not on the reader for it.
bool isTrash(const DirEntry &e)
{
    if (!e.isDir || !e.name.startsWith(QLatin1String(".Trash"), Qt::CaseInsensitive))
        return false;
    if (e.name.size() == 6)
        return true;
    if (e.name.at(6) != QLatin1Char('-') || e.name.size() == 7)
        return false;
    return std::all_of(e.name.cbegin() + 7, e.name.cend(), [](QChar c) { return c.isDigit(); });
}

bool isInside(const QString &path, const QString &root)
{
    if (root.isEmpty() || path == root)
        return true;
    return path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

QString mimeType(quint32 type)
{
    switch (type) {
    case Lrf:
        return QStringLiteral("application/x-sony-bbeb");
    case Pdf:
        return QStringLiteral("application/pdf");
    case Rtf:
        return QStringLiteral("application/rtf");
    case Txt:
        return QStringLiteral("text/plain");
    case Epub:
        return QStringLiteral("application/epub+zip");
    default:
        return QString();
    }
}

} // namespace

struct CollectionUpdate::ScanDir
{
    QString path; // as the scan reached it, links unresolved
    QString canonical; // filled in by enterDirectory for a link
    bool isLink = false;
    int depth = 0; // the storage root is 0
};

void CollectionUpdate::logLine(const QString &text)
{
    m_log.appendText(text + QLatin1Char('\n'));
    m_log.pump();
}

bool CollectionUpdate::scanStorage()
{
    m_newPaths.clear();
    m_visited.clear();
    m_error.clear();
    const QString root = m_media.deviceRoot();
    m_storage = QFileInfo(root).canonicalFilePath();
    // Without its books root the storage would look as if every book had
    // been deleted.
    const QString booksRoot = root + QLatin1Char('/') + m_media.booksRoot();
    if (m_storage.isEmpty() || !QFileInfo(booksRoot).isDir()) {
        m_error = tr("Directory not found: %1").arg(QDir::cleanPath(booksRoot));
        m_log.appendHtml(QStringLiteral("<br><font color=#ff0000><b>%1<br>%2</b></font><br>")
                             .arg(m_error.toHtmlEscaped(), tr("Nothing has been changed.")));
        m_log.pump();
        return false;
    }
    ScanDir top;
    top.path = root;
    top.canonical = m_storage;
    return scanDirectory(QString(), QString(), 0, 0, top);
}

// Checks that `dir` may be scanned and lists it. False when it is to be
// passed over (logged) or could not be read (m_error set).
bool CollectionUpdate::enterDirectory(ScanDir &dir, QList<DirEntry> &listing)
{
    if (dir.isLink) {
        // Resolved once per link, not per directory: on a deep tree that
        // would walk the whole path again at every level.
        dir.canonical = QFileInfo(dir.path).canonicalFilePath();
        if (dir.canonical.isEmpty())
            return false;
        // A link out of the storage would drag in books the reader cannot see.
        if (!isInside(dir.canonical, m_storage)) {
            logLine(tr("    link out of the storage, left out - %1").arg(dir.path));
            return false;
        }
    }
    if (m_visited.contains(dir.canonical))
        return false;
    if (dir.depth > kMaxDepth) {
        logLine(tr("    nested deeper than %1 directories, left out (its books keep their records) - %2")
                    .arg(kMaxDepth)
                    .arg(dir.path));
        keepRecordsUnder(dir.path);
        return false;
    }
    m_visited.insert(dir.canonical);

    DirListing read = m_lister(dir.path);
    if (!read.ok()) {
        if (read.status == DirListing::Missing && dir.depth > 0) {
            // Listed by its parent a moment ago: removed while we scan.
            logLine(tr("    directory vanished during the scan - %1").arg(dir.path));
            return false;
        }
        // Taken as empty, it would cost every record below it.
        m_error = tr("Can't read directory %1: %2").arg(dir.path, read.error);
        m_log.appendHtml(QStringLiteral("<br><font color=#ff0000><b>%1<br>%2</b></font><br>")
                             .arg(m_error.toHtmlEscaped(), tr("Nothing has been changed.")));
        m_log.pump();
        return false;
    }

    listing = std::move(read.entries);
    return true;
}

// Records under a directory the scan leaves out are kept as they are: not
// seeing a book is no proof that it is gone.
void CollectionUpdate::keepRecordsUnder(const QString &dirPath)
{
    const QString prefix = dirPath + QLatin1Char('/');
    BookInfoCache &cache = m_media.cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->inDatabase && it.key().startsWith(prefix))
            it->fromFile = true;
    }
}

void CollectionUpdate::recordNewBook(const QString &path, const BookInfo &info)
{
    m_log.appendText(tr("    new book       - %1\n").arg(path));
    m_log.pump();
    const QString relative = m_media.relativePath(path);
    const qint32 id = takeId();
    if (id == Media::NoId)
        return;
    QDomElement book = m_media.doc().createElement(m_media.elementName(Media::BookElement));
    book.setAttribute(QStringLiteral("author"), info.author);
    book.setAttribute(QStringLiteral("date"), info.date);
    book.setAttribute(QStringLiteral("id"), QString::number(id));
    book.setAttribute(QStringLiteral("mime"), mimeType(info.type));
    book.setAttribute(QStringLiteral("path"), relative);
    book.setAttribute(QStringLiteral("size"), QString::number(info.size));
    book.setAttribute(
        QStringLiteral("sourceid"), m_media.isSdCard() ? QStringLiteral("500") : QStringLiteral("1"));
    if (!m_media.isSdCard())
        book.setAttribute(QStringLiteral("status"), QStringLiteral("0"));
    book.setAttribute(QStringLiteral("title"), info.title);
    QDomElement first = m_media.firstBook();
    QDomElement container = m_media.container();
    if (!first.isNull())
        first.parentNode().insertBefore(book, first);
    else
        container.appendChild(book);
    // New books precede every old one in the document, so for findBookId
    // a new book wins over an old record of the same path; an earlier new
    // book over a later one.
    if (!m_newPaths.contains(relative)) {
        m_newPaths.insert(relative);
        m_idByPath.insert(relative, id);
    }
}

// The collection of a directory under the books root, recorded empty; none
// for the books root itself and for directories outside it.
std::optional<QString> CollectionUpdate::nameCollection(
    const QString &dirPath, const QString &prefix, const QString &parentName, int index, int numberWidth)
{
    const Settings &s = settings();
    const QString relativeDir = m_media.relativePath(dirPath);
    QString booksSetting = m_media.isSdCard() ? s.root_sd : s.root_prs;
    while (booksSetting.startsWith(QLatin1Char('/')))
        booksSetting.remove(0, 1);
    if (!relativeDir.startsWith(booksSetting) && !booksSetting.isEmpty())
        return std::nullopt;
    if (relativeDir.mid(m_media.booksRoot().size()).split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty())
        return std::nullopt;

    // The directory's own name unless its index.name gives another.
    QString ignored;
    const QString base = OrderFile::collectionName(dirPath, &ignored);
    if (!ignored.isEmpty())
        logLine(QStringLiteral("    ") + ignored);
    CollectionNames::Options options;
    options.concatenate = s.concatenate;
    options.separator = s.concatenate_separator;
    options.enumerate = s.enumerate_collections;
    options.rule = &s.coll_names_rule;
    const QString name = CollectionNames::compose(
        base, parentName, CollectionNames::number(prefix, index, numberWidth), options);
    m_log.appendText(tr("    new collection - %1\n").arg(name));
    m_log.pump();
    formCollection(name, dirPath);
    return name;
}

bool CollectionUpdate::scanDirectory(
    const QString &prefix, const QString &parentName, int index, int numberWidth, const ScanDir &scanDir)
{
    if (m_log.isCancelled())
        return true;
    ScanDir dir = scanDir;
    QList<DirEntry> entries;
    if (!enterDirectory(dir, entries))
        return m_error.isEmpty();
    const QString &dirPath = dir.path;
    m_log.appendText(dirPath + QLatin1Char('\n'));
    m_log.pump();

    QString ignored;
    const QStringList order = OrderFile::readOrder(dir.path, &ignored);
    if (!ignored.isEmpty())
        logLine(QStringLiteral("    ") + ignored);
    entries = OrderFile::arrange(
        std::move(entries), order, [](const DirEntry &e) { return !isDotEntry(e.name); });
    entries.removeIf([](const DirEntry &e) { return isTrash(e); });

    // Books: record the new ones, remember what this directory holds.
    const Settings &s = settings();
    BookInfoCache &cache = m_media.cache();
    QList<DirEntry> kids;
    for (const DirEntry &entry : std::as_const(entries)) {
        if (m_log.isCancelled())
            return true;
        const QString path = dirPath + QLatin1Char('/') + entry.name;
        if (!entry.validName) {
            // Its name cannot be written into the database, nor the file opened by it.
            logLine(tr("    name is not valid UTF-8, left out - %1").arg(path));
            continue;
        }
        if (entry.isDir) {
            kids.append(entry);
            continue;
        }
        if (entry.isLink) {
            const QString target = QFileInfo(path).canonicalFilePath();
            if (!target.isEmpty() && !isInside(target, m_storage)) {
                logLine(tr("    link out of the storage, left out - %1").arg(path));
                continue;
            }
        }
        BookInfo info;
        if (!getBookInfo(info, cache, path, bookType(path)))
            continue;
        const bool isNew = info.fromFile && !info.inDatabase;
        // Gone between the listing and now: a reader that does not open the
        // file would still have given a record.
        if (isNew && !QFileInfo::exists(path)) {
            cache.remove(path);
            continue;
        }
        cache[path].fromFile = true;
        kids.append(entry);
        if (isNew)
            recordNewBook(path, info);
    }

    // Every directory numbers its subdirectories, those above the books root
    // too: their numbers lead the names of the collections below.
    const int subdirectories
        = int(std::count_if(kids.cbegin(), kids.cend(), [](const DirEntry &e) { return e.isDir; }));
    const int childWidth = CollectionNames::childNumberWidth(subdirectories);
    const std::optional<QString> collection = nameCollection(dirPath, prefix, parentName, index, numberWidth);
    const bool hasName = collection.has_value();
    const QString name = collection.value_or(QString());

    // Children: subdirectories recursively, books into this collection.
    const QString ownNumber = CollectionNames::number(prefix, index, numberWidth);
    const QString handedName = s.enumerate_collections ? CollectionNames::withoutNumber(name) : name;
    int counter = 0;
    for (const DirEntry &kid : std::as_const(kids)) {
        const QString path = dirPath + QLatin1Char('/') + kid.name;
        if (kid.isDir) {
            ++counter;
            ScanDir child;
            child.path = path;
            child.isLink = kid.isLink;
            child.canonical = dir.canonical;
            if (!child.canonical.endsWith(QLatin1Char('/')))
                child.canonical += QLatin1Char('/');
            child.canonical += kid.name;
            child.depth = dir.depth + 1;
            if (!scanDirectory(ownNumber, handedName, counter, childWidth, child))
                return false;
            if (m_log.isCancelled())
                return true;
            continue;
        }
        if (!hasName)
            continue;
        const auto it = m_idByPath.constFind(m_media.relativePath(path));
        if (it != m_idByPath.constEnd())
            m_media.collections()[name].append(*it);
    }
    return true;
}
