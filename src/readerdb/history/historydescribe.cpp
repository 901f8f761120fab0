/*
 * Reads kept database files back and counts what they hold. load checks a copy's files against
 * their recorded hashes and hands the database to loadDatabase, which fills either the XML
 * document or the PRS-T rows. describe turns that result into counts or a damage reason, and
 * describedCopies does so for copies not yet described and saves what it learnt.
 */
#include "readerdb/history/historydescribe.h"

#include "books/bookinfo.h"
#include "readerdb/history/historystore.h"
#include "readerdb/media.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

namespace {

// Books and records with state of a loaded XML document.
void countXml(const Media &media, HistoryCopy &copy)
{
    const QList<XmlElement> books = media.elements(Media::BookElement);
    copy.books = int(books.size());
    copy.collections = int(media.elements(Media::CollectionElement).size());
    // Starts at 0, since -1 stands for a copy nobody has looked at.
    copy.withState = 0;
    for (const XmlElement &b : books) {
        if (ReaderState::hasState(b))
            ++copy.withState;
    }
}

} // namespace

// These are defaulted here, where Media is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
LoadedCopy::LoadedCopy() = default;
LoadedCopy::~LoadedCopy() = default;
LoadedCopy::LoadedCopy(LoadedCopy &&) noexcept = default;
LoadedCopy &LoadedCopy::operator=(LoadedCopy &&) noexcept = default;

namespace HistoryDescribe {

LoadedCopy load(const HistoryCopy &copy)
{
    LoadedCopy out;
    // A copy already marked damaged is not read again; its stored reason becomes the error.
    if (copy.damaged) {
        out.error = copy.damage;
        return out;
    }
    for (const HistoryCopy::File &f : copy.files) {
        QFile file(copy.dir + QLatin1Char('/') + f.name);
        if (!file.open(QIODevice::ReadOnly)) {
            out.error = QCoreApplication::translate("History", "the file %1 cannot be read: %2").arg(f.name, file.errorString());
            return out;
        }
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // The recorded hash is lower-case hex, as toHex gives it, so the two compare directly.
        if (!hash.addData(&file) || hash.result().toHex() != f.sha1) {
            out.error = QCoreApplication::translate("History", "the file %1 is not the one that was kept").arg(f.name);
            return out;
        }
    }
    return loadDatabase(copy.kind, copy.databaseFile(), copy.storageRoot);
}

LoadedCopy loadDatabase(const QString &kind, const QString &file, const QString &storageRoot)
{
    LoadedCopy out;
    if (kind == QLatin1String("books.db")) {
        QString error;
        if (!BooksDb::read(file, storageRoot, out.rows, error)
            || !ReaderState::prstRows(file, out.state, error))
            out.error = error;
        return out;
    }
    QFile f(file);
    // The size is tested first, so an oversized file is never read into memory.
    if (f.size() > Media::MaxFileSize || !f.open(QIODevice::ReadOnly)) {
        out.error = QCoreApplication::translate("History", "the file %1 cannot be read").arg(file);
        return out;
    }
    out.cache = std::make_unique<BookInfoCache>();
    out.records = std::make_unique<QList<BookInfo>>();
    // Media works on the cache and the record list owned by the same LoadedCopy; being declared
    // last of the three, it is destroyed first.
    out.media = std::make_unique<Media>(*out.cache, *out.records);
    QString error;
    if (!out.media->loadBytes(kind == QLatin1String("cache.xml"), storageRoot, QString(), file,
            f.readAll(), error)) {
        out.error = out.media->loadError().reason.isEmpty() ? error : out.media->loadError().reason;
        out.media.reset();
    }
    return out;
}

void describe(HistoryCopy &copy)
{
    const LoadedCopy loaded = load(copy);
    if (!loaded.ok()) {
        copy.damaged = true;
        copy.damage = loaded.error;
        return;
    }
    // A set media means an XML document; otherwise the counts come from the rows.
    if (loaded.media) {
        countXml(*loaded.media, copy);
        return;
    }
    copy.books = int(loaded.rows.books.size());
    copy.collections = int(loaded.rows.collections.size());
    copy.withState = 0;
    for (const BooksDbContent::Book &b : loaded.rows.books) {
        if (loaded.state.contains(b.id))
            ++copy.withState;
    }
}

QList<HistoryCopy> describedCopies(const HistoryStore &store, const QString &storage)
{
    QList<HistoryCopy> list = store.copies(storage);
    for (HistoryCopy &c : list) {
        if (c.isDescribed())
            continue;
        describe(c);
        store.saveDescription(c); // a read-only history is listed all the same
    }
    return list;
}

} // namespace HistoryDescribe
