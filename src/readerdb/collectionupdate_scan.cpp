// The directory scan of the collection update: one call per directory of the
// storage, recording new books and naming the directories' collections.

#include "readerdb/collectionupdate.h"

#include "books/getbookinfo.h"
#include "core/booktype.h"
#include "core/logsink.h"
#include "core/orderfile.h"
#include "core/settings.h"
#include "platform/dirlist.h"
#include "readerdb/collectionnames.h"
#include "readerdb/media.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

using Entry = DirEntry;

// Directories first, then files, each by name (code units, case-sensitive).
// The platform listing tells directories apart without a stat per entry,
// which matters on a card holding thousands of books.
QList<Entry> listDirectory(const QString &dirPath)
{
    QList<Entry> entries = Platform::listDirectory(dirPath);
    entries.removeIf([](const Entry &e) {
        return e.name == QLatin1String(".") || e.name == QLatin1String("..");
    });
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.isDir != b.isDir)
            return a.isDir;
        return a.name < b.name;
    });
    return entries;
}

// Unlisted directories, then the "index.order" entries in file order, then
// unlisted files.
QList<Entry> orderEntries(const QString &dirPath, QList<Entry> listing)
{
    QList<Entry> ordered;
    const QStringList order = OrderFile::readOrder(dirPath);
    if (!order.isEmpty()) {
        QHash<QString, int> position; // name -> index in listing; names are unique
        for (int i = 0; i < listing.size(); ++i)
            position.insert(listing.at(i).name, i);
        QList<bool> taken(listing.size(), false);
        for (const QString &line : order) {
            const auto it = position.constFind(line);
            if (it == position.constEnd() || taken.at(*it))
                continue;
            taken[*it] = true;
            ordered.append(listing.at(*it));
        }
        QList<Entry> rest;
        for (int i = 0; i < listing.size(); ++i) {
            if (!taken.at(i))
                rest.append(listing.at(i));
        }
        listing = rest;
    }
    QList<Entry> result;
    result.reserve(listing.size() + ordered.size());
    for (const Entry &e : qAsConst(listing)) {
        if (e.isDir)
            result.append(e);
    }
    result += ordered;
    for (const Entry &e : qAsConst(listing)) {
        if (!e.isDir)
            result.append(e);
    }
    return result;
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

void CollectionUpdate::scanDirectory(
    const QString &prefix, const QString &parentName, int index, int numberWidth, const QString &dirPath)
{
    if (m_log.isCancelled())
        return;

    const QString canonical = QFileInfo(dirPath).canonicalFilePath();
    if (canonical.isEmpty() || m_visited.contains(canonical))
        return;
    // A link out of the storage would drag in books the reader cannot see.
    if (!m_storage.isEmpty() && canonical != m_storage
        && !canonical.startsWith(
            m_storage.endsWith(QLatin1Char('/')) ? m_storage : m_storage + QLatin1Char('/')))
        return;
    m_visited.insert(canonical);

    const QList<Entry> entries = orderEntries(dirPath, listDirectory(dirPath));
    m_log.appendText(dirPath + QLatin1Char('\n'));
    m_log.pump();

    // Books: record the new ones, remember what this directory holds.
    const Settings &s = settings();
    BookInfoCache &cache = m_media.cache();
    QList<Entry> kids;
    for (const Entry &entry : entries) {
        if (m_log.isCancelled())
            return;
        if (entry.isDir) {
            kids.append(entry);
            continue;
        }
        const QString path = dirPath + QLatin1Char('/') + entry.name;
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
        if (!isNew)
            continue;

        m_log.appendText(QStringLiteral("    new book       - %1\n").arg(path));
        m_log.pump();
        const QString relative = m_media.relativePath(path);
        const qint32 id = m_media.newId();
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

    // The collection name of this directory, when it lies under the books root.
    QString name;
    bool hasName = false;
    int childWidth = 0;
    const QString relativeDir = m_media.relativePath(dirPath);
    QString booksSetting = m_media.isSdCard() ? s.root_sd : s.root_prs;
    while (booksSetting.startsWith(QLatin1Char('/')))
        booksSetting.remove(0, 1);
    // Every directory numbers its subdirectories, those above the books root
    // too: their numbers lead the names of the collections below.
    const int subdirectories
        = int(std::count_if(kids.cbegin(), kids.cend(), [](const Entry &e) { return e.isDir; }));
    childWidth = CollectionNames::childNumberWidth(subdirectories);
    if (relativeDir.startsWith(booksSetting) || booksSetting.isEmpty()) {
        const QStringList components
            = relativeDir.mid(m_media.booksRoot().size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!components.isEmpty()) {
            hasName = true;
            QString base = components.last();
            const QFileInfo nameFile(QDir(dirPath).filePath(OrderFile::nameFileName()));
            if (nameFile.isFile() && nameFile.size() > 0)
                base = OrderFile::collectionName(dirPath);
            CollectionNames::Options options;
            options.concatenate = s.concatenate;
            options.separator = s.concatenate_separator;
            options.enumerate = s.enumerate_collections;
            options.rule = &s.coll_names_rule;
            name = CollectionNames::compose(
                base, parentName, CollectionNames::number(prefix, index, numberWidth), options);
            m_log.appendText(QStringLiteral("    new collection - %1\n").arg(name));
            m_log.pump();
            m_media.collections().insert(name, QList<qint32>());
        }
    }

    // Children: subdirectories recursively, books into this collection.
    const QString ownNumber = CollectionNames::number(prefix, index, numberWidth);
    const QString handedName = s.enumerate_collections ? CollectionNames::withoutNumber(name) : name;
    int counter = 0;
    for (const Entry &kid : qAsConst(kids)) {
        const QString path = dirPath + QLatin1Char('/') + kid.name;
        if (kid.isDir) {
            ++counter;
            scanDirectory(ownNumber, handedName, counter, childWidth, path);
            if (m_log.isCancelled())
                return;
            continue;
        }
        if (!hasName)
            continue;
        const auto it = m_idByPath.constFind(m_media.relativePath(path));
        if (it != m_idByPath.constEnd())
            m_media.collections()[name].append(*it);
    }
}
