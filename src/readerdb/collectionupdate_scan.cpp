// The directory scan of the collection update: one call per directory of the
// storage, recording new books and naming the directories' collections.

#include "readerdb/collectionupdate.h"
#include "readerdb/logpaths.h"

#include "books/getbookinfo.h"
#include "books/pdfinfo.h"
#include "core/booktype.h"
#include "core/direntry.h"
#include "core/logsink.h"
#include "core/orderfile.h"
#include "core/settings.h"
#include "core/storagepath.h"
#include "core/visiblename.h"
#include "core/xmlchars.h"
#include "platform/leftovers.h"
#include "readerdb/bookpairing.h"
#include "readerdb/booksdbview.h"
#include "readerdb/collectionnames.h"
#include "readerdb/media.h"

#include <QCoreApplication>
#include <QDateTime>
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

qint32 idOf(const XmlElement &e)
{
    return e.attribute(QStringLiteral("id")).toInt();
}

// What an unreadable book is recorded as: the values of a book type without
// metadata.
BookInfo placeholderInfo(const QString &path, BookType type)
{
    BookInfo info;
    readPlainInfo(path, info);
    const QFileInfo file(path);
    info.type = type;
    info.size = file.size();
    info.date = formatBookDate(file.lastModified().isValid() ? file.lastModified() : QDateTime::currentDateTime());
    info.fromFile = true;
    return info;
}

// A record that stands in for a book that could not be read: a type that
// has metadata, yet the values of placeholderInfo.
bool isPlaceholder(const BookInfo &record, const QString &path, BookType type)
{
    if (type != Fb2 && type != Lrf && type != Epub)
        return false;
    BookInfo plain;
    readPlainInfo(path, plain);
    if (record.author != plain.author)
        return false;
    // Older records took the title up to the name's first dot.
    const QString name = QFileInfo(path).fileName();
    return record.title == plain.title || record.title == name.left(name.indexOf(QLatin1Char('.')));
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
    // A file name may hold a line break: one entry stays one line.
    m_log.appendText(visibleName(text) + QLatin1Char('\n'));
    m_log.pump();
}

