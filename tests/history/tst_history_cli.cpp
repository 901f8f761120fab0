// The history end to end on the built program: a write keeps a copy, the
// reader makes its database anew, the update brings the reading state back
// under the new ids, and restore puts the first copy back byte for byte.
// A PRS-650 internal memory and a PRS-T storage.

#include "../collections/prstlibrary.h"
#include "../collections/readertree.h"

#include "commandline.h"

#include "readerdb/sqlitedb.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A missing or unreadable file gives an empty array, so comparing the result with non-empty
// expected bytes also catches a file that is not there.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folder is made first, because open() does not create folders. The file is closed as
// the function returns, so a program started afterwards sees the full content.
void writeAll(const QString &file, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Paths as media.xml stores them, relative to the storage root. mediaXml() hands them out by
// position: record 0 is a.fb2, record 1 b.fb2, record 2 c.fb2.
const char *const bookA = "database/media/books/Shelf/a.fb2";
const char *const bookB = "database/media/books/Shelf/b.fb2";
const char *const bookC = "database/media/books/Shelf/c.fb2";

// The records of a media.xml as the reader writes them, each given its id and what it carries.
QByteArray mediaXml(const QList<std::pair<int, QString>> &records, int nextId, const QString &extra = QString())
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<xdbLite nextID=\"%1\" xmlns:cache=\"http://www.kinoma.com/FskCache/1\">\n<records>\n")
                      .arg(nextId);
    // The list has three paths, so a call may pass at most three records; a fourth would index
    // past its end.
    const QStringList paths = {QLatin1String(bookA), QLatin1String(bookB), QLatin1String(bookC)};
    for (int i = 0; i < records.size(); ++i) {
        const QString &inner = records.at(i).second;
        // The record's index fills both author and title: the first record with id 10 becomes path
        // a.fb2, id 10, author A0, title T0.
        const QString head = QStringLiteral("<cache:text path=\"%1\" id=\"%2\" author=\"A%3\" title=\"T%3\"")
                                 .arg(paths.at(i))
                                 .arg(records.at(i).first)
                                 .arg(i);
        // Attributes only, or attributes, '>' and children.
        xml += head + inner + (inner.contains(QLatin1Char('>')) ? QStringLiteral("</cache:text>\n") : QStringLiteral("/>\n"));
    }
    // The extra text lands inside the records element, after the books, so a playlist is a sibling
    // of the books it refers to.
    xml += extra + QStringLiteral("</records>\n</xdbLite>\n");
    return xml.toUtf8();
}

// Books are looked up by path because the path stays the same when the reader hands out new ids.
// Without a match the element is null and its attributes read as empty strings, so a comparison
// fails instead of crashing.
QDomElement bookByPath(const QDomDocument &doc, const QString &path)
{
    const QDomNodeList books = doc.elementsByTagName(QStringLiteral("cache:text"));
    for (int i = 0; i < books.count(); ++i) {
        if (books.item(i).toElement().attribute(QStringLiteral("path")) == path)
            return books.item(i).toElement();
    }
    return QDomElement();
}

} // namespace

// Both tests drive the built program as a separate process and judge it by exit code, output and
// the files it leaves. Each makes a storage of its own, but they share m_data, the folder where
// the program's data lives between runs; the counts of copies stay apart because copies() asks for
// one storage root.
class TestHistoryCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;

    // Each run gets the same temporary XDG_DATA_HOME, so a later run finds what an earlier one
    // kept, and the data folder of the user running the tests is not involved.
    CommandLineRun run(const QStringList &args)
    {
        const CommandLineRun r = runCommandLine(QStringLiteral(SHELFWISE_BINARY), args, {},
            {QStringLiteral("XDG_DATA_HOME=") + m_data.path()});
        return r;
    }

    // A failed run or output that is not JSON ends as an empty array, so callers see a wrong size,
    // with the program's error text in the warning. The order is the program's own, newest first,
    // and callers rely on it when they take last() as the oldest copy.
    QJsonArray copies(const QString &root)
    {
        const CommandLineRun r = run({QStringLiteral("history"), QStringLiteral("--device"), root, QStringLiteral("--json")});
        if (r.exitCode != 0)
            qWarning("%s", qPrintable(r.err));
        return QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("copies")).toArray();
    }

