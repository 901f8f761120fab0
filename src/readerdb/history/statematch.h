#pragma once
// Which book of a history copy is which book of today: the same path, then
// the update's pairing of moved books.

#include <QList>
#include <QPair>
#include <QString>

namespace StateMatch {

struct Book
{
    QString path;
    QString size;
    QString author;
    QString title;
};

// (copy index, today index) pairs.
QList<QPair<int, int>> match(const QList<Book> &copy, const QList<Book> &today);

} // namespace StateMatch
