#include "readerdb/booksdbview.h"

#include "core/xmlchars.h"
#include "readerdb/media.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// An attribute value that reads back as the same string: the parser would
// turn a line break or tab into a space.
QString attr(const QString &value)
{
    QString out = XmlChars::clean(value).toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    out.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    out.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    return out;
}

qint32 idOf(const XmlElement &e)
{
    return e.attribute(QStringLiteral("id")).toInt();
}

} // namespace

struct BooksDbView::Doc
{
    struct Book
    {
        qint32 id = 0;
        QString path, title, author, size, mime;
    };
    struct Collection
    {
        QString title;
        QList<qint32> members;
        int row = -1; // a row the reader made, kept by the update
    };
    QList<Book> books;
    QList<Collection> collections;
    QList<qint32> newBooks; // document ids of the books that have no row yet, ascending
    QHash<qint32, qint64> realIds; // document id -> books.db id, new books included
};

BooksDbView::BooksDbView(BooksDbContent content, bool card)
    : m_content(std::move(content))
    , m_card(card)
{
    for (const BooksDbContent::Book &b : std::as_const(m_content.books)) {
        m_bookIds.insert(b.id);
        m_viewTitles.append(XmlChars::clean(b.title));
        m_viewAuthors.append(XmlChars::clean(b.author));
    }
    for (const BooksDbContent::Collection &c : std::as_const(m_content.collections))
        m_viewCollectionTitles.append(XmlChars::clean(c.title));
    QSet<QString> paths;
    for (int i = 0; i < m_content.books.size(); ++i) {
        const QString &path = m_content.books.at(i).path;
        if (!path.isEmpty() && paths.contains(path))
            m_secondRows.insert(i);
        paths.insert(path);
    }
}

QString BooksDbView::toXml() const
{
    const int bookCount = int(m_content.books.size());
    const int total = bookCount + int(m_content.collections.size());
    QHash<qint64, int> local;
    local.reserve(bookCount);
    QString text;
    text.reserve(qsizetype(bookCount) * 200 + 1024);
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xdbLite nextID=\"%1\">\n<records>\n")
                .arg(total + 1);
    for (int i = 0; i < bookCount; ++i) {
        const BooksDbContent::Book &b = m_content.books.at(i);
        // A second row of the same file is no book of its own: it follows
        // the first one (see followers()), and its document id stays unused.
        if (m_secondRows.contains(i))
            continue;
        local.insert(b.id, i + 1);
        text += QStringLiteral("<cache:text id=\"%1\" path=\"%2\" title=\"%3\" author=\"%4\" size=\"%5\" mime=\"%6\"/>\n")
                    .arg(i + 1)
                    .arg(attr(b.path), attr(b.title), attr(b.author), b.size < 0 ? QString() : QString::number(b.size),
                        attr(BooksDb::mimeType(b.path)));
    }
    for (int i = 0; i < m_content.collections.size(); ++i) {
        const BooksDbContent::Collection &c = m_content.collections.at(i);
        // The update keeps one the reader made, as it keeps a PRS-650's whose
        // "sourceid" is not "0".
        text += QStringLiteral("<cache:playlist id=\"%1\" title=\"%2\" sourceid=\"%3\">")
                    .arg(bookCount + i + 1)
                    .arg(attr(c.title), c.uuid.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        for (qint64 member : c.members) {
            // A membership of a row that does not exist is dropped with the collection's rewrite.
            if (const int id = local.value(member))
                text += QStringLiteral("<cache:item id=\"%1\"/>").arg(id);
        }
        text += QStringLiteral("</cache:playlist>\n");
    }
    text += QStringLiteral("</records>\n</xdbLite>\n");
    return text;
}

qint64 BooksDbView::firstNewId(qint64 last) const
{
    return (m_card ? std::max(last, BooksDb::CardIdBase - 1) : last) + 1;
}

