/*
 * Detects that a reader's database has lost reading state which a stored copy still has, and
 * brings it back. Step wraps one update: before() looks for an offer and asks the user, after()
 * applies it to the updated records, so the two must be called in that order on the same object.
 * For an XML database the state is copied into the document in memory, while for books.db the work
 * goes to StatePrst, which defers it to a callback. Finding and restoring pair books by the same
 * matching.
 */
#include "readerdb/history/statetransfer.h"

#include "core/logsink.h"
#include "core/userprompt.h"
#include "core/replacefile.h"
#include "readerdb/booksdbview.h"
#include "readerdb/history/historydescribe.h"
#include "readerdb/history/historykeeper.h"
#include "readerdb/history/historystore.h"
#include "readerdb/history/statecacheext.h"
#include "readerdb/history/statematch.h"
#include "readerdb/history/stateprst.h"
#include "readerdb/history/storagekey.h"
#include "readerdb/media.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

StateMatch::Book xmlBook(const XmlElement &e)
{
    return {e.attribute(QStringLiteral("path")), e.attribute(QStringLiteral("size")),
        e.attribute(QStringLiteral("author")), e.attribute(QStringLiteral("title"))};
}

// Keeps the order of the elements, so the index pairs from the matching apply to the element list
// too.
QList<StateMatch::Book> xmlBooks(const QList<XmlElement> &elements)
{
    QList<StateMatch::Book> out;
    for (const XmlElement &e : elements)
        out.append(xmlBook(e));
    return out;
}

// A missing sourceid and a sourceid of "0" both count as not made on the reader.
bool madeOnReader(const XmlElement &collection)
{
    return collection.hasAttribute(QStringLiteral("sourceid"))
        && collection.attribute(QStringLiteral("sourceid")) != QLatin1String("0");
}

// Needs the id map of all matched books, including those whose own state was not copied, because a
// collection may hold any of them.
void bringBackCollections(Media &media, const Media &kept, const QHash<QString, QString> &todayIdByCopyId,
    StatePlan &plan)
{
    // A collection whose title exists today is not brought back. The set holds today's titles
    // alone and is not extended below.
    QSet<QString> titles;
    for (const XmlElement &c : media.elements(Media::CollectionElement))
        titles.insert(c.attribute(QStringLiteral("title")));
    // The copy may use another namespace prefix than today's document, so entries are looked up by
    // the copy's name and created with today's.
    const QString entryName = kept.elementName(Media::EntryElement);
    for (const XmlElement &c : kept.elements(Media::CollectionElement)) {
        if (!madeOnReader(c) || titles.contains(c.attribute(QStringLiteral("title"))))
            continue;
        QStringList ids;
        for (XmlElement e = c.firstChildElement(entryName); !e.isNull(); e = e.nextSiblingElement(entryName)) {
            // An entry whose book has no match today yields an empty id and is dropped.
            const QString id = todayIdByCopyId.value(e.attribute(QStringLiteral("id")));
            if (!id.isEmpty())
                ids.append(id);
        }
        // Tested before an id is requested, so a collection left without books doesn't use one up.
        if (ids.isEmpty())
            continue;
        const qint32 newId = media.newId();
        // No ids are left, so the remaining collections are given up. Those already made stay.
        if (newId == Media::NoId)
            return;
        XmlElement made = media.doc().createElement(media.elementName(Media::CollectionElement));
        for (const auto &a : c.attributes())
            made.setAttribute(a.first, a.second);
        // Must follow the attribute loop, which has just copied the old id over.
        made.setAttribute(QStringLiteral("id"), QString::number(newId));
        for (const QString &id : std::as_const(ids)) {
            XmlElement entry = media.doc().createElement(media.elementName(Media::EntryElement));
            entry.setAttribute(QStringLiteral("id"), id);
            made.appendChild(entry);
        }
        media.container().appendChild(made);
        // Registers the ids of the new collection and its entries. It runs after the entries are
        // appended, as it reads them from the element.
        media.collectIds(made);
        plan.collections.append({c.attribute(QStringLiteral("title")), int(ids.size())});
    }
}

