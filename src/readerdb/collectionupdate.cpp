#include "readerdb/collectionupdate.h"
#include "readerdb/logpaths.h"

#include "books/pdfprobeclient.h"
#include "core/logsink.h"
#include "core/settings.h"
#include "core/visiblename.h"
#include "core/xmlchars.h"
#include "readerdb/collectionnames.h"
#include "readerdb/media.h"
#include "readerdb/transliteration.h"
#include "readerdb/xmltext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CollectionUpdate", text);
}

qint32 idOf(const XmlElement &e)
{
    return e.attribute(QStringLiteral("id")).toInt();
}

// Removed together with an ancestor earlier in the same pass?
bool isDetached(const XmlNode &n)
{
    XmlNode p = n;
    while (!p.parentNode().isNull())
        p = p.parentNode();
    return !p.isDocument();
}

bool hasTransliterationPrefix(const QString &author)
{
    return author.size() >= 3 && author.at(1) == QLatin1Char(':') && author.at(2) == QLatin1Char(' ');
}

} // namespace

CollectionUpdate::CollectionUpdate(Media &media, LogSink &log, Lister lister)
    : m_media(media)
    , m_log(log)
    , m_lister(lister ? std::move(lister) : Lister(&Platform::readDirectory))
{
}

QString CollectionUpdate::stampDate()
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
}

bool CollectionUpdate::run()
{
    if (!m_media.isLoaded())
        return false;

    m_log.appendHtml(QStringLiteral("<h3>%1</h3><br>").arg(tr("Scan for books")));
    m_log.pump();
    m_media.collections().clear();
    m_media.bookPaths().clear();
    m_plan = UpdatePlan();
    m_newBooks.clear();
    m_rereads.clear();
    m_media.setTextEdited(false);
    m_media.setPathKeyedChanges(PathKeyedChanges());
    m_pathKeyed.reset();
    if (!m_media.booksDbView())
        m_pathKeyed.emplace(m_media.deviceRoot(), m_media.isSdCard());
    m_dumps = settings().collect_debug;
    // A stopped earlier update may have removed the remembered first book.
    if (!m_media.firstBook().isNull() && isDetached(m_media.firstBook()))
        m_media.setFirstBook(m_media.elements(Media::BookElement).value(0));
    QStringList &dumps = m_media.stageDumps();
    dumps.clear();
    for (int i = 0; i < Media::StageCount; ++i)
        dumps.append(QString());

    removeCollections();
    dump(0);
    removeNonDatabaseRecords();
    dump(1);

    noteExternalEntities();
    m_idByPath = m_media.bookIdIndex();
    m_collectionDirs.clear();
    m_outOfIds = false;
    if (!scanStorage() || m_outOfIds)
        return false;
    // A scan stopped by Cancel met only part of the storage: going on would
    // list the records of the rest as missing, though nothing is removed.
    if (m_log.isCancelled())
        return cancelled();
    if (!settleNewBooks())
        return m_outOfIds ? false : cancelled();
    dump(2);

    if (!removeMissingMedia() || !removeMissingBooks())
        return cancelled(); // they stop only on Cancel
    pruneKeptCollections();
    dump(3);

    // With every book deleted the update still runs: the records of the
    // deleted books and their collections must go, or the reader keeps
    // listing them.
    const QList<XmlElement> books = m_media.elements(Media::BookElement);
    m_plan.booksLeft = int(books.size());
    m_media.setFirstBook(books.value(0));

    transliterate();
    dump(4);
    collectOthers();
    createCollections();
    if (m_outOfIds)
        return false;
    dump(5);

    if (!m_media.isSdCard())
        m_media.root().setAttribute(QStringLiteral("nextID"), QString::number(m_media.nextId()));
    stamp();
    dump(6);
    if (m_pathKeyed) {
        m_media.setPathKeyedChanges(m_pathKeyed->changes());
        if (!m_pathKeyed->cacheExtProblem().isEmpty())
            m_plan.leftAlone.append(m_pathKeyed->cacheExtProblem());
    }
    logSummary();
    return true;
}

