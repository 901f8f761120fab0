#pragma once
// Reading a book file's metadata once per panel: getBookInfo consults the
// panel's cache and otherwise calls the reader for the file's type.

#include "books/bookinfo.h"

class QDateTime;

// Fills `info` (passed in with default values) for the file at `path` of the
// given type; true when filled. Successful reads are stored in `cache`, and a
// cached path is answered from there without looking at the file. On false,
// `error` (when given) says whether the content or the file was at fault.
// `note` gets what kept a book that still gave values from giving its own
// (a PDF the probe could not read).
bool getBookInfo(BookInfo &info, BookInfoCache &cache, const QString &path, BookType type,
    BookReadError *error = nullptr, QString *note = nullptr);

// Sets the series of `info` (a record getBookInfo gave for `path`) from the
// book file when the record does not know it yet, as one from the reader's
// database does not: the file is read once, and the cached record keeps what
// it said. A file that cannot be read leaves the record as it was.
void fillBookSeries(BookInfo &info, BookInfoCache &cache, const QString &path, BookType type);

// True when getBookInfo answers without waiting for the PDF probe: the
// window asks the probe with requestPdfInfo first (see pdfinfo.h) instead.
bool bookInfoAtHand(const BookInfoCache &cache, const QString &path, BookType type);

// What a book without metadata is recorded as: author "Unknown", title the
// file name without its last suffix (PDF, RTF and TXT that name none,
// unreadable books).
bool readPlainInfo(const QString &path, BookInfo &info);
// "my.book.pdf" -> "my.book", "Dr. Who - Story.txt" -> "Dr. Who - Story";
// a name without a suffix, or only one (".txt"), is kept whole.
QString plainTitle(const QString &fileName);
// What the book readers give for a book that names no author ("Unknown", as
// the books without metadata) or no title (its file name, as those too):
// a blank line in the reader's list says nothing. `fileName` may be a path.
void fillMissingNames(BookInfo &info, const QString &fileName);

// The form the reader's database and firmware use:
// "ddd, dd MMM yyyy hh:mm:ss GMT" in UTC with English names.
QString formatBookDate(const QDateTime &time);