bool CollectionUpdate::scanStorage()
{
    m_newPaths.clear();
    m_visited.clear();
    m_error.clear();
    const QString root = m_media.deviceRoot();
    m_storage = QFileInfo(root).canonicalFilePath();
    if (!findBooksRoot()) {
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

// The books root of the current setting, checked before anything is planned:
// without it the storage would look as if every book had been deleted, and
// every collection would go.
bool CollectionUpdate::findBooksRoot()
{
    const QString setting = m_media.booksRootSetting();
    m_booksRoot = setting;
    while (m_booksRoot.startsWith(QLatin1Char('/')))
        m_booksRoot.remove(0, 1);
    while (m_booksRoot.endsWith(QLatin1Char('/')))
        m_booksRoot.chop(1);
    const QString root = m_media.deviceRoot();
    const QString booksRoot = QDir::cleanPath(root + QLatin1Char('/') + m_booksRoot);
    if (m_storage.isEmpty()) {
        m_error = tr("Directory not found: %1").arg(QDir::cleanPath(root));
        return false;
    }
    if (QFileInfo(booksRoot).isDir()) {
        // Said once: the lines below name books relative to it.
        logLine(tr("Storage %1, books in %2; the paths below are relative to %2")
                    .arg(QDir::cleanPath(root), m_booksRoot.isEmpty() ? QStringLiteral("/") : m_booksRoot));
        return true;
    }
    const QString label = m_media.booksDbView() ? tr("PRS-T books directory")
        : m_media.isSdCard()                    ? tr("SD card root directory")
                                                : tr("eBook reader root directory");
    m_error = tr("The books root directory %1 was not found. It comes from the setting \"%2\" (%3). Create "
                 "the directory or choose another in Configuration > Configure... > Collections.")
                  .arg(booksRoot, label, setting);
    return false;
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
        if (!isOnStorage(dir.canonical, m_storage)) {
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
    // Work files are never books: a live run's is passed over, a killed
    // run's removed.
    for (const QString &path : Platform::setAsideWork(dir.path, listing))
        logLine(tr("    removed %1, left by an interrupted run").arg(path));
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

void CollectionUpdate::noteNewBook(const QString &path, const BookInfo &info, bool unreadable)
{
    const QString relative = m_media.relativePath(path);
    const qint32 standIn = -2 - qint32(m_newBooks.size());
    m_newBooks.append({path, relative, info, unreadable});
    // For findBookId a new book wins over an old record of the same path,
    // and an earlier new book over a later one.
    if (!m_newPaths.contains(relative)) {
        m_newPaths.insert(relative);
        m_idByPath.insert(relative, standIn);
    }
}

void CollectionUpdate::readPlaceholderAgain(const QString &path, BookType type, const BookInfo &record)
{
    BookInfoCache scratch; // the panel's cache holds the record, not the file
    BookInfo fresh;
    // A book that names neither author nor title reads as its placeholder.
    if (!getBookInfo(fresh, scratch, path, type) || (fresh.author == record.author && fresh.title == record.title))
        return;
    logLine(tr("    now readable   - %1").arg(path));
    m_rereads.insert(path, fresh);
}

void CollectionUpdate::applyRereads()
{
    if (m_rereads.isEmpty())
        return;
    const QString root = m_media.deviceRoot() + QLatin1Char('/');
    BookInfoCache &cache = m_media.cache();
    for (XmlElement book : m_media.elements(Media::BookElement)) {
        const QString full = root + book.attribute(QStringLiteral("path"));
        const auto fresh = m_rereads.constFind(full);
        if (fresh == m_rereads.constEnd())
            continue;
        const QString author = XmlChars::clean(fresh->author), title = XmlChars::clean(fresh->title);
        book.setAttribute(QStringLiteral("author"), author);
        book.setAttribute(QStringLiteral("title"), title);
        // The size and date of the broken file would keep a later move of
        // the book from finding its record.
        const QFileInfo file(full);
        book.setAttribute(QStringLiteral("size"), QString::number(file.size()));
        if (book.hasAttribute(QStringLiteral("date")))
            book.setAttribute(QStringLiteral("date"),
                formatBookDate(file.lastModified().isValid() ? file.lastModified() : QDateTime::currentDateTime()));
        m_plan.reread.append({idOf(book), book.attribute(QStringLiteral("path"))});
        const auto cached = cache.find(full);
        if (cached != cache.end()) {
            cached->author = author;
            cached->title = title;
        }
    }
}

QList<XmlElement> CollectionUpdate::vanishedBooks() const
{
    QList<XmlElement> vanished;
    for (const XmlElement &book : m_media.elements(Media::BookElement)) {
        if (!scanMet(book.attribute(QStringLiteral("path"))))
            vanished.append(book);
    }
    return vanished;
}

qint64 CollectionUpdate::recordTime(const XmlElement &record) const
{
    if (const BooksDbView *view = m_media.booksDbView()) {
        const std::optional<qint64> ms = view->fileTime(idOf(record));
        return ms ? *ms / 1000 : -1;
    }
    return BookPairing::timeOfBookDate(record.attribute(QStringLiteral("date")));
}

void CollectionUpdate::pairJournalled(const QList<XmlElement> &vanished, QList<int> &recordOf) const
{
    const QList<MoveJournal::Entry> &moves = m_media.movesRead().entries;
    if (moves.isEmpty())
        return;
    QHash<QString, int> fileAt;
    for (int f = m_newBooks.size() - 1; f >= 0; --f)
        fileAt.insert(m_newBooks.at(f).relative, f);
    QHash<int, int> claims; // file -> its one record, -2 when several lead to it
    for (int r = 0; r < vanished.size(); ++r) {
        const QString from = vanished.at(r).attribute(QStringLiteral("path"));
        const QString to = MoveJournal::follow(moves, from);
        const int f = fileAt.value(to, -1);
        if (to == from || f < 0)
            continue;
        const auto it = claims.find(f);
        if (it == claims.end())
            claims.insert(f, r);
        else
            *it = -2;
    }
    for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
        if (it.value() >= 0)
            recordOf[it.key()] = it.value();
    }
}

bool CollectionUpdate::settleNewBooks()
{
    applyRereads();
    // Read even when no book is new: a written update settles every move.
    m_media.movesRead() = {m_storage, MoveJournal::read(m_storage)};
    if (m_newBooks.isEmpty())
        return true;
    m_log.appendHtml(QStringLiteral("<br><h3>%1</h3><br>").arg(tr("New and moved books")));
    m_log.pump();

    const QList<XmlElement> vanished = vanishedBooks();
    QList<int> recordOf(m_newBooks.size(), -1);
    pairJournalled(vanished, recordOf);
    // The rest by likeness, among the records and files the journal left.
    QList<bool> recordTaken(vanished.size(), false);
    for (int r : std::as_const(recordOf)) {
        if (r >= 0)
            recordTaken[r] = true;
    }
    QList<BookPairing::Record> records;
    QList<int> recordIndex;
    for (int r = 0; r < vanished.size(); ++r) {
        if (recordTaken.at(r))
            continue;
        const XmlElement &book = vanished.at(r);
        records.append({book.attribute(QStringLiteral("path")), book.attribute(QStringLiteral("size")),
            book.attribute(QStringLiteral("author")), book.attribute(QStringLiteral("title")),
            recordTime(book)});
        recordIndex.append(r);
    }
    QList<BookPairing::File> files;
    QList<int> fileIndex;
    for (int f = 0; f < m_newBooks.size(); ++f) {
        if (recordOf.at(f) >= 0)
            continue;
        const NewBook &b = m_newBooks.at(f);
        files.append(
            {b.relative, b.info.size, b.info.author, b.info.title, BookPairing::timeOfBookDate(b.info.date)});
        fileIndex.append(f);
    }
    for (const auto &[record, file] : BookPairing::pair(records, files))
        recordOf[fileIndex.at(file)] = recordIndex.at(record);

    // In scan order, so new ids are handed out as the books were met.
    QList<qint32> ids(m_newBooks.size(), Media::NoId);
    for (int i = 0; i < m_newBooks.size(); ++i) {
        const NewBook &book = m_newBooks.at(i);
        if (recordOf.at(i) >= 0) {
            XmlElement record = vanished.at(recordOf.at(i));
            ids[i] = idOf(record);
            moveRecord(record, book);
        } else {
            ids[i] = recordNewBook(book.path, book.info);
            if (m_outOfIds)
                return false;
        }
        if (m_log.isCancelled())
            return false;
    }
    // The real ids in place of the stand-ins.
    for (QList<qint32> &list : m_media.collections()) {
        for (qint32 &id : list) {
            if (id < Media::NoId)
                id = ids.at(-2 - id);
        }
    }
    return true;
}

void CollectionUpdate::moveRecord(XmlElement record, const NewBook &book)
{
    const QString from = record.attribute(QStringLiteral("path"));
    const QString &to = book.relative;
    const bool caseOnly = from.compare(to, Qt::CaseInsensitive) == 0;
    // Renamed in its own folder (by Enumerate, or its letter case): the
    // book has not gone anywhere.
    const auto folder = [](const QString &path) { return path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0)); };
    const bool renamed = folder(from).compare(folder(to), Qt::CaseInsensitive) == 0;
    logLine((renamed ? tr("    renamed book   - %1 -> %2") : tr("    moved book     - %1 -> %2"))
            .arg(visibleName(logPath(from, m_media.deviceRoot(), m_booksRoot)),
                visibleName(logPath(to, m_media.deviceRoot(), m_booksRoot))));
    m_plan.moved.append({idOf(record), from, to, caseOnly, renamed, {}});
    if (m_pathKeyed) {
        const bool toldProblem = !m_pathKeyed->cacheExtProblem().isEmpty();
        m_plan.moved.last().follow = m_pathKeyed->follow(from, to);
        if (!toldProblem && !m_pathKeyed->cacheExtProblem().isEmpty())
            logLine(tr("    Warning: %1").arg(m_pathKeyed->cacheExtProblem()));
        for (const QString &line : UpdatePlan::followLines(m_plan.moved.last()))
            logLine(line);
    }
    // Everything the reader stored stays: only where the file is changes.
    record.setAttribute(QStringLiteral("path"), to);
    BookInfoCache &cache = m_media.cache();
    BookInfo known = cache.take(m_media.deviceRoot() + QLatin1Char('/') + from);
    known.path = to;
    known.author = record.attribute(QStringLiteral("author"), QStringLiteral("Unknown"));
    known.title = record.attribute(QStringLiteral("title"), QStringLiteral("Unknown"));
    known.pageCount = record.attribute(QStringLiteral("page")).toInt();
    known.inDatabase = true;
    known.fromFile = true;
    cache.insert(book.path, known);
}

qint32 CollectionUpdate::recordNewBook(const QString &path, const BookInfo &info)
{
    logLine(tr("    new book       - %1").arg(logPath(path, m_media.deviceRoot(), m_booksRoot)));
    const QString relative = m_media.relativePath(path);
    const qint32 id = takeId();
    if (id == Media::NoId)
        return id;
    m_plan.added.append({id, relative});
    XmlElement book = m_media.createRecord(Media::BookElement);
    // Books say what they like of themselves; the database must stay XML.
    book.setAttribute(QStringLiteral("author"), XmlChars::clean(info.author));
    book.setAttribute(QStringLiteral("date"), XmlChars::clean(info.date));
    book.setAttribute(QStringLiteral("id"), QString::number(id));
    book.setAttribute(QStringLiteral("mime"), mimeType(info.type));
    book.setAttribute(QStringLiteral("path"), relative);
    book.setAttribute(QStringLiteral("size"), QString::number(info.size));
    book.setAttribute(
        QStringLiteral("sourceid"), m_media.isSdCard() ? QStringLiteral("500") : QStringLiteral("1"));
    if (!m_media.isSdCard())
        book.setAttribute(QStringLiteral("status"), QStringLiteral("0"));
    book.setAttribute(QStringLiteral("title"), XmlChars::clean(info.title));
    XmlElement first = m_media.firstBook();
    XmlElement container = m_media.container();
    if (!first.isNull())
        first.parentNode().insertBefore(book, first);
    else
        container.appendChild(book);
    return id;
}

// The collection of a directory under the books root, recorded empty; none
// for the books root itself and for directories outside it.
std::optional<QString> CollectionUpdate::nameCollection(
    const QString &dirPath, const QString &prefix, const QString &parentName, int index, int numberWidth)
{
    const Settings &s = settings();
    const QString relativeDir = m_media.relativePath(dirPath);
    // Whole names: with the root "books", a sibling "books2" holds no collection.
    if (!m_booksRoot.isEmpty() && !isOnStorage(relativeDir, m_booksRoot))
        return std::nullopt;
    if (relativeDir.mid(m_booksRoot.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty())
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
    // The reader's own folders above the books root hold no collection: not
    // worth a line each.
    const QString relativeDir = m_media.relativePath(dirPath);
    if (m_booksRoot.isEmpty() || (dir.depth > 0 && isOnStorage(relativeDir, m_booksRoot))) {
        m_log.appendText(visibleName(logPath(dirPath, m_media.deviceRoot(), m_booksRoot)) + QLatin1Char('\n'));
        m_log.pump();
    }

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
        if (!XmlChars::isClean(entry.name)) {
            // A record of it would make the database unreadable, and a path
            // with the character dropped would name no file.
            logLine(tr("    name holds a character XML does not allow, left out - %1")
                        .arg(dirPath + QLatin1Char('/') + visibleName(entry.name)));
            continue;
        }
        if (entry.isDir) {
            kids.append(entry);
            continue;
        }
        if (entry.isLink) {
            const QString target = QFileInfo(path).canonicalFilePath();
            if (!target.isEmpty() && !isOnStorage(target, m_storage)) {
                logLine(tr("    link out of the storage, left out - %1").arg(path));
                continue;
            }
        }
        const BookType type = bookType(path);
        if (type == NotBook) {
            // A kind of book the reader knows and we do not (a store's own
            // format on a PRS-T): the reader recorded it, so its record and
            // everything kept with it stay.
            const auto known = cache.find(path);
            if (known != cache.end() && known->inDatabase) {
                known->fromFile = true;
                kids.append(entry);
            }
            continue;
        }
        if (!m_media.readsBookType(type)) {
            const auto known = cache.constFind(path);
            if (known == cache.constEnd() || !known->inDatabase) {
                logLine(type == Fb2 ? tr("    not a book for this reader (convert it to EPUB with F9) - %1").arg(path)
                                    : tr("    not a book for this reader - %1").arg(path));
                continue;
            }
        }
        BookInfo info;
        BookReadError why = BookReadError::None;
        QString note;
        bool unreadable = false;
        const bool read = getBookInfo(info, cache, path, type, &why, &note);
        if (note == pdfProbeMissingText()) {
            if (!m_toldNoPdfProbe)
                logLine(note);
            m_toldNoPdfProbe = true;
        } else if (!note.isEmpty()) {
            logLine(tr("    not read       - %1: %2").arg(path, note));
        }
        if (!read) {
            // Gone between the listing and now: nothing to say.
            if (why == BookReadError::None || !QFileInfo::exists(path))
                continue;
            if (why == BookReadError::CannotRead) {
                // A flaky card may read next time; a record made now would
                // stand in for the book for good.
                logLine(tr("    can't read     - %1").arg(path));
                m_plan.cannotRead.append(path);
                continue;
            }
            // In its collection all the same, under its name, and read again
            // at every update until it reads.
            info = placeholderInfo(path, type);
            cache.insert(path, info);
            unreadable = true;
            logLine(tr("    unreadable     - %1").arg(path));
            m_plan.unreadable.append(path);
        }
        const bool isNew = info.fromFile && !info.inDatabase;
        // Gone between the listing and now: a reader that does not open the
        // file would still have given a record.
        if (isNew && !QFileInfo::exists(path)) {
            cache.remove(path);
            continue;
        }
        if (info.inDatabase && isPlaceholder(info, path, type))
            readPlaceholderAgain(path, type, info);
        cache[path].fromFile = true;
        kids.append(entry);
        if (isNew)
            noteNewBook(path, info, unreadable);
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
