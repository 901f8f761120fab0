/*
 * Plans and carries out putting a kept database copy back on a storage. plan compares the copy's
 * records with the files and the database now on the storage, and either sets a refusal or lists
 * what comes back, goes or is left out. write takes that plan, builds the new database bytes,
 * keeps the present files in the history, and only then replaces the database and the files kept
 * with it. Records whose book file is missing are dropped from the bytes written, never from the
 * copy itself.
 */
#include "readerdb/history/historyrestore.h"

#include "core/replacefile.h"
#include "readerdb/booksdb.h"
#include "readerdb/history/historydescribe.h"
#include "readerdb/history/historystore.h"
#include "readerdb/history/storagekey.h"
#include "readerdb/media.h"
#include "readerdb/sqlitedb.h"
#include "readerdb/xmltext.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Gives the book paths in record order from whichever form was loaded: the path attributes of the
// XML records, or the path column of the rows. The paths are relative to the storage root, as plan
// joins them to it.
QStringList recordPaths(const LoadedCopy &db)
{
    QStringList out;
    if (db.media) {
        for (const XmlElement &b : db.media->elements(Media::BookElement))
            out.append(b.attribute(QStringLiteral("path")));
    } else {
        for (const BooksDbContent::Book &b : db.rows.books)
            out.append(b.path);
    }
    return out;
}

// An unreadable file gives an empty array, which cannot equal a recorded 40-digit hash, so plan
// then reports the file as changed.
QByteArray sha1Of(const QString &file)
{
    QFile f(file);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QByteArray();
    return hash.result().toHex();
}

// The copy's XML without the records of missing files (and their entries
// in collections), as the save writes a document.
bool xmlWithout(const LoadedCopy &db, const QSet<QString> &leftOut, QByteArray &out, QString &error)
{
    // The records are removed from the loaded document itself, so `db` no longer matches the copy
    // afterwards. write loads the copy for its own use, and the file in the history stays as it
    // was.
    Media &media = *db.media;
    // Collection entries refer to a book by id and not by path, so the ids of the removed records
    // are gathered for the second loop. If the record with id 12 goes, the entries with id 12 go
    // too.
    QSet<QString> ids;
    for (const XmlElement &b : media.elements(Media::BookElement)) {
        if (!leftOut.contains(b.attribute(QStringLiteral("path"))))
            continue;
        ids.insert(b.attribute(QStringLiteral("id")));
        b.parentNode().removeChild(b);
    }
    for (const XmlElement &e : media.elements(Media::EntryElement)) {
        if (ids.contains(e.attribute(QStringLiteral("id"))))
            e.parentNode().removeChild(e);
    }
    // Stays false when the declared encoding lacks a character of the text; the restore then stops
    // before anything on the storage is written.
    bool complete = false;
    out = XmlText::encode(XmlText::toText(media.doc(), XmlText::declaredEncoding(media.doc())),
        XmlText::declaredEncoding(media.doc()), &complete);
    if (!complete)
        error = QCoreApplication::translate("History", "the copy holds characters its encoding cannot represent");
    return complete;
}

// The copy's books.db without the rows of missing files and what hangs on them.
bool dbWithout(const QString &copyFile, const LoadedCopy &db, const QSet<QString> &leftOut, QByteArray &out,
    QString &error)
{
    // The rows are deleted in a temporary copy, so the one in the history keeps matching its hash.
    // The folder is removed when the function returns.
    QTemporaryDir work;
    const QString file = work.path() + QStringLiteral("/books.db");
    if (!work.isValid() || !QFile::copy(copyFile, file)) {
        error = QCoreApplication::translate("History", "cannot make a working copy of %1").arg(copyFile);
        return false;
    }
    SqliteDb sql;
    // One transaction covers all the deletions. An early return leaves it uncommitted, and the
    // working file is thrown away with its folder.
    if (!sql.open(file, false) || !sql.exec(QStringLiteral("BEGIN"))) {
        error = sql.errorString();
        return false;
    }
    for (const BooksDbContent::Book &b : db.rows.books) {
        if (!leftOut.contains(b.path))
            continue;
        // The rows that refer to the book through content_id go before the book's own row, in the
        // content tables as well as in the collections.
        QStringList tables = BooksDb::contentTables();
        tables.append(QStringLiteral("collections"));
        for (const QString &t : std::as_const(tables)) {
            // A table this database lacks is skipped, as preparing a statement on it would fail.
            if (!sql.hasTable(t))
                continue;
            SqliteDb::Statement s = sql.prepare(QStringLiteral("DELETE FROM %1 WHERE content_id = ?").arg(t));
            s.bind(1, b.id);
            if (!s.exec()) {
                error = sql.errorString();
                return false;
            }
        }
        SqliteDb::Statement s = sql.prepare(QStringLiteral("DELETE FROM books WHERE _id = ?"));
        s.bind(1, b.id);
        if (!s.exec()) {
            error = sql.errorString();
            return false;
        }
    }
    if (!sql.exec(QStringLiteral("COMMIT"))) {
        error = sql.errorString();
        return false;
    }
    // The connection is closed before the file is read as plain bytes, so that SQLite is done with
    // it.
    sql.close();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    out = f.readAll();
    return true;
}

} // namespace

