/*
 * Recognises, counts and copies the reader's own state, from XML book records and from the tables
 * of a books.db. Both describe() functions sort what they find into kinds, add up the counts in a
 * map keyed by a fixed rank, and let join() turn that map into one line of text. The ranking makes
 * the text independent of the order in which children or tables turn up. prstRows() supplies the
 * per-table counts for the database form, and cloneInto() carries a node from one XML document to
 * another.
 */
#include "readerdb/history/readerstate.h"

#include "readerdb/booksdb.h"
#include "readerdb/sqlitedb.h"

#include <QCoreApplication>
#include <QMap>

namespace {

// One phrase per kind of thing, in a fixed order.
QString phrase(const QString &kind, int n)
{
    // Position, layout and thumbnail read the same whatever `n` is; the other kinds show the
    // number.
    if (kind == QLatin1String("position"))
        return QCoreApplication::translate("ReaderState", "position");
    if (kind == QLatin1String("bookmark"))
        return QCoreApplication::translate("ReaderState", "%n bookmark(s)", nullptr, n);
    if (kind == QLatin1String("history"))
        return QCoreApplication::translate("ReaderState", "%n history entries", nullptr, n);
    if (kind == QLatin1String("note"))
        return QCoreApplication::translate("ReaderState", "%n note(s)", nullptr, n);
    if (kind == QLatin1String("markup"))
        return QCoreApplication::translate("ReaderState", "%n markup(s)", nullptr, n);
    if (kind == QLatin1String("layout"))
        return QCoreApplication::translate("ReaderState", "layout");
    if (kind == QLatin1String("thumbnail"))
        return QCoreApplication::translate("ReaderState", "thumbnail");
    return QCoreApplication::translate("ReaderState", "%n other item(s)", nullptr, n);
}

QString join(const QMap<int, QPair<QString, int>> &parts)
{
    QStringList out;
    // The map iterates by ascending key, which is the rank from orderOf().
    for (const auto &p : parts)
        out.append(phrase(p.first, p.second));
    return out.join(QStringLiteral(", "));
}

int orderOf(const QString &kind)
{
    static const QStringList order = {QStringLiteral("position"), QStringLiteral("bookmark"),
        QStringLiteral("note"), QStringLiteral("markup"), QStringLiteral("history"), QStringLiteral("layout"),
        QStringLiteral("thumbnail"), QStringLiteral("other")};
    const int i = order.indexOf(kind);
    // An unknown kind shares the last rank, that of "other".
    return i < 0 ? order.size() - 1 : i;
}

void add(QMap<int, QPair<QString, int>> &parts, const QString &kind, int n)
{
    // A rank seen for the first time starts at a count of 0, so repeated calls for one kind add
    // up.
    auto &p = parts[orderOf(kind)];
    p.first = kind;
    p.second += n;
}

QString kindOfChild(const QString &name)
{
    // Drops a namespace prefix: "x:Bookmarks" becomes "bookmarks", which the prefix test below
    // takes as "bookmark". Without a colon indexOf gives -1, and the whole name stays.
    const QString local = name.mid(name.indexOf(QLatin1Char(':')) + 1).toLower();
    for (const char *k : {"bookmark", "history", "layout", "thumbnail", "markup", "note"}) {
        if (local.startsWith(QLatin1String(k)))
            return QLatin1String(k);
    }
    return QStringLiteral("other");
}

QString kindOfTable(const QString &table)
{
    if (table == QLatin1String("current_position"))
        return QStringLiteral("position");
    if (table == QLatin1String("bookmark"))
        return QStringLiteral("bookmark");
    if (table == QLatin1String("annotation"))
        return QStringLiteral("note");
    // Two tables may share a kind, and describe() then adds their rows: 2 in freehand and 1 in
    // deleted_markups give 3 markups.
    if (table == QLatin1String("freehand") || table == QLatin1String("deleted_markups"))
        return QStringLiteral("markup");
    if (table == QLatin1String("history") || table == QLatin1String("dic_histories"))
        return QStringLiteral("history");
    if (table == QLatin1String("layout_cache"))
        return QStringLiteral("layout");
    return QStringLiteral("other");
}

} // namespace

