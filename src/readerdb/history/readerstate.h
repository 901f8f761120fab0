#pragma once
// What of a reader database is the reader's own state rather than the
// library: on the PRS-650 family a record's reading attributes and the
// children the reader adds to it; on the PRS-T the rows of the content
// tables. The history counts it, and brings it back after a rebuild.

#include "readerdb/xmltree.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ReaderState {

// The reading attributes of a book record (where the book is open, how it
// is shown).
const QStringList &positionAttributes();
// Whether the record carries any state of the reader.
bool hasState(const XmlElement &book);
// "position, 3 bookmarks, 2 history entries", for the plan.
QString describe(const XmlElement &book);

// A deep copy of `from`, a node of another document, made in `doc`.
XmlNode cloneInto(XmlTree &doc, const XmlNode &from);

// Content rows per book of a PRS-T books.db: content_id -> table -> rows.
using PrstRows = QHash<qint64, QHash<QString, int>>;
// Counts the rows of every content table of `file`; false with the reason.
bool prstRows(const QString &file, PrstRows &out, QString &error);
// "position, 3 bookmarks, 12 notes" from a book's rows per table.
QString describe(const QHash<QString, int> &rows);

} // namespace ReaderState