QString RestorePlan::toText() const
{
    QString out = QCoreApplication::translate("History", "Restore %1 of %2 (%3, kept by %4 for \"%5\") to %6\n")
                      .arg(copy.kind, copy.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                          copy.id, copy.program, copy.reason, target);
    // A copy from another storage that was not forced adds nothing here, because the refusal below
    // already names that storage.
    if (otherStorage)
        out += forced ? QCoreApplication::translate("History", "  the copy was kept from another storage (%1); written here as --force-storage says\n")
                            .arg(copy.storage)
                      : QString();
    // plan returns as soon as it sets a refusal, before it fills the lists, so there is nothing
    // more to print.
    if (!refusal.isEmpty())
        return out + QCoreApplication::translate("History", "  refused: %1\n").arg(refusal);
    if (unchanged)
        out += QCoreApplication::translate("History", "  the file on the storage already holds this copy\n");
    for (const QString &p : booksBack)
        out += QCoreApplication::translate("History", "  book back        - %1\n").arg(p);
    for (const QString &p : booksGone)
        out += QCoreApplication::translate("History", "  book gone        - %1\n").arg(p);
    for (const QString &p : leftOut)
        out += QCoreApplication::translate("History", "  left out (no file) - %1\n").arg(p);
    out += QCoreApplication::translate("History", "%1 books back, %2 gone, %3 left out without their files\n")
               .arg(booksBack.size())
               .arg(booksGone.size())
               .arg(leftOut.size());
    return out;
}

QJsonObject RestorePlan::toJson() const
{
    return {{QStringLiteral("copy"), copy.toJson()}, {QStringLiteral("target"), target},
        {QStringLiteral("otherStorage"), otherStorage}, {QStringLiteral("forced"), forced},
        {QStringLiteral("booksBack"), QJsonArray::fromStringList(booksBack)},
        {QStringLiteral("booksGone"), QJsonArray::fromStringList(booksGone)},
        {QStringLiteral("leftOut"), QJsonArray::fromStringList(leftOut)},
        {QStringLiteral("unchanged"), unchanged}, {QStringLiteral("refusal"), refusal}};
}