void CollectionUpdate::logSummary()
{
    m_log.appendHtml(QStringLiteral("<br><h3>%1</h3><br>").arg(tr("Summary")));
    if (m_plan.booksLeft == 0 && !m_plan.removed.isEmpty()) {
        m_log.appendHtml(QStringLiteral("<font color=#ff0000><b>%1</b></font><br>")
                             .arg(QCoreApplication::translate("CollectionUpdate",
                                 "No book is left on this storage: OK removes all %n book record(s) "
                                 "from the database.",
                                 nullptr, int(m_plan.removed.size()))
                                      .toHtmlEscaped()));
    }
    // The plan's summary ends with one line per kept and per removed
    // collection; the log has them in its Collections section.
    const QStringList lines = m_plan.summaryLines();
    for (const QString &line :
        lines.mid(0, lines.size() - m_plan.collectionsKept.size() - m_plan.collectionsRemoved.size()))
        m_log.appendText(line + QLatin1Char('\n'));
    m_log.pump();
}

bool CollectionUpdate::cancelled()
{
    m_log.appendHtml(QStringLiteral("<br><font color=#ff0000><b>%1<br>%2</b></font><br>")
                         .arg(tr("Cancelled."), tr("Nothing has been changed.")));
    m_log.pump();
    return false;
}

void CollectionUpdate::dump(int stage)
{
    if (m_dumps)
        m_media.stageDumps()[stage] = XmlText::toText(m_media.doc());
}

void CollectionUpdate::formCollection(const QString &name, const QString &dirPath)
{
    const auto first = m_collectionDirs.constFind(name);
    if (first == m_collectionDirs.constEnd()) {
        m_collectionDirs.insert(name, dirPath);
        m_media.collections().insert(name, QList<qint32>());
        return;
    }
    // Dropping the earlier list would send its books to the others collection
    // without a word.
    m_log.appendText(
        tr("    merged collection - %1: books of %2 and %3\n").arg(name, first.value(), dirPath));
    m_log.pump();
}

qint32 CollectionUpdate::takeId()
{
    const qint32 id = m_media.newId();
    if (id != Media::NoId)
        m_plan.idsTaken.append(id);
    if (id == Media::NoId && !m_outOfIds) {
        m_outOfIds = true;
        m_log.appendHtml(QStringLiteral("<br><font color=#ff0000><b>%1</b></font><br>")
                             .arg(tr("Error: no free record id left in %1 - nothing changed")
                                      .arg(m_media.fileName().toHtmlEscaped())));
        m_log.pump();
    }
    return id;
}

// The parser reads no external entity (a database could otherwise make the
// program read any file); the places that use one are left empty, and the
// writer leaves out the DOCTYPE. The reader's own files have none.
void CollectionUpdate::noteExternalEntities()
{
    const QStringList &names = m_media.doc().externalEntities();
    if (names.isEmpty())
        return;
    m_log.appendText(tr("Warning: %1 has a DOCTYPE with external entities (%2): they were not read, "
                        "the places that use them are left empty, and the DOCTYPE is not written back\n")
                         .arg(m_media.fileName(), names.join(QStringLiteral(", "))));
    m_log.pump();
}