private Q_SLOTS:
    // One storage goes through the whole cycle, and each step builds on the one before: the first
    // write keeps copy 1, the write with --restore-state keeps copy 2, and the restore keeps copy
    // 3. Adding a writing step in between shifts the counts below.
    void prs650()
    {
        QTemporaryDir dir;
        ReaderTree tree(dir.path(), false);
        // The book files must exist under the very paths that media.xml names.
        for (const char *p : {bookA, bookB, bookC})
            tree.writeFile(QLatin1String(p), ReaderTree::fb2(QStringLiteral("A"), QString::fromLatin1(p)));
        // The '>' inside this text makes mediaXml() close the record with an end tag. The content
        // is what the report later counts: a position, one bookmark and two history entries.
        const QString a = QStringLiteral(" page=\"40\" pageOffset=\"0.25\" part=\"2\" scale=\"1\">"
                                         "<cache:bookmark page=\"3\"/>"
                                         "<cache:history><cache:item page=\"1\"/><cache:item page=\"2\"/></cache:history>");
        // Three cases: a has full state, b only a page, c none at all.
        const QList<std::pair<int, QString>> read = {{10, a}, {11, QStringLiteral(" page=\"5\"")}, {12, QString()}};
        // The playlist refers to books by id, 10 for a and 12 for c. Those ids mean nothing in a
        // database made anew, so bringing the list back needs a translation through the paths.
        const QByteArray original = mediaXml(read, 40,
            QStringLiteral("<cache:playlist title=\"Favourites\" sourceid=\"1\" id=\"30\"><cache:item id=\"10\"/>"
                           "<cache:item id=\"12\"/></cache:playlist>\n"));
        writeAll(tree.databaseFile(), original);
        // This file lies beside media.xml and names its book by path, without an id.
        const QString ext = QFileInfo(tree.databaseFile()).absolutePath() + QStringLiteral("/cacheExt.xml");
        const QByteArray extBytes("<?xml version=\"1.0\"?>\n<cacheExt><text path=\"database/media/books/Shelf/a.fb2\">"
                                  "<markup/></text></cacheExt>\n");
        writeAll(ext, extBytes);

        const QString root = tree.root();
        CommandLineRun r = run({QStringLiteral("collections"), QStringLiteral("--device"), root, QStringLiteral("--write")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(copies(root).size(), 1);
        // Books 10 and 11 carry state and book 12 does not, hence 2 of 3.
        QCOMPARE(copies(root).first().toObject().value(QStringLiteral("withState")).toInt(), 2);

        // The reader makes its database anew: same paths, new ids, no state;
        // b was opened since and has a page of its own.
        writeAll(tree.databaseFile(), mediaXml({{100, QString()}, {101, QStringLiteral(" page=\"7\"")}, {102, QString()}}, 103));
        // With this file gone too, its notes can only come back from the kept copy.
        QVERIFY(QFile::remove(ext));
        // Without --restore-state the plan only reports the loss and names the option; the last
        // check of this group makes sure that nothing is brought back unasked.
        r = run({QStringLiteral("collections"), QStringLiteral("--device"), root, QStringLiteral("--plan")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("made anew since")), qPrintable(r.out));
        // Only a is counted: b has page 7 in today's database, and c had no state to lose.
        QVERIFY(r.out.contains(QStringLiteral("reading state of 1 books")));
        QVERIFY(r.out.contains(QStringLiteral("--restore-state")));
        QVERIFY(!r.out.contains(QStringLiteral("state brought back")));

        // The same plan with the option lists each item it would bring back, still without
        // writing.
        r = run({QStringLiteral("collections"), QStringLiteral("--device"), root, QStringLiteral("--plan"),
            QStringLiteral("--restore-state")});
        QVERIFY(r.out.contains(QStringLiteral("state brought back - database/media/books/Shelf/a.fb2 (id 100): "
                                              "position, 1 bookmark, 2 history entries")));
        QVERIFY(r.out.contains(QStringLiteral("read since, today's state kept - database/media/books/Shelf/b.fb2")));
        QVERIFY(r.out.contains(QStringLiteral("collection brought back - Favourites (2 books)")));
        QVERIFY(r.out.contains(QStringLiteral("notes brought back (cacheExt.xml) - database/media/books/Shelf/a.fb2")));
        // A plan must leave the storage alone, so the deleted file may not reappear yet.
        QVERIFY(!QFile::exists(ext));

        r = run({QStringLiteral("collections"), QStringLiteral("--device"), root, QStringLiteral("--restore-state"),
            QStringLiteral("--write")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QDomDocument doc;
        QVERIFY(doc.setContent(readAll(tree.databaseFile())));
        const QDomElement bookOne = bookByPath(doc, QLatin1String(bookA));
        // The record keeps today's id 100; only the state is taken from the copy, where the same
        // book was id 10.
        QCOMPARE(bookOne.attribute(QStringLiteral("id")), QStringLiteral("100"));
        QCOMPARE(bookOne.attribute(QStringLiteral("pageOffset")), QStringLiteral("0.25"));
        QCOMPARE(bookOne.attribute(QStringLiteral("part")), QStringLiteral("2"));
        QCOMPARE(bookOne.elementsByTagName(QStringLiteral("cache:bookmark")).count(), 1);
        // The search stays inside the book's own element, so the items of the playlist are not
        // counted here.
        QCOMPARE(bookOne.elementsByTagName(QStringLiteral("cache:item")).count(), 2);
        const QDomElement bookTwo = bookByPath(doc, QLatin1String(bookB));
        // Page 7 is today's; the copy says 5, which would mean going back in a book read since.
        QCOMPARE(bookTwo.attribute(QStringLiteral("page")), QStringLiteral("7"));
        // The collection made on the reader, with today's ids.
        bool found = false;
        const QDomNodeList lists = doc.elementsByTagName(QStringLiteral("cache:playlist"));
        for (int i = 0; i < lists.count(); ++i) {
            const QDomElement l = lists.item(i).toElement();
            if (l.attribute(QStringLiteral("title")) != QLatin1String("Favourites"))
                continue;
            found = true;
            // The old list held 10 and 12, which were a and c. By path these are 100 and 102 now,
            // in the same order.
            QCOMPARE(l.firstChildElement().attribute(QStringLiteral("id")), QStringLiteral("100"));
            QCOMPARE(l.lastChildElement().attribute(QStringLiteral("id")), QStringLiteral("102"));
        }
        // Without this check a database with no such playlist would pass, since the loop would
        // compare nothing.
        QVERIFY(found);
        QDomDocument notes;
        QVERIFY(notes.setContent(readAll(ext)));
        QCOMPARE(notes.documentElement().firstChildElement(QStringLiteral("text")).attribute(QStringLiteral("path")),
            QLatin1String(bookA));
        QCOMPARE(notes.elementsByTagName(QStringLiteral("markup")).count(), 1);

        // Both copies listed, newest first; the first one restored byte for byte, cacheExt.xml too.
        const QJsonArray list = copies(root);
        QCOMPARE(list.size(), 2);
        // With the newest copy first, last() is the one kept before the first write, so it holds
        // the original bytes.
        const QString first = list.last().toObject().value(QStringLiteral("id")).toString();
        // Other content is put here so that the restore has a visible effect on this file as well.
        writeAll(ext, "changed");
        // A planned restore succeeds but says that nothing was written.
        r = run({QStringLiteral("restore"), QStringLiteral("--device"), root, QStringLiteral("--from"), first,
            QStringLiteral("--plan")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Not written")));
        r = run({QStringLiteral("restore"), QStringLiteral("--device"), root, QStringLiteral("--from"), first,
            QStringLiteral("--write")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        // The whole file returns, old ids and nextID included, not just the reading state.
        QCOMPARE(readAll(tree.databaseFile()), original);
        QCOMPARE(readAll(ext), extBytes);
        QCOMPARE(copies(root).size(), 3); // the file the restore replaced

        // A copy named from another storage needs --force-storage.
        QTemporaryDir otherDir;
        // A second storage with a database of its own, to which the copies of the first do not
        // belong.
        ReaderTree other(otherDir.path(), false);
        other.writeFile(QLatin1String(bookA), "x");
        writeAll(other.databaseFile(), mediaXml({{5, QString()}}, 6));
        // The JSON answer also names the storage its copies are kept under. Joined with a slash
        // and a copy's id, this key names a copy from outside its own storage.
        const QString key = QJsonDocument::fromJson(run({QStringLiteral("history"), QStringLiteral("--device"), root,
                                                            QStringLiteral("--json")}).out.toUtf8())
                                .object()
                                .value(QStringLiteral("storage"))
                                .toString();
        r = run({QStringLiteral("restore"), QStringLiteral("--device"), other.root(), QStringLiteral("--from"),
            key + QLatin1Char('/') + first, QStringLiteral("--write")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.contains(QStringLiteral("--force-storage")));
        // The refusal must come before any change. mediaXml() gives the same bytes for the same
        // arguments, so it can be called again for the comparison.
        QCOMPARE(readAll(other.databaseFile()), mediaXml({{5, QString()}}, 6));
    }

    // The same cycle on an SQLite database, where state is spread over several tables keyed by
    // book id and a cache folder is named after the id. It adds a book that changed folders
    // between the copy and the new database.
    void prst()
    {
        QTemporaryDir dir;
        PrstLibrary lib(dir.path());
        QVERIFY(lib.create());
        // The contents are 3, 4 and 5 bytes long, so no two of the books have the same size.
        const qint64 one = lib.addBook(QStringLiteral("Shelf/one.epub"), "one", 0, QStringLiteral("One"), QStringLiteral("A"));
        const qint64 two = lib.addBook(QStringLiteral("Shelf/two.epub"), "two!", 0, QStringLiteral("Two"), QStringLiteral("B"));
        const qint64 three = lib.addBook(QStringLiteral("Shelf/three.epub"), "three", 0, QStringLiteral("Three"), QStringLiteral("C"));
        // Each book's cache folder is named by its id, so it has to be renamed when the id
        // changes.
        const QString cache = dir.path() + QStringLiteral("/Sony_Reader/database/cache/books/");
        QDir().mkpath(cache + QString::number(one));
        writeAll(cache + QString::number(one) + QStringLiteral("/markup.png"), "png");
        // Read before the program first runs; the restore at the end is measured against these
        // bytes.
        const QByteArray original = readAll(lib.databaseFile());
        const QString root = lib.root();

        CommandLineRun r = run({QStringLiteral("collections"), QStringLiteral("--device"), root, QStringLiteral("--write")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(copies(root).size(), 1);

        // Made anew: new ids, no content rows, no collections; "two" read
        // since; "three" moved to another folder before the reader recorded it again.
        QDir().mkpath(lib.booksRoot() + QStringLiteral("/Later"));
        // The file moves on disk here, and its database row gets the new path below; both are
        // needed for a consistent storage.
        QVERIFY(QFile::rename(lib.booksRoot() + QStringLiteral("/Shelf/three.epub"),
            lib.booksRoot() + QStringLiteral("/Later/three.epub")));
        {
            // The inner block ends the life of this connection before the program opens the same
            // database.
            SqliteDb db;
            QVERIFY(db.open(lib.databaseFile(), false));
            // Each new id is the old one plus 500, so the checks below can work out where a book's
            // rows must end up.
            QVERIFY(db.exec(QStringLiteral("UPDATE books SET _id = _id + 500")));
            for (const QString &t : PrstLibrary::contentTables())
                QVERIFY(db.exec(QStringLiteral("DELETE FROM %1").arg(t)));
            QVERIFY(db.exec(QStringLiteral("DELETE FROM collections")));
            QVERIFY(db.exec(QStringLiteral("DELETE FROM collection")));
            // This row gives "two" some state of its own under its new id, which must keep the
            // copy's state away from it.
            QVERIFY(db.exec(QStringLiteral("INSERT INTO bookmark (content_id, note) VALUES (%1, 'today')").arg(two + 500)));
            QVERIFY(db.exec(QStringLiteral("UPDATE books SET file_path = '%1' WHERE _id = %2")
                                .arg(lib.relative(QStringLiteral("Later/three.epub")))
                                .arg(three + 500)));
        }
        r = run({QStringLiteral("collections"), QStringLiteral("--device"), root, QStringLiteral("--plan"),
            QStringLiteral("--restore-state")});
        // That is "one" and "three"; "two" has the bookmark made since.
        QVERIFY2(r.out.contains(QStringLiteral("reading state of 2 books")), qPrintable(r.out));
        // The moved book is recognised although its path is another one, and the report gives the
        // old path so that the user can judge the match.
        QVERIFY(r.out.contains(QStringLiteral("state brought back - Sony_Reader/media/books/Later/three.epub (id %1): "
                                              "position, 1 bookmark, 1 note, 2 markups, 2 history entries, layout, 1 other item "
                                              "(was Sony_Reader/media/books/Shelf/three.epub)")
                                   .arg(three + 500)));
        QVERIFY(r.out.contains(QStringLiteral("state brought back - Sony_Reader/media/books/Shelf/one.epub (id %1)")
                                   .arg(one + 500)));
        QVERIFY(r.out.contains(QStringLiteral("cache folder moved - %1 -> %2").arg(one).arg(one + 500)));
        r = run({QStringLiteral("collections"), QStringLiteral("--device"), root, QStringLiteral("--restore-state"),
            QStringLiteral("--write")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        for (const QString &t : PrstLibrary::contentTables()) {
            // Exactly one row means that the state is neither missing nor entered twice, and the
            // next check that none is left under the old id.
            QCOMPARE(lib.contentIds(t).count(one + 500), 1);
            QCOMPARE(lib.contentIds(t).count(one), 0);
            // The row must also hold this book's own data and not that of another book.
            QCOMPARE(lib.value(QStringLiteral("SELECT note FROM %1 WHERE content_id = %2").arg(t).arg(one + 500)).toString(),
                QStringLiteral("data of One"));
        }
        for (const QString &t : PrstLibrary::contentTables())
            QCOMPARE(lib.contentIds(t).count(three + 500), 1);
        // For "two" the bookmark made today stays the only one, and its other tables stay empty:
        // nothing from the copy is mixed in.
        QCOMPARE(lib.contentIds(QStringLiteral("bookmark")).count(two + 500), 1);
        QCOMPARE(lib.contentIds(QStringLiteral("current_position")).count(two + 500), 0);
        // The cache folder was moved, not copied: its content is under the new id and the old
        // folder is gone.
        QVERIFY(QFileInfo::exists(cache + QString::number(one + 500) + QStringLiteral("/markup.png")));
        QVERIFY(!QFileInfo::exists(cache + QString::number(one)));

        const QJsonArray list = copies(root);
        QCOMPARE(list.size(), 2);
        // With "three" where the first copy knew it, nothing is left out.
        QVERIFY(QFile::rename(lib.booksRoot() + QStringLiteral("/Later/three.epub"),
            lib.booksRoot() + QStringLiteral("/Shelf/three.epub")));
        // The oldest copy was kept before the first write, so it holds the original database.
        r = run({QStringLiteral("restore"), QStringLiteral("--device"), root, QStringLiteral("--from"),
            list.last().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("--write")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        // Equal bytes, not just equal rows: the database file has to come back as a whole.
        QCOMPARE(readAll(lib.databaseFile()), original);
    }
};

// No window system is needed, as the program under test runs in its own process. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestHistoryCli)
#include "tst_history_cli.moc"
