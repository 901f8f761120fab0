/*
 * Renumbers the books in each demo storage's XML and SQLite databases and strips what was recorded
 * about them. rebuildDatabases() looks under each root for the files at their fixed paths and
 * hands those it finds to rebuildXml() or rebuildDb(). Both move the ids well past the highest old
 * one, so a book cannot be found again by its former id. The first failure ends the run with its
 * reason in `error`, and files done before it stay rebuilt.
 */
#include "app/demorebuild.h"

#include "core/replacefile.h"
#include "readerdb/booksdb.h"
#include "readerdb/history/readerstate.h"
#include "readerdb/sqlitedb.h"
#include "readerdb/xmltext.h"
#include "readerdb/xmltree.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Returning false here lets a caller report and leave in one statement; a null `error` just drops
// the reason.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// media.xml / cache.xml: the same books with new ids; their reading
// attributes, children and every collection gone; cacheExt.xml gone.
bool rebuildXml(const QString &file, QString *error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1").arg(file));
    XmlTree doc;
    if (!doc.setContent(QString::fromUtf8(in.readAll())))
        return fail(error, QStringLiteral("cannot parse %1").arg(file));
    // The root element, not the file name, decides the tag names: under "cache" books are "text",
    // otherwise "cache:text".
    const bool card = doc.documentElement().tagName() == QLatin1String("cache");
    const QString prefix = card ? QString() : QStringLiteral("cache:");
    for (const XmlElement &c : doc.elementsByTagName(prefix + QStringLiteral("playlist")))
        c.parentNode().removeChild(c);
    const QList<XmlElement> books = doc.elementsByTagName(prefix + QStringLiteral("text"));
    // With nextID 40 and a highest id of 52, `next` becomes 53, then 153 after the gap; three
    // books get 153 to 155 and nextID is written as 156.
    qint32 next = doc.documentElement().attribute(QStringLiteral("nextID")).toInt();
    for (const XmlElement &b : books)
        next = std::max(next, b.attribute(QStringLiteral("id")).toInt() + 1);
    next += 100; // the reader counts on from where its new file starts, not from the old ids
    for (XmlElement b : books) {
        b.setAttribute(QStringLiteral("id"), QString::number(next++));
        for (const QString &a : ReaderState::positionAttributes())
            b.removeAttribute(a);
        while (!b.firstChild().isNull())
            b.removeChild(b.firstChild());
    }
    if (doc.documentElement().hasAttribute(QStringLiteral("nextID")))
        doc.documentElement().setAttribute(QStringLiteral("nextID"), QString::number(next));
    QFile::remove(QFileInfo(file).absolutePath() + QStringLiteral("/cacheExt.xml"));
    QString why;
    if (!ReplacingFile::write(file, XmlText::toBytes(doc), &why))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(file, why));
    return true;
}

// books.db: the rows under new ids, no content rows, no collections.
bool rebuildDb(const QString &file, QString *error)
{
    SqliteDb db;
    if (!db.open(file, false))
        return fail(error, QStringLiteral("cannot open %1: %2").arg(file, db.errorString()));
    // Stays 0 when the query gives no row. The inner block ends the statement before the writes
    // begin.
    qint64 top = 0;
    {
        SqliteDb::Statement s = db.prepare(QStringLiteral("SELECT MAX(_id) FROM books"));
        if (s.step())
            top = s.int64(0);
    }
    // The shift is larger than the highest id, so no moved row lands on one still waiting: ids 1
    // to 7 move by 107 to 108 to 114. COMMIT goes last, so a statement that fails returns before
    // anything is committed.
    QStringList sql = {QStringLiteral("BEGIN"), QStringLiteral("UPDATE books SET _id = _id + %1").arg(top + 100),
        QStringLiteral("DELETE FROM collections"), QStringLiteral("DELETE FROM collection")};
    for (const QString &table : BooksDb::contentTables()) {
        // Deleting from a table that does not exist would fail and stop the whole rebuild.
        if (db.hasTable(table))
            sql.append(QStringLiteral("DELETE FROM %1").arg(table));
    }
    sql.append(QStringLiteral("COMMIT"));
    for (const QString &s : std::as_const(sql)) {
        if (!db.exec(s))
            return fail(error, QStringLiteral("cannot rebuild %1: %2").arg(file, db.errorString()));
    }
    return true;
}

} // namespace

namespace DemoReader {

bool rebuildDatabases(const QStringList &roots, QString *error)
{
    for (const QString &root : roots) {
        for (const QString &name : {QStringLiteral("database/cache/media.xml"),
                 QStringLiteral("Sony Reader/database/cache.xml")}) {
            const QString file = root + QLatin1Char('/') + name;
            // A storage need not have each kind of database: a file that is not there is skipped
            // and does not count as a failure.
            if (QFileInfo(file).isFile() && !rebuildXml(file, error))
                return false;
        }
        const QString db = root + QLatin1Char('/') + BooksDb::fileName();
        if (QFileInfo(db).isFile() && !rebuildDb(db, error))
            return false;
    }
    return true;
}

} // namespace DemoReader