void CollectionUpdate::removeCollections()
{
    // Document order; a collection nested in another goes with it, as it
    // would when removing the first one again and again.
    m_oldCollections.clear();
    m_recordIdsBefore.clear();
    const bool keep = settings().keep_reader_collections;
    if (keep) {
        for (Media::ElementKind kind : {Media::BookElement, Media::PictureElement, Media::SoundElement}) {
            for (const XmlElement &e : m_media.elements(kind))
                m_recordIdsBefore.insert(idOf(e));
        }
    }
    const QString entryName = m_media.elementName(Media::EntryElement);
    for (const XmlElement &e : m_media.elements(Media::CollectionElement)) {
        if (isDetached(e))
            continue;
        OldCollection old;
        old.title = e.attribute(QStringLiteral("title"));
        const QString sourceKey = QStringLiteral("sourceid");
        old.madeOnReader = e.hasAttribute(sourceKey) && e.attribute(sourceKey) != QLatin1String("0");
        for (XmlElement entry = e.firstChildElement(entryName); !entry.isNull();
             entry = entry.nextSiblingElement(entryName))
            old.ids.append(idOf(entry));
        if (keep && old.madeOnReader) {
            // No folder stands for it: the user made it and orders it on the reader.
            old.kept = e;
            old.matched = true;
            m_oldCollections.append(old);
            continue;
        }
        m_oldCollections.append(old);
        e.parentNode().removeChild(e);
        m_media.releaseCollection(e);
    }
}

void CollectionUpdate::pruneKeptCollections()
{
    QSet<qint32> live;
    for (Media::ElementKind kind : {Media::BookElement, Media::PictureElement, Media::SoundElement}) {
        for (const XmlElement &e : m_media.elements(kind))
            live.insert(idOf(e));
    }
    const QString entryName = m_media.elementName(Media::EntryElement);
    for (OldCollection &old : m_oldCollections) {
        if (old.kept.isNull())
            continue;
        QList<XmlElement> gone;
        for (XmlElement entry = old.kept.firstChildElement(entryName); !entry.isNull();
             entry = entry.nextSiblingElement(entryName)) {
            const qint32 id = idOf(entry);
            if (!live.contains(id) || !m_recordIdsBefore.contains(id))
                gone.append(entry);
        }
        for (XmlElement &entry : gone)
            old.kept.removeChild(entry);
    }
}

void CollectionUpdate::planKeptCollections()
{
    const QString entryName = m_media.elementName(Media::EntryElement);
    for (const OldCollection &old : std::as_const(m_oldCollections)) {
        if (old.kept.isNull())
            continue;
        UpdatePlan::Collection kept;
        kept.title = old.title;
        kept.madeOnReader = true;
        QSet<qint32> after;
        for (XmlElement entry = old.kept.firstChildElement(entryName); !entry.isNull();
             entry = entry.nextSiblingElement(entryName)) {
            after.insert(idOf(entry));
            ++kept.books;
        }
        for (qint32 id : old.ids) {
            if (!after.contains(id) && m_recordIdsBefore.contains(id))
                kept.out.append(id);
        }
        m_plan.collectionsKept.append(kept);
        // The plan's words, in the Collections section rather than the summary.
        m_log.appendText(m_plan.keptLines().constLast() + QLatin1Char('\n'));
    }
}

void CollectionUpdate::removeNonDatabaseRecords()
{
    BookInfoCache &cache = m_media.cache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->inDatabase)
            ++it;
        else
            it = cache.erase(it);
    }
}

bool CollectionUpdate::removeMissingMedia()
{
    m_log.appendHtml(QStringLiteral("<br><h3>%1</h3><br>").arg(tr("Remove nonexistent media files")));
    m_log.pump();
    const QString root = QDir::cleanPath(m_media.deviceRoot()) + QLatin1Char('/');
    // A path that climbs out of the storage ("../../etc/passwd") names no
    // file the reader has, whatever exists there on this computer.
    const auto missing = [&root](const QString &path) {
        const QString full = QDir::cleanPath(root + path);
        return !full.startsWith(root) || !QFileInfo::exists(full);
    };
    QList<UpdatePlan::Book> removed;
    const bool done = removeRecords(m_media.elements(Media::PictureElement), missing, &removed)
        && removeRecords(m_media.elements(Media::SoundElement), missing, &removed);
    m_plan.mediaRemoved = int(removed.size());
    if (done && removed.isEmpty())
        m_log.appendText(tr("    none\n"));
    return done;
}