namespace ReaderState {

const QStringList &positionAttributes()
{
    static const QStringList names = {QStringLiteral("page"), QStringLiteral("pageOffset"), QStringLiteral("part"),
        QStringLiteral("scale")};
    return names;
}

bool hasState(const XmlElement &book)
{
    // A child element of whatever name counts as state, even one that describe() would call
    // "other".
    if (!book.firstChildElement().isNull())
        return true;
    for (const QString &a : positionAttributes()) {
        // Presence is enough; a page of "0" counts too.
        if (book.hasAttribute(a))
            return true;
    }
    return false;
}

QString describe(const XmlElement &book)
{
    QMap<int, QPair<QString, int>> parts;
    for (const QString &a : positionAttributes()) {
        if (book.hasAttribute(a)) {
            add(parts, QStringLiteral("position"), 1);
            // The attributes together make up one position, so the first one found settles it.
            break;
        }
    }
    for (XmlElement c = book.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        // A history element holds its entries as children.
        const QString kind = kindOfChild(c.tagName());
        int n = 0;
        if (kind == QLatin1String("history"))
            for (XmlElement e = c.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                ++n;
        // A history element with three entries counts 3, and an empty one still counts 1, as does
        // each child of another kind.
        add(parts, kind, std::max(n, 1));
    }
    return join(parts);
}

// Builds the copy recursively with nodes created by `doc`. The result is not attached anywhere
// yet; the caller appends it. Nodes other than text, comments and elements give a null node, which
// the recursion leaves out.
XmlNode cloneInto(XmlTree &doc, const XmlNode &from)
{
    if (from.isText())
        return doc.createText(from.nodeValue());
    if (from.isComment())
        return doc.createComment(from.nodeValue());
    if (!from.isElement())
        return XmlNode();
    const XmlElement source = from.toElement();
    XmlElement copy = doc.createElement(source.tagName());
    for (const auto &a : source.attributes())
        copy.setAttribute(a.first, a.second);
    for (XmlNode c = source.firstChild(); !c.isNull(); c = c.nextSibling()) {
        const XmlNode child = cloneInto(doc, c);
        if (!child.isNull())
            copy.appendChild(child);
    }
    return copy;
}

bool prstRows(const QString &file, PrstRows &out, QString &error)
{
    // Cleared first so that no counts of an earlier file remain. After a failure it may hold the
    // tables read so far, so it is to be used on true alone.
    out.clear();
    SqliteDb db;
    if (!db.open(file, true)) {
        error = db.errorString();
        return false;
    }
    for (const QString &table : BooksDb::contentTables()) {
        // A missing table or one without content_id is passed over, not treated as an error.
        // SQLite ignores case in column names, hence the comparison without it.
        if (!db.hasTable(table) || !db.columns(table).contains(QStringLiteral("content_id"), Qt::CaseInsensitive))
            continue;
        // The table name is put into the text because SQL parameters cannot stand for names. Rows
        // without a book are excluded, as they would otherwise form a group of their own.
        SqliteDb::Statement s = db.prepare(
            QStringLiteral("SELECT content_id, COUNT(*) FROM %1 WHERE content_id IS NOT NULL GROUP BY content_id")
                .arg(table));
        if (!s.isValid()) {
            error = db.errorString();
            return false;
        }
        while (s.step())
            out[s.int64(0)][table] = int(s.int64(1));
    }
    return true;
}

QString describe(const QHash<QString, int> &rows)
{
    QMap<int, QPair<QString, int>> parts;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        const QString kind = kindOfTable(it.key());
        // However many rows current_position has for the book, it has one position.
        add(parts, kind, kind == QLatin1String("position") ? 1 : it.value());
    }
    return join(parts);
}

} // namespace ReaderState