bool bringBackXml(Media &media, const LoadedCopy &kept, StatePlan &plan, QString &error)
{
    const QList<XmlElement> copyBooks = kept.media->elements(Media::BookElement);
    const QList<XmlElement> todayBooks = media.elements(Media::BookElement);
    QHash<QString, QString> todayIdByCopyId;
    QHash<QString, QString> todayPathByCopyPath;
    for (const auto &p : StateMatch::match(xmlBooks(copyBooks), xmlBooks(todayBooks))) {
        const XmlElement from = copyBooks.at(p.first);
        XmlElement to = todayBooks.at(p.second);
        // Both maps are filled before the state checks, because collections and notes depend on
        // matched books without state as well.
        todayIdByCopyId.insert(from.attribute(QStringLiteral("id")), to.attribute(QStringLiteral("id")));
        todayPathByCopyPath.insert(from.attribute(QStringLiteral("path")), to.attribute(QStringLiteral("path")));
        if (!ReaderState::hasState(from))
            continue;
        const QString path = to.attribute(QStringLiteral("path"));
        // State of today wins over the copy's; the book is reported and left alone.
        if (ReaderState::hasState(to)) {
            plan.readSince.append(path);
            continue;
        }
        // Just the position attributes are taken over, so id, path and the other attributes remain
        // today's.
        for (const QString &a : ReaderState::positionAttributes()) {
            if (from.hasAttribute(a))
                to.setAttribute(a, from.attribute(a));
        }
        for (XmlNode c = from.firstChild(); !c.isNull(); c = c.nextSibling()) {
            // A node belongs to its own document, so it is cloned into today's before it can be
            // appended. A null clone is passed over.
            const XmlNode child = ReaderState::cloneInto(media.doc(), c);
            if (!child.isNull())
                to.appendChild(child);
        }
        const QString oldPath = from.attribute(QStringLiteral("path"));
        plan.brought.append({to.attribute(QStringLiteral("id")).toLongLong(), path,
            from.attribute(QStringLiteral("id")).toLongLong(), oldPath == path ? QString() : oldPath,
            ReaderState::describe(from)});
    }
    bringBackCollections(media, *kept.media, todayIdByCopyId, plan);
    // Notes and markups of the x50 readers live beside the database, keyed
    // by path; they are written once the database is.
    const QString ext = QFileInfo(media.fileName()).absolutePath() + QStringLiteral("/cacheExt.xml");
    QByteArray bytes;
    if (!StateCacheExt::plan(plan.copy, ext, todayPathByCopyPath, plan.notes, bytes, error))
        return false;
    if (!plan.notes.isEmpty()) {
        // The new content is already complete in memory; the callback captures it by value and
        // writes it later. Without notes to restore no callback is set.
        media.setAfterWrite([ext, bytes](QString &why) { return ReplacingFile::write(ext, bytes, &why); });
    }
    return true;
}

} // namespace