bool CollectionUpdate::removeMissingBooks()
{
    m_log.appendHtml(QStringLiteral("<br><h3>%1</h3><br>").arg(tr("Remove nonexistent books")));
    m_log.pump();
    const bool done = removeRecords(
        m_media.elements(Media::BookElement), [this](const QString &path) { return !scanMet(path); },
        &m_plan.removed);
    if (done && m_plan.removed.isEmpty())
        m_log.appendText(tr("    none\n"));
    return done;
}

bool CollectionUpdate::scanMet(const QString &path) const
{
    const BookInfoCache &cache = m_media.cache();
    const auto it = cache.constFind(m_media.deviceRoot() + QLatin1Char('/') + path);
    return it != cache.constEnd() && it->fromFile;
}

// Removes, and logs by path, each record found missing; records already gone
// with an ancestor are left alone. False when the user cancelled.
bool CollectionUpdate::removeRecords(const QList<XmlElement> &records,
    const std::function<bool(const QString &path)> &missing, QList<UpdatePlan::Book> *removed)
{
    for (const XmlElement &e : records) {
        if (!isDetached(e)) {
            const QString path = e.attribute(QStringLiteral("path"));
            if (missing(path)) {
                m_log.appendText((e.tagName() == m_media.elementName(Media::BookElement)
                                         ? tr("    removed book   - %1\n")
                                         : tr("    removed file   - %1\n"))
                                     .arg(visibleName(logPath(path, m_media.deviceRoot(), m_booksRoot))));
                if (removed)
                    removed->append({idOf(e), path});
                e.parentNode().removeChild(e);
                m_media.releaseRecord(e);
            }
        }
        m_log.pump();
        if (m_log.isCancelled())
            return false;
    }
    return true;
}

void CollectionUpdate::transliterate()
{
    const Settings &s = settings();
    // The "X: " author prefix and the title sorter are how a PRS-650 sorts;
    // a PRS-T would show the prefix as part of the author's name.
    if (m_media.booksDbView()) {
        for (const XmlElement &e : m_media.elements(Media::BookElement))
            m_media.bookPaths().insert(idOf(e), e.attribute(QStringLiteral("path")));
        return;
    }
    const QString authorKey = QStringLiteral("author");
    const QString sorterKey = QStringLiteral("titleSorter");
    for (XmlElement e : m_media.elements(Media::BookElement)) {
        m_media.bookPaths().insert(idOf(e), e.attribute(QStringLiteral("path")));
        const QString author = e.attribute(authorKey);
        if (s.translit_clear) {
            if (hasTransliterationPrefix(author))
                e.setAttribute(authorKey, author.mid(3));
            e.removeAttribute(sorterKey);
            continue;
        }
        if (s.translit_author && !author.isEmpty() && !hasTransliterationPrefix(author)) {
            const QString latin = Transliteration::letter(author.at(0));
            if (!latin.isEmpty())
                e.setAttribute(authorKey, latin + QLatin1String(": ") + author);
        }
        if (s.translit_title)
            e.setAttribute(sorterKey, Transliteration::text(e.attribute(QStringLiteral("title"))));
    }
}

void CollectionUpdate::collectOthers()
{
    const Settings &s = settings();
    if (!s.create_others)
        return;
    QSet<qint32> inCollection;
    for (const QList<qint32> &ids : qAsConst(m_media.collections()))
        for (qint32 id : ids)
            inCollection.insert(id);
    QList<qint32> others;
    const QMap<qint32, QString> &paths = m_media.bookPaths();
    for (auto it = paths.constBegin(); it != paths.constEnd(); ++it) {
        if (!inCollection.contains(it.key()))
            others.append(it.key());
    }
    if (!others.isEmpty())
        m_media.collections().insert(m_media.isCardStorage() ? s.others_sdname : s.others_prsname, others);
}

