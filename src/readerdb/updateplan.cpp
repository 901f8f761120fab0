/*
 * Turns the record of one update into short log lines, a full text listing and JSON. The methods
 * only read the lists and counters, which have to be filled beforehand, and work out totals anew
 * on each call. summaryLines() builds on the counting methods and keptLines(), and toText() prints
 * each change and then appends that same summary. toJson() works from the lists directly and uses
 * fixed keys, while the summary and follower lines of the log are translated.
 */
#include "readerdb/updateplan.h"

#include "core/visiblename.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>

namespace {

// Supplies the translation context, as UpdatePlan is a plain struct without a tr() of its own.
// Texts with a plural count call translate() directly, because this wrapper takes no number.
QString tr(const char *text)
{
    return QCoreApplication::translate("UpdatePlan", text);
}

QJsonArray idArray(const QList<qint64> &ids)
{
    QJsonArray out;
    for (qint64 id : ids)
        out.append(id);
    return out;
}

QJsonArray bookArray(const QList<UpdatePlan::Book> &books)
{
    QJsonArray out;
    for (const UpdatePlan::Book &b : books)
        out.append(QJsonObject {{QStringLiteral("id"), b.id}, {QStringLiteral("path"), b.path}});
    return out;
}

// Empty lists and false flags are left out of the object, so a script has to read a missing key as
// empty or false. "title" and "books" are present each time.
QJsonArray collectionArray(const QList<UpdatePlan::Collection> &collections)
{
    QJsonArray out;
    for (const UpdatePlan::Collection &c : collections) {
        QJsonObject o {{QStringLiteral("title"), c.title}, {QStringLiteral("books"), c.books}};
        if (!c.in.isEmpty())
            o.insert(QStringLiteral("in"), idArray(c.in));
        if (!c.out.isEmpty())
            o.insert(QStringLiteral("out"), idArray(c.out));
        if (c.reordered)
            o.insert(QStringLiteral("reordered"), true);
        if (c.madeOnReader)
            o.insert(QStringLiteral("madeOnReader"), true);
        out.append(o);
    }
    return out;
}

QString followerName(const UpdatePlan::Follower &f)
{
    switch (f.kind) {
    case UpdatePlan::Follower::CacheExtEntry:
        return QCoreApplication::translate("UpdatePlan", "reading data");
    case UpdatePlan::Follower::Thumbnails:
        return QCoreApplication::translate("UpdatePlan", "cover");
    case UpdatePlan::Follower::Annotations:
        return QCoreApplication::translate("UpdatePlan", "notes");
    }
    return QString();
}

// Scripts match on these strings, so they are not translated, unlike those of followerName(). A
// new Kind needs a case in both functions, or it comes out as an empty string.
QString followerKey(UpdatePlan::Follower::Kind kind)
{
    switch (kind) {
    case UpdatePlan::Follower::CacheExtEntry:
        return QStringLiteral("cacheExtEntry");
    case UpdatePlan::Follower::Thumbnails:
        return QStringLiteral("thumbnails");
    case UpdatePlan::Follower::Annotations:
        return QStringLiteral("annotations");
    }
    return QString();
}

QJsonArray followerArray(const QList<UpdatePlan::Follower> &followers)
{
    QJsonArray out;
    for (const UpdatePlan::Follower &f : followers)
        out.append(QJsonObject {{QStringLiteral("what"), followerKey(f.kind)}, {QStringLiteral("from"), f.from},
            {QStringLiteral("to"), f.to}, {QStringLiteral("blocked"), f.blocked}});
    return out;
}

// Under a "book moved" line of the plan: one line per thing that follows.
QString followerText(const UpdatePlan::Follower &f)
{
    // An entry stays in one file, so only that file is named. A folder or file shows both places
    // when it moves, but only the old one when blocked, since the new one follows in brackets:
    // "covers/a -> covers/b" against "covers/a (covers/b exists)".
    const QString what = f.kind == UpdatePlan::Follower::CacheExtEntry
        ? QStringLiteral("entry in %1").arg(f.from)
        : (f.blocked ? f.from : QStringLiteral("%1 -> %2").arg(f.from, f.to));
    if (!f.blocked)
        return QStringLiteral("  follows         %1").arg(what);
    return QStringLiteral("  stays           %1 (%2)")
        .arg(what,
            f.kind == UpdatePlan::Follower::CacheExtEntry ? QStringLiteral("the new path has an entry already")
                                                          : QStringLiteral("%1 exists").arg(f.to));
}

// {12, 15} becomes "12 15". An empty list gives an empty string, so a toText() line then shows
// nothing after "in:" or "out:".
QString idList(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The list holds renames too, so this counts the entries not flagged as renamed: of 5 entries with
// 2 renamed, 3 are moved and renamedCount() gives the other 2. caseOnly plays no part.
int UpdatePlan::movedCount() const
{
    return int(std::count_if(moved.cbegin(), moved.cend(), [](const Move &m) { return !m.renamed; }));
}

int UpdatePlan::renamedCount() const
{
    return int(moved.size()) - movedCount();
}

QStringList UpdatePlan::followLines(const Move &move)
{
    QStringList follow, stay;
    // Each follower lands in one of two lists by its blocked flag. A free cover and blocked notes
    // give two lines, "cover" in the first and "notes" in the second; a book without followers
    // gives none.
    for (const Follower &f : move.follow)
        (f.blocked ? stay : follow).append(followerName(f));
    QStringList lines;
    if (!follow.isEmpty())
        lines.append(tr("        moved with it: %1").arg(follow.join(QStringLiteral(", "))));
    if (!stay.isEmpty())
        lines.append(tr("        left in place, its new place is taken: %1").arg(stay.join(QStringLiteral(", "))));
    return lines;
}

QStringList UpdatePlan::keptLines() const
{
    QStringList lines;
    for (const Collection &c : collectionsKept) {
        // When removed books leave the collection, their number is passed to translate() for %n,
        // which also picks the plural form; the title then fills %1.
        lines.append(c.out.isEmpty()
                ? tr("    kept collection - %1 (made on the reader)").arg(visibleName(c.title))
                : QCoreApplication::translate("UpdatePlan",
                    "    kept collection - %1 (made on the reader; %n removed book(s) leave it)", nullptr,
                    int(c.out.size()))
                      .arg(visibleName(c.title)));
    }
    return lines;
}

QStringList UpdatePlan::summaryLines() const
{
    QStringList lines;
    // This line and the one with the collection counts appear even with zeros; the lines between
    // them appear only when there is something to report.
    lines.append(tr("Books: %1 added, %2 moved, %3 renamed, %4 removed, %5 unreadable, %6 left")
                     .arg(added.size())
                     .arg(movedCount())
                     .arg(renamedCount())
                     .arg(removed.size())
                     .arg(unreadable.size())
                     .arg(booksLeft));
    if (!reread.isEmpty())
        lines.append(tr("Books now readable, their title and author read again: %1").arg(reread.size()));
    if (!cannotRead.isEmpty())
        lines.append(tr("Files that could not be read, left without a record: %1").arg(cannotRead.size()));
    // Counts followers, not books: one book whose cover and notes both move adds 2.
    int following = 0, blocked = 0;
    for (const Move &m : moved) {
        for (const Follower &f : m.follow)
            ++(f.blocked ? blocked : following);
    }
    if (following > 0 || blocked > 0)
        lines.append(tr("Covers, notes and reading data of moved books: %1 follow, %2 left in place")
                         .arg(following)
                         .arg(blocked));
    for (const QString &l : leftAlone)
        lines.append(tr("    left alone - %1").arg(l));
    lines.append(tr("Collections: %1 made, %2 changed, %3 removed")
                     .arg(collectionsMade.size())
                     .arg(collectionsChanged.size())
                     .arg(collectionsRemoved.size()));
    lines += keptLines();
    for (const Collection &c : collectionsRemoved) {
        lines.append(c.madeOnReader
                ? QCoreApplication::translate(
                    "UpdatePlan", "    removed collection - %1 (%n book(s), made on the reader)", nullptr, c.books)
                      .arg(visibleName(c.title))
                : QCoreApplication::translate("UpdatePlan", "    removed collection - %1 (%n book(s))", nullptr, c.books)
                      .arg(visibleName(c.title)));
    }
    return lines;
}

QString UpdatePlan::toText() const
{
    QString out;
    // Names as the log shows them: one entry, one line.
    const auto line = [&out](const QString &text) { out += text + QLatin1Char('\n'); };
    for (const Book &b : added)
        line(QStringLiteral("book added        %1 %2").arg(b.id).arg(visibleName(b.path)));
    for (const Move &m : moved) {
        // The label is 17 characters wide and the template adds a space, which matches the 18 of
        // the other book lines. Both names go in with one arg() call, so a "%4" inside a path is
        // not taken for a placeholder.
        line(QStringLiteral("%1 %2 %3 -> %4")
                 .arg(m.renamed ? QStringLiteral("book renamed     ") : QStringLiteral("book moved       "))
                 .arg(m.id)
                 .arg(visibleName(m.from), visibleName(m.to)));
        for (const Follower &f : m.follow)
            line(followerText(f));
    }
    for (const Book &b : removed)
        line(QStringLiteral("book removed      %1 %2").arg(b.id).arg(visibleName(b.path)));
    for (const Book &b : reread)
        line(QStringLiteral("book now readable %1 %2").arg(b.id).arg(visibleName(b.path)));
    for (const QString &p : unreadable)
        line(QStringLiteral("book unreadable   %1").arg(visibleName(p)));
    for (const QString &p : cannotRead)
        line(QStringLiteral("book not read     %1").arg(visibleName(p)));
    for (const Collection &c : collectionsMade)
        line(QStringLiteral("collection made    %1 (books: %2)").arg(visibleName(c.title)).arg(c.books));
    for (const Collection &c : collectionsChanged)
        line(QStringLiteral("collection changed %1 (books: %2, in: %3, out: %4%5)")
                 .arg(visibleName(c.title))
                 .arg(c.books)
                 .arg(idList(c.in), idList(c.out),
                     c.reordered ? QStringLiteral(", reordered") : QString()));
    for (const Collection &c : collectionsRemoved)
        line(QStringLiteral("collection removed %1 (books: %2%3)")
                 .arg(visibleName(c.title))
                 .arg(c.books)
                 .arg(c.madeOnReader ? QStringLiteral(", made on the reader") : QString()));
    for (const Collection &c : collectionsKept)
        line(QStringLiteral("collection kept    %1 (books: %2%3, made on the reader)")
                 .arg(visibleName(c.title))
                 .arg(c.books)
                 .arg(c.out.isEmpty() ? QString() : QStringLiteral(", out: ") + idList(c.out)));
    // The list of ids is skipped when empty, but the count on the last line is printed even when
    // it is 0.
    if (!idsTaken.isEmpty())
        line(QStringLiteral("ids taken          %1").arg(idList(idsTaken)));
    // Removed and kept collections show up a second time here, after their change lines above.
    for (const QString &s : summaryLines())
        line(s);
    line(tr("Record ids taken: %1").arg(idsTaken.size()));
    return out;
}

// Paths and titles go out as the plan holds them, without visibleName(). mediaRemoved is reported
// here, while the text forms leave it out.
QJsonObject UpdatePlan::toJson() const
{
    QJsonArray moves;
    for (const Move &m : moved) {
        QJsonObject o {{QStringLiteral("id"), m.id}, {QStringLiteral("from"), m.from},
            {QStringLiteral("to"), m.to}, {QStringLiteral("caseOnly"), m.caseOnly},
            {QStringLiteral("renamed"), m.renamed}};
        // Present only when the move has followers, like "leftAlone" below; the other lists are
        // written even when empty.
        if (!m.follow.isEmpty())
            o.insert(QStringLiteral("follow"), followerArray(m.follow));
        moves.append(o);
    }
    // Two keys differ from their fields: "nowReadable" comes from reread and "notRead" from
    // cannotRead.
    QJsonObject out {
        {QStringLiteral("added"), bookArray(added)},
        {QStringLiteral("moved"), moves},
        {QStringLiteral("removed"), bookArray(removed)},
        {QStringLiteral("nowReadable"), bookArray(reread)},
        {QStringLiteral("unreadable"), QJsonArray::fromStringList(unreadable)},
        {QStringLiteral("notRead"), QJsonArray::fromStringList(cannotRead)},
        {QStringLiteral("mediaRemoved"), mediaRemoved},
        {QStringLiteral("collectionsMade"), collectionArray(collectionsMade)},
        {QStringLiteral("collectionsChanged"), collectionArray(collectionsChanged)},
        {QStringLiteral("collectionsRemoved"), collectionArray(collectionsRemoved)},
        {QStringLiteral("collectionsKept"), collectionArray(collectionsKept)},
        {QStringLiteral("idsTaken"), idArray(idsTaken)},
        {QStringLiteral("booksLeft"), booksLeft},
    };
    if (!leftAlone.isEmpty())
        out.insert(QStringLiteral("leftAlone"), QJsonArray::fromStringList(leftAlone));
    return out;
}