namespace StateTransfer {

QString Offer::text() const
{
    return QCoreApplication::translate("StateTransfer", "The reader's database was made anew since %1: the reading state of %2 books can be brought back.")
        .arg(copy.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
        .arg(books);
}

// The first copy that has the right kind, holds state and loads decides the result. Older ones are
// not tried after it.
std::optional<Offer> find(const Media &media, const HistoryStore &store)
{
    const QString kind = HistoryKeeper::kindOf(media);
    // State only grows while the reader keeps its database: a copy is read
    // only when today's database has fewer books with state than it had.
    int withStateNow = 0;
    if (const BooksDbView *view = media.booksDbView()) {
        ReaderState::PrstRows rows;
        QString error;
        // If today's rows can't be read, the count stays 0 and rules out no copy at this point.
        if (ReaderState::prstRows(media.fileName(), rows, error)) {
            for (const BooksDbContent::Book &b : view->content().books)
                withStateNow += rows.contains(b.id) ? 1 : 0;
        }
    } else {
        for (const XmlElement &b : media.elements(Media::BookElement))
            withStateNow += ReaderState::hasState(b) ? 1 : 0;
    }
    for (const HistoryCopy &c :
        HistoryDescribe::describedCopies(store, StorageKey::forRoot(HistoryKeeper::storageRootOf(media)))) {
        if (c.damaged || c.kind != kind || c.withState <= 0)
            continue;
        // With 12 books in the copy and 12 or more today the search ends here, without loading the
        // copy.
        if (c.withState <= withStateNow)
            return std::nullopt;
        const LoadedCopy kept = HistoryDescribe::load(c);
        // A copy that fails to load is passed over, and the next one is tried.
        if (!kept.ok())
            continue;
        Offer offer;
        offer.copy = c;
        if (kept.media) {
            // Matched as the bring-back matches: a book moved since counts too.
            const QList<XmlElement> copyBooks = kept.media->elements(Media::BookElement);
            const QList<XmlElement> todayBooks = media.elements(Media::BookElement);
            for (const auto &p : StateMatch::match(xmlBooks(copyBooks), xmlBooks(todayBooks))) {
                if (ReaderState::hasState(copyBooks.at(p.first)) && !ReaderState::hasState(todayBooks.at(p.second)))
                    ++offer.books;
            }
        } else {
            offer.books = StatePrst::lostCount(media, kept);
        }
        // The totals can differ although no matched book lost anything, for instance when books
        // with state were deleted. Then there is nothing to offer.
        if (offer.books <= 0)
            return std::nullopt;
        return offer;
    }
    return std::nullopt;
}

bool bringBack(Media &media, const Offer &offer, StatePlan &plan, QString &error)
{
    plan = StatePlan();
    // Has to be set before the branches below, since the XML one reads the copy from the plan.
    plan.copy = offer.copy;
    const LoadedCopy kept = HistoryDescribe::load(offer.copy);
    if (!kept.ok()) {
        error = QCoreApplication::translate("StateTransfer", "the copy of %1 does not load: %2").arg(offer.copy.id, kept.error);
        return false;
    }
    // A loaded document marks an XML copy; without one the copy's state is in database rows.
    if (kept.media)
        return bringBackXml(media, kept, plan, error);
    return StatePrst::plan(media, offer.copy, kept, plan, error);
}

void Step::before(Media &media, UserPrompt &prompt)
{
    // Drops a callback left from an earlier run, which this update's save would otherwise carry
    // out.
    media.setAfterWrite({});
    m_offer = find(media, HistoryStore());
    // The question is asked only if there is an offer. The offer's text is escaped because the
    // prompt's message contains HTML.
    m_wanted = m_offer
        && prompt.question(QCoreApplication::translate("StateTransfer", "Reader's state"),
               m_offer->text().toHtmlEscaped() + QStringLiteral("<br><br>")
                   + QCoreApplication::translate("StateTransfer", "Bring it back with this update?"),
               UserPrompt::Yes | UserPrompt::No, UserPrompt::Yes)
            == UserPrompt::Yes;
}

// Returns true as well when there was no offer or the user declined, so false means a wanted
// restore failed.
bool Step::after(Media &media, LogSink &log)
{
    if (!m_offer || !m_wanted)
        return true;
    StatePlan plan;
    QString error;
    if (!bringBack(media, *m_offer, plan, error)) {
        log.appendHtml(QStringLiteral("<br><font color=#ff0000><b>%1</b></font><br>")
                           .arg(QCoreApplication::translate("StateTransfer", "The reader's state was not brought back: %1").arg(error).toHtmlEscaped()));
        return false;
    }
    log.appendText(QLatin1Char('\n') + plan.toText());
    return true;
}

} // namespace StateTransfer