void CollectionUpdate::createCollections()
{
    const Settings &s = settings();
    const QString entryName = m_media.elementName(Media::EntryElement);
    const QString idKey = QStringLiteral("id");
    XmlTree &doc = m_media.doc();
    XmlElement container = m_media.container();
    const QMap<QString, QList<qint32>> &collections = m_media.collections();
    // Past the last point where Cancel can stop the update: the lines are
    // shown by the summary's one pump.
    m_log.appendHtml(QStringLiteral("<br><h3>%1</h3><br>").arg(tr("Collections")));
    for (auto it = collections.constBegin(); it != collections.constEnd(); ++it) {
        const QList<qint32> &ids = it.value();
        if (ids.isEmpty() && !s.create_empty_collections)
            continue;
        QString title = it.key();
        if (!s.coll_names_rule.isEmpty())
            title = s.coll_names_rule.apply(title);
        XmlElement coll = m_media.createRecord(Media::CollectionElement);
        // Directory names are checked, but index.name and the rule may
        // bring in anything.
        title = XmlChars::clean(title);
        coll.setAttribute(QStringLiteral("title"), title);
        coll.setAttribute(QStringLiteral("sourceid"), QStringLiteral("0"));
        const qint32 id = takeId();
        if (id == Media::NoId)
            return;
        coll.setAttribute(idKey, QString::number(id));
        for (qint32 id : ids) {
            XmlElement entry = doc.createElement(entryName);
            entry.setAttribute(idKey, QString::number(id));
            coll.appendChild(entry);
        }
        // No placeholder when no book is left: there is none to stand in.
        if (ids.isEmpty() && s.dummy_books_in_empty_collections && !m_media.firstBook().isNull()) {
            XmlElement entry = doc.createElement(entryName);
            entry.setAttribute(idKey, m_media.firstBook().attribute(idKey));
            coll.appendChild(entry);
        }
        container.appendChild(coll);
        QList<qint32> entries = ids;
        if (ids.isEmpty() && coll.hasChildNodes())
            entries.append(idOf(coll.firstChildElement()));
        planCollection(title, entries);
    }
    planKeptCollections();
    planRemovedCollections();
    logMadeAndRemovedCollections();
}

// A folder whose name file now says another name makes a collection of
// another title: the log says it was renamed (the title it had was the
// folder's own name, or it held the same books), where the plan (and the
// store) have one removed and one made.
void CollectionUpdate::logMadeAndRemovedCollections()
{
    QSet<int> renamedFrom; // indexes into collectionsRemoved
    for (const UpdatePlan::Collection &made : std::as_const(m_plan.collectionsMade)) {
        const QSet<qint64> books(made.in.cbegin(), made.in.cend());
        const QString folderName = QFileInfo(m_collectionDirs.value(made.title)).fileName();
        int from = -1;
        for (int i = 0; i < m_plan.collectionsRemoved.size(); ++i) {
            const UpdatePlan::Collection &removed = m_plan.collectionsRemoved.at(i);
            if (renamedFrom.contains(i) || removed.madeOnReader)
                continue;
            if (!folderName.isEmpty() && removed.title == folderName) {
                from = i;
                break;
            }
            const auto old = std::find_if(m_oldCollections.cbegin(), m_oldCollections.cend(),
                [&](const OldCollection &c) { return !c.matched && c.title == removed.title; });
            if (!books.isEmpty() && old != m_oldCollections.cend()
                && QSet<qint64>(old->ids.cbegin(), old->ids.cend()) == books) {
                from = i;
                break;
            }
        }
        if (from < 0) {
            m_log.appendText(tr("    new collection - %1\n").arg(visibleName(made.title)));
            continue;
        }
        renamedFrom.insert(from);
        m_log.appendText(
            tr("    renamed collection - %1 -> %2\n").arg(visibleName(m_plan.collectionsRemoved.at(from).title), visibleName(made.title)));
    }
    for (int i = 0; i < m_plan.collectionsRemoved.size(); ++i) {
        if (renamedFrom.contains(i))
            continue;
        const UpdatePlan::Collection &c = m_plan.collectionsRemoved.at(i);
        m_log.appendText((c.madeOnReader
                ? QCoreApplication::translate(
                    "UpdatePlan", "    removed collection - %1 (%n book(s), made on the reader)", nullptr, c.books)
                : QCoreApplication::translate("UpdatePlan", "    removed collection - %1 (%n book(s))", nullptr, c.books))
                .arg(c.title)
            + QLatin1Char('\n'));
    }
}

