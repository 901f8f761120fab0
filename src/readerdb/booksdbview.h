#pragma once
// A PRS-T library seen by the collection update: its rows as the document
// the update works on (the media.xml form, with ids of its own), and the
// document after the update turned back into rows to write, with the ids
// they get in books.db.

#include "readerdb/booksdb.h"
#include "readerdb/updateplan.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Media;

class BooksDbView
{
public:
    BooksDbView() = default;
    // `card`: new rows get the SD card's ids and source_id.
    BooksDbView(BooksDbContent content, bool card);

    // The rows as media.xml text: book i has id i + 1, collections follow.
    QString toXml() const;

    // What writing the update's document changes, with books.db ids.
    BooksDbChanges changes(const Media &media) const;
    // The update's plan with books.db ids in place of the document's.
    UpdatePlan translate(const UpdatePlan &plan, const Media &media) const;

    const BooksDbContent &content() const { return m_content; }
    // The time of the file a row of the document stands for, as the row
    // has it (ms since the epoch, the library's offset taken off); none
    // for a new book or a row without one.
    std::optional<qint64> fileTime(qint32 documentId) const;
    bool isCard() const { return m_card; }

private:
    struct Doc;
    Doc read(const Media &media) const;
    // Second rows of one file (the reader recorded it twice) take what the
    // update did to the first: row index -> the first row's path now. A row
    // whose first was removed is not in it.
    QHash<int, QString> followers(const Doc &doc) const;
    qint64 firstNewId(qint64 last) const;

    BooksDbContent m_content;
    bool m_card = false;
    // What the document said of each row and collection when it was made:
    // a title cleaned for XML is not a change the update made.
    QSet<qint64> m_bookIds; // every row's
    QList<QString> m_viewTitles;
    QList<QString> m_viewAuthors;
    QList<QString> m_viewCollectionTitles;
    // Rows naming the same file as an earlier row: no record of their own.
    QSet<int> m_secondRows;
};
