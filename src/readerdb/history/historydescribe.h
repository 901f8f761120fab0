#pragma once
// A look inside the copies of the history: what each holds (books,
// collections, records with the reader's state) and whether it still loads.

#include "books/bookinfo.h"
#include "readerdb/history/historycopy.h"
#include "readerdb/history/readerstate.h"
#include "readerdb/booksdb.h"

#include <QList>
#include <QString>

#include <memory>

class HistoryStore;
class Media;

// A copy's database read back: the XML document, or the PRS-T rows.
struct LoadedCopy
{
    LoadedCopy();
    ~LoadedCopy();
    LoadedCopy(LoadedCopy &&) noexcept;
    LoadedCopy &operator=(LoadedCopy &&) noexcept;

    // The Media's cache and record list, which must outlive it.
    std::unique_ptr<BookInfoCache> cache;
    std::unique_ptr<QList<BookInfo>> records;
    std::unique_ptr<Media> media; // media.xml / cache.xml
    BooksDbContent rows; // books.db
    ReaderState::PrstRows state; // books.db
    QString error; // why it does not load; empty when it does

    bool ok() const { return error.isEmpty(); }
};

namespace HistoryDescribe {

// Reads a database file of that kind ("media.xml", "cache.xml",
// "books.db") as a load would; `storageRoot` is where its paths start.
LoadedCopy loadDatabase(const QString &kind, const QString &file, const QString &storageRoot);
// Reads the copy's files (checking them against the description) and its
// database as a load would.
LoadedCopy load(const HistoryCopy &copy);
// Fills in the counts, or marks the copy damaged.
void describe(HistoryCopy &copy);
// Every copy of a storage, newest first, described; a description learnt
// here is saved with the copy so the next listing need not read it again.
QList<HistoryCopy> describedCopies(const HistoryStore &store, const QString &storage);

} // namespace HistoryDescribe