namespace HistoryRestore {

RestorePlan plan(const HistoryCopy &copy, const QString &storageRoot, bool forceStorage)
{
    RestorePlan p;
    p.copy = copy;
    p.storageRoot = storageRoot;
    p.storageKey = StorageKey::forRoot(storageRoot);
    // The first file is the database; its path from the storage it was kept on is applied to the
    // root given here.
    p.target = copy.files.isEmpty() ? QString() : QDir(storageRoot).filePath(copy.files.first().storagePath);
    p.otherStorage = copy.storage != p.storageKey;
    // Set only when the force was needed: forcing a copy onto its own storage leaves it false.
    p.forced = p.otherStorage && forceStorage;
    if (p.otherStorage && !forceStorage) {
        p.refusal = QCoreApplication::translate("History", "the copy was kept from another storage (%1); name this one with --force-storage to write "
                       "it here")
                        .arg(copy.storage);
        return p;
    }
    // Loading also checks the hashes of all the copy's files, so an altered cacheExt.xml refuses
    // the restore too.
    const LoadedCopy kept = HistoryDescribe::load(copy);
    if (!kept.ok()) {
        p.refusal = QCoreApplication::translate("History", "the copy is damaged: %1").arg(kept.error);
        return p;
    }
    // A restore replaces a database that exists; it does not create one on a storage without it.
    if (!QFileInfo(p.target).isFile()) {
        p.refusal = QCoreApplication::translate("History", "%1 is not on the storage").arg(p.target);
        return p;
    }
    // A present database that does not load is no obstacle. It counts as having no records, so
    // each kept book whose file exists is listed as back and none as gone.
    const LoadedCopy now = HistoryDescribe::loadDatabase(copy.kind, p.target, storageRoot);
    const QStringList keptPaths = recordPaths(kept);
    const QStringList nowList = now.ok() ? recordPaths(now) : QStringList();
    const QSet<QString> nowPaths(nowList.begin(), nowList.end());
    // Example: the copy lists A, B and C, the storage's database lists B and D, and the file of C
    // is missing. C is left out, A comes back, B is in no list, and the loop below finds D gone.
    for (const QString &path : keptPaths) {
        if (!QFileInfo::exists(QDir(storageRoot).filePath(path)))
            p.leftOut.append(path);
        else if (!nowPaths.contains(path))
            p.booksBack.append(path);
    }
    const QSet<QString> keptSet(keptPaths.begin(), keptPaths.end());
    for (const QString &path : nowList) {
        if (!keptSet.contains(path))
            p.booksGone.append(path);
    }
    p.booksGone.sort();
    // Compares the database file alone; the files kept with it are not looked at.
    p.unchanged = sha1Of(p.target) == copy.files.first().sha1;
    return p;
}

bool write(const RestorePlan &plan, HistoryStore &store, QString &error)
{
    if (!plan.canWrite()) {
        error = plan.refusal;
        return false;
    }
    // The copy is read and checked again, since it may have changed since the plan was made.
    const LoadedCopy kept = HistoryDescribe::load(plan.copy);
    if (!kept.ok()) {
        error = QCoreApplication::translate("History", "the copy is damaged: %1").arg(kept.error);
        return false;
    }
    if (plan.copy.kind == QLatin1String("books.db")) {
        // The database on the storage may itself refuse to be written; an empty text means that it
        // does not.
        const QString why = BooksDb::refusal(plan.target);
        if (!why.isEmpty()) {
            error = why;
            return false;
        }
    }
    // What the file becomes, made before anything on the storage changes.
    QByteArray bytes;
    // The list comes from the plan and is not worked out again, so what is written matches what
    // the plan showed.
    const QSet<QString> leftOut(plan.leftOut.begin(), plan.leftOut.end());
    // With nothing to leave out, the kept file is taken byte for byte; otherwise it is rebuilt
    // without the missing books.
    if (leftOut.isEmpty()) {
        QFile f(plan.copy.databaseFile());
        if (!f.open(QIODevice::ReadOnly)) {
            error = f.errorString();
            return false;
        }
        bytes = f.readAll();
    } else if (kept.media ? !xmlWithout(kept, leftOut, bytes, error)
                          : !dbWithout(plan.copy.databaseFile(), kept, leftOut, bytes, error)) {
        return false;
    }
    // The file replaced is kept first, so that the restore can be undone.
    QList<HistoryStore::Source> present;
    for (const HistoryCopy::File &f : plan.copy.files) {
        // Only files that exist now can be kept, so a cacheExt.xml that the copy has and the
        // storage lacks is passed over. The order of the copy is kept, which puts the database
        // first.
        const QString onStorage = QDir(plan.storageRoot).filePath(f.storagePath);
        if (QFileInfo(onStorage).isFile())
            present.append({onStorage, f.storagePath});
    }
    // Stored under the key of the storage being written, which differs from the copy's own key in
    // a forced restore. Only Failed stops the restore; a present file the history already holds is
    // just as good.
    const HistoryStore::KeepResult before = store.keep(plan.storageKey, plan.storageRoot, plan.copy.kind, present,
        QStringLiteral("restore"), HistoryLimits::fromSettings());
    if (before.outcome == HistoryStore::KeepResult::Failed) {
        error = QCoreApplication::translate("History", "the present file could not be kept in the history first (%1); nothing was written")
                    .arg(before.error);
        return false;
    }
    if (!ReplacingFile::write(plan.target, bytes, &error))
        return false;
    // The files kept with the database (cacheExt.xml) come back as they were.
    for (int i = 1; i < plan.copy.files.size(); ++i) {
        // Index 0 is the database, already written above from the prepared bytes, so the loop
        // starts at 1.
        const HistoryCopy::File &f = plan.copy.files.at(i);
        QFile in(plan.copy.dir + QLatin1Char('/') + f.name);
        if (!in.open(QIODevice::ReadOnly)
            || !ReplacingFile::write(QDir(plan.storageRoot).filePath(f.storagePath), in.readAll(), &error))
            return false;
    }
    return true;
}

} // namespace HistoryRestore