BooksDbView::Doc BooksDbView::read(const Media &media) const
{
    Doc doc;
    const int bookCount = int(m_content.books.size());
    for (const XmlElement &e : media.elements(Media::BookElement)) {
        Doc::Book b;
        b.id = idOf(e);
        b.path = e.attribute(QStringLiteral("path"));
        b.title = e.attribute(QStringLiteral("title"));
        b.author = e.attribute(QStringLiteral("author"));
        b.size = e.attribute(QStringLiteral("size"));
        b.mime = e.attribute(QStringLiteral("mime"));
        doc.books.append(b);
        if (b.id >= 1 && b.id <= bookCount)
            doc.realIds.insert(b.id, m_content.books.at(b.id - 1).id);
        else
            doc.newBooks.append(b.id);
    }
    // Ids were handed out in scan order: the rows are added in that order.
    std::sort(doc.newBooks.begin(), doc.newBooks.end());
    qint64 next = firstNewId(m_content.lastBookId);
    for (qint32 id : std::as_const(doc.newBooks))
        doc.realIds.insert(id, next++);
    const QString entryName = media.elementName(Media::EntryElement);
    for (const XmlElement &e : media.elements(Media::CollectionElement)) {
        Doc::Collection c;
        c.title = e.attribute(QStringLiteral("title"));
        // Only a kept one says "made on the reader": the update writes "0".
        const int row = idOf(e) - bookCount - 1;
        if (e.attribute(QStringLiteral("sourceid")) != QLatin1String("0") && row >= 0
            && row < m_content.collections.size() && !m_content.collections.at(row).uuid.isEmpty())
            c.row = row;
        for (XmlElement item = e.firstChildElement(entryName); !item.isNull();
             item = item.nextSiblingElement(entryName))
            c.members.append(idOf(item));
        doc.collections.append(c);
    }
    return doc;
}

BooksDbChanges BooksDbView::changes(const Media &media) const
{
    Doc doc = read(media);
    BooksDbChanges out;
    out.sourceId = m_card ? 1 : 0;
    out.now = QDateTime::currentMSecsSinceEpoch();
    const int bookCount = int(m_content.books.size());
    QList<bool> kept(bookCount, false);
    for (const Doc::Book &b : doc.books) {
        const qint64 real = doc.realIds.value(b.id);
        if (b.id < 1 || b.id > bookCount) {
            BooksDbChanges::NewBook n;
            n.id = real;
            n.path = b.path;
            n.title = b.title;
            n.author = b.author;
            n.size = b.size.toLongLong();
            n.mime = BooksDb::mimeType(b.path);
            const QFileInfo file(media.deviceRoot() + QLatin1Char('/') + b.path);
            n.modified = file.lastModified().toMSecsSinceEpoch() + m_content.dateOffset;
            out.added.append(n);
            continue;
        }
        const int row = b.id - 1;
        kept[row] = true;
        const BooksDbContent::Book &before = m_content.books.at(row);
        if (b.path != before.path)
            out.moved.append({real, b.path});
        const bool sizeChanged = !b.size.isEmpty() && b.size.toLongLong() != before.size;
        if (b.title != m_viewTitles.at(row) || b.author != m_viewAuthors.at(row) || sizeChanged) {
            BooksDbChanges::Retitle r;
            r.id = real;
            r.title = b.title;
            r.author = b.author;
            if (sizeChanged) {
                // A book read again: the row takes the file as it is now.
                r.size = b.size.toLongLong();
                const QFileInfo file(media.deviceRoot() + QLatin1Char('/') + b.path);
                r.modified = file.lastModified().toMSecsSinceEpoch() + m_content.dateOffset;
            }
            out.retitled.append(r);
        }
    }
    // A second row of a moved file moves with it: its bookmarks and notes are the reader's as well.
    const QHash<int, QString> follow = followers(doc);
    for (int row = 0; row < bookCount; ++row) {
        if (kept.at(row))
            continue;
        const auto it = follow.constFind(row);
        if (it == follow.constEnd())
            out.removedBooks.append(m_content.books.at(row).id);
        else if (*it != m_content.books.at(row).path)
            out.moved.append({m_content.books.at(row).id, *it});
    }

    // A kept collection of the reader is its own row, untouched but for the
    // memberships of removed books, which go with the books.
    QList<bool> matched(m_content.collections.size(), false);
    QSet<qint64> removed(out.removedBooks.cbegin(), out.removedBooks.cend());
    for (Doc::Collection &c : doc.collections) {
        // A copy of it (made in the preview) is a collection of its own.
        if (c.row < 0 || matched.at(c.row)) {
            c.row = -1;
            continue;
        }
        matched[c.row] = true;
        const BooksDbContent::Collection &before = m_content.collections.at(c.row);
        QList<qint64> members, left;
        for (qint32 id : c.members)
            members.append(doc.realIds.value(id));
        for (qint64 id : before.members) {
            if (m_bookIds.contains(id) && !removed.contains(id))
                left.append(id);
        }
        if (members != left)
            out.changedCollections.append({before.id, before.title, members});
    }
    // The same collection is the one with the same title, first come first
    // matched, as the update's plan decides it.
    qint64 nextCollection = firstNewId(m_content.lastCollectionId);
    for (const Doc::Collection &c : doc.collections) {
        if (c.row >= 0)
            continue;
        QList<qint64> members;
        for (qint32 id : c.members)
            members.append(doc.realIds.value(id));
        int old = -1;
        for (int i = 0; i < m_content.collections.size(); ++i) {
            if (!matched.at(i) && m_viewCollectionTitles.at(i) == c.title) {
                old = i;
                break;
            }
        }
        if (old < 0) {
            out.newCollections.append({nextCollection++, c.title, members});
            continue;
        }
        matched[old] = true;
        const BooksDbContent::Collection &before = m_content.collections.at(old);
        if (before.members != members)
            out.changedCollections.append({before.id, before.title, members});
    }
    for (int i = 0; i < m_content.collections.size(); ++i) {
        if (!matched.at(i))
            out.removedCollections.append(m_content.collections.at(i).id);
    }
    return out;
}