// One definition of "the same collection" for the log and the plan: the
// title as written, compared exactly.
void CollectionUpdate::planCollection(const QString &title, const QList<qint32> &ids)
{
    UpdatePlan::Collection planned;
    planned.title = title;
    planned.books = int(ids.size());
    const auto old = std::find_if(m_oldCollections.begin(), m_oldCollections.end(),
        [&title](const OldCollection &c) { return !c.matched && c.title == title; });
    if (old == m_oldCollections.end()) {
        planned.in = QList<qint64>(ids.cbegin(), ids.cend());
        m_plan.collectionsMade.append(planned); // logged with the removed ones: it may be a renamed one
        return;
    }
    old->matched = true;
    planned.madeOnReader = old->madeOnReader;
    const QSet<qint32> before(old->ids.cbegin(), old->ids.cend());
    const QSet<qint32> after(ids.cbegin(), ids.cend());
    for (qint32 id : ids) {
        if (!before.contains(id))
            planned.in.append(id);
    }
    for (qint32 id : old->ids) {
        if (!after.contains(id))
            planned.out.append(id);
    }
    planned.reordered = planned.in.isEmpty() && planned.out.isEmpty() && ids != old->ids;
    if (!planned.in.isEmpty() || !planned.out.isEmpty() || planned.reordered) {
        m_plan.collectionsChanged.append(planned);
        m_log.appendText(planned.reordered
                ? tr("    changed collection - %1: same books, another order\n").arg(visibleName(title))
                : tr("    changed collection - %1: books in: %2, out: %3\n")
                      .arg(visibleName(title))
                      .arg(planned.in.size())
                      .arg(planned.out.size()));
    }
}

// Folders are the collections, so one the scan does not make again goes
// (one made on the reader too, unless it is kept); the summary names each.
void CollectionUpdate::planRemovedCollections()
{
    for (const OldCollection &old : std::as_const(m_oldCollections)) {
        if (old.matched)
            continue;
        UpdatePlan::Collection removed;
        removed.title = old.title;
        removed.books = int(old.ids.size());
        removed.madeOnReader = old.madeOnReader;
        m_plan.collectionsRemoved.append(removed); // named in the summary
    }
}

void CollectionUpdate::stamp()
{
    XmlTree &doc = m_media.doc();
    QList<XmlNode> comments;
    for (XmlNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isComment())
            comments.append(n);
    }
    for (const XmlNode &n : comments)
        doc.removeChild(n);
    const QString text
        = QStringLiteral(" Created %1 by %2 version %3 ").arg(stampDate(), programName(), programVersion());
    XmlElement root = m_media.root();
    root.parentNode().insertBefore(doc.createComment(text), root);
}

bool updateCollections(
    Media &media, LogSink &log, QString *error, const CollectionUpdate::Lister &lister, UpdatePlan *plan)
{
    if (!media.isLoaded())
        return false;
    CollectionUpdate update(media, log, lister);
    const PdfProbeWaitPump pump([&log] { log.pump(); });
    if (update.run()) {
        if (plan)
            *plan = media.storePlan(update.plan());
        return true;
    }
    if (error)
        *error = update.errorString();
    QString reloadError;
    if (!media.reload(reloadError)) {
        log.appendHtml(QStringLiteral("<br><font color=#ff0000><b>%1</b></font><br>").arg(reloadError));
        log.pump();
    }
    return false;
}
