/*
 * Pairs the books of a copy with today's books and returns index pairs, copy first. Equal paths
 * are settled first; what remains on both sides goes to BookPairing with size, author and title. A
 * book of either list appears in at most one pair of the first pass.
 */
#include "readerdb/history/statematch.h"

#include "readerdb/bookpairing.h"

#include <QHash>

namespace StateMatch {

QList<QPair<int, int>> match(const QList<Book> &copy, const QList<Book> &today)
{
    QList<QPair<int, int>> out;
    QHash<QString, int> todayByPath;
    for (int i = 0; i < today.size(); ++i)
        todayByPath.insert(today.at(i).path, i);
    QList<bool> todayTaken(today.size(), false);
    QList<int> copyLeft;
    for (int i = 0; i < copy.size(); ++i) {
        const auto it = todayByPath.constFind(copy.at(i).path);
        if (it != todayByPath.constEnd() && !todayTaken.at(*it)) {
            todayTaken[*it] = true;
            out.append({i, *it});
        } else {
            copyLeft.append(i);
        }
    }
    QList<BookPairing::Record> records;
    for (int i : std::as_const(copyLeft)) {
        const Book &b = copy.at(i);
        records.append({b.path, b.size, b.author, b.title});
    }
    QList<BookPairing::File> files;
    QList<int> todayLeft;
    for (int i = 0; i < today.size(); ++i) {
        if (todayTaken.at(i))
            continue;
        const Book &b = today.at(i);
        bool ok = false;
        // The size is text here; one that is not a number is passed on as -1.
        const qint64 size = b.size.toLongLong(&ok);
        files.append({b.path, ok ? size : -1, b.author, b.title});
        todayLeft.append(i);
    }
    // The pairs index the shortened lists and are translated back: with copyLeft {0, 2} and
    // todayLeft {1}, the pair (1, 0) becomes (2, 1).
    for (const auto &p : BookPairing::pair(records, files))
        out.append({copyLeft.at(p.first), todayLeft.at(p.second)});
    return out;
}

} // namespace StateMatch