QHash<int, QString> BooksDbView::followers(const Doc &doc) const
{
    const int bookCount = int(m_content.books.size());
    QHash<QString, QString> now; // the first row's path before -> its path in the document
    for (const Doc::Book &b : doc.books) {
        if (b.id >= 1 && b.id <= bookCount)
            now.insert(m_content.books.at(b.id - 1).path, b.path);
    }
    QHash<int, QString> out;
    for (int row : m_secondRows) {
        const auto it = now.constFind(m_content.books.at(row).path);
        if (it != now.constEnd())
            out.insert(row, *it);
    }
    return out;
}

UpdatePlan BooksDbView::translate(const UpdatePlan &plan, const Media &media) const
{
    const Doc doc = read(media);
    const int bookCount = int(m_content.books.size());
    // Removed rows are no longer in the document: their ids come from the view.
    const auto real = [&](qint64 id) -> qint64 {
        if (id >= 1 && id <= bookCount)
            return m_content.books.at(int(id) - 1).id;
        return doc.realIds.value(qint32(id), id);
    };
    UpdatePlan out = plan;
    // The plan says what is written: second rows of one file, which the
    // update never saw, go where their first row goes.
    const QHash<int, QString> follow = followers(doc);
    QList<int> seconds = m_secondRows.values();
    std::sort(seconds.begin(), seconds.end());
    for (int row : std::as_const(seconds)) {
        const QString &path = m_content.books.at(row).path;
        const auto it = follow.constFind(row);
        if (it == follow.constEnd()) {
            out.removed.append({row + 1, path});
            continue;
        }
        ++out.booksLeft;
        if (*it == path)
            continue;
        UpdatePlan::Move m;
        m.id = row + 1;
        m.from = path;
        m.to = *it;
        for (const UpdatePlan::Move &first : std::as_const(plan.moved)) {
            if (first.from == m.from) {
                m.caseOnly = first.caseOnly;
                m.renamed = first.renamed;
            }
        }
        out.moved.append(m);
    }
    for (UpdatePlan::Book &b : out.added)
        b.id = real(b.id);
    for (UpdatePlan::Book &b : out.removed)
        b.id = real(b.id);
    for (UpdatePlan::Book &b : out.reread)
        b.id = real(b.id);
    for (UpdatePlan::Move &m : out.moved)
        m.id = real(m.id);
    for (QList<UpdatePlan::Collection> *list :
        {&out.collectionsMade, &out.collectionsChanged, &out.collectionsRemoved, &out.collectionsKept}) {
        for (UpdatePlan::Collection &c : *list) {
            for (qint64 &id : c.in)
                id = real(id);
            for (qint64 &id : c.out)
                id = real(id);
        }
    }
    // The book ids books.db hands out (its collections count apart).
    out.idsTaken.clear();
    for (qint32 id : doc.newBooks)
        out.idsTaken.append(doc.realIds.value(id));
    return out;
}

std::optional<qint64> BooksDbView::fileTime(qint32 documentId) const
{
    if (documentId < 1 || documentId > m_content.books.size())
        return std::nullopt;
    const BooksDbContent::Book &b = m_content.books.at(documentId - 1);
    if (b.modified <= 0)
        return std::nullopt;
    return b.modified - m_content.dateOffset;
}
