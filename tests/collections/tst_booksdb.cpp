// The collection update of a PRS-T reader: its books.db made from the
// reader's schema, books moved, renamed, added and deleted on the storage.

#include "collectionfixture.h"
#include "prstlibrary.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "readerdb/collectionupdate.h"
#include "readerdb/databasesave.h"
#include "readerdb/media.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray epubBook()
{
    return bytesOf(QFINDTESTDATA("../data/books/calibre_en_epub2.epub"));
}

// Loads the storage, runs the update; the plan when it ran to the end.
struct Run
{
    BookInfoCache cache;
    QList<BookInfo> records;
    Media media {cache, records};
    RecordingLogSink log;
    UpdatePlan plan;
    QString error;
    bool loaded = false;
    bool done = false;

    Run(const PrstLibrary &lib, bool card)
    {
        loaded = media.loadBooksDb(lib.root(), lib.booksRoot(), lib.databaseFile(), card, error);
        if (loaded)
            done = updateCollections(media, log, &error, {}, &plan);
    }
};

QStringList paths(const QList<UpdatePlan::Book> &books)
{
    QStringList out;
    for (const UpdatePlan::Book &b : books)
        out.append(QStringLiteral("%1 %2").arg(b.id).arg(b.path));
    return out;
}

QStringList titles(const QList<UpdatePlan::Collection> &collections)
{
    QStringList out;
    for (const UpdatePlan::Collection &c : collections)
        out.append(c.title);
    return out;
}

// The storage of the first tests: four books recorded, one of them moved to
// another folder, one renamed by Enumerate, one deleted; two new files.
struct PrstStorage
{
    QTemporaryDir dir;
    PrstLibrary lib {dir.path()};
    qint64 a = 0, b = 0, c = 0, d = 0, z = 0;
    qint64 collectionA = 0;
    static constexpr qint64 Offset = 2000; // what the reader adds to a file's time

    explicit PrstStorage(qint64 source, bool extras = false, qint64 firstId = 0)
    {
        lib.create(extras);
        a = lib.addBook(QStringLiteral("A/a.txt"), "aaaa", source, QStringLiteral("a"), QStringLiteral("Unknown"),
            Offset, true, firstId);
        b = lib.addBook(QStringLiteral("B/b.epub"), epubBook(), source, QStringLiteral("Pride and Prejudice"),
            QStringLiteral("Jane Austen"), Offset);
        c = lib.addBook(QStringLiteral("A/01-c.txt"), "cccccc", source, QStringLiteral("c"), QStringLiteral("Unknown"),
            Offset, false);
        c = lib.addRow(lib.relative(QStringLiteral("A/c.txt")), 6, source, QStringLiteral("c"), QStringLiteral("Unknown"), 5);
        d = lib.addRow(lib.relative(QStringLiteral("A/d.txt")), 8, source, QStringLiteral("d"), QStringLiteral("Unknown"), 5);
        // b was in A: the row still says so.
        SqliteDb db;
        db.open(lib.databaseFile(), false);
        SqliteDb::Statement s = db.prepare(QStringLiteral("UPDATE books SET file_path = ? WHERE _id = ?"));
        s.bind(1, lib.relative(QStringLiteral("A/b.epub")));
        s.bind(2, b);
        s.exec();
        // A store's own format, which only the reader reads: it stays as it is.
        z = lib.addBook(QStringLiteral("A/bought.zbf"), "zbf data", source, QStringLiteral("Bought"),
            QStringLiteral("Store"), Offset);
        collectionA = lib.addCollection(QStringLiteral("A"), {a, b, c, d, z}, source);
        lib.addCollection(QStringLiteral("Gone"), {a}, source);
        lib.writeFile(QStringLiteral("B/e.txt"), "eeeeeeeeee");
        lib.writeFile(QStringLiteral("B/f.fb2"), ReaderTree::fb2(QStringLiteral("Ivan Petrov"), QStringLiteral("F")));
        lib.writeFile(QStringLiteral("A/index.order"), "01-c.txt\na.txt\n");
    }
};

} // namespace

class TestBooksDb : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }

    void updateFollowsTheFolders_data();
    void updateFollowsTheFolders();
    void secondUpdateWritesNothing();
    void refusedWrites_data();
    void refusedWrites();
    void kindFromRows();
    void oversizedLibraryRefused();
};

void TestBooksDb::updateFollowsTheFolders_data()
{
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("extras");
    QTest::newRow("internal memory") << false << false;
    QTest::newRow("SD card") << true << false;
    QTest::newRow("later schema: extra column and table") << false << true;
}

void TestBooksDb::updateFollowsTheFolders()
{
    QFETCH(bool, card);
    QFETCH(bool, extras);
    PrstStorage s(card ? 1 : 0, extras);
    const QByteArray before = bytesOf(s.lib.databaseFile());

    Run run(s.lib, card);
    QVERIFY2(run.loaded, qPrintable(run.error));
    QVERIFY2(run.done, qPrintable(run.error));

    // New rows on the card take ids past the card's own.
    const qint64 newId = card ? BooksDb::CardIdBase : s.z + 1;
    const UpdatePlan &plan = run.plan;
    QCOMPARE(paths(plan.added), QStringList {QStringLiteral("%1 %2").arg(newId).arg(s.lib.relative("B/e.txt"))});
    QMap<qint64, QString> moves;
    for (const UpdatePlan::Move &m : plan.moved)
        moves.insert(m.id, m.to);
    QCOMPARE(moves, (QMap<qint64, QString> {{s.b, s.lib.relative("B/b.epub")}, {s.c, s.lib.relative("A/01-c.txt")}}));
    QCOMPARE(paths(plan.removed), QStringList {QStringLiteral("%1 %2").arg(s.d).arg(s.lib.relative("A/d.txt"))});
    QCOMPARE(titles(plan.collectionsMade), QStringList {QStringLiteral("B")});
    QCOMPARE(titles(plan.collectionsChanged), QStringList {QStringLiteral("A")});
    QCOMPARE(titles(plan.collectionsRemoved), QStringList {QStringLiteral("Gone")});
    QCOMPARE(plan.idsTaken.first(), newId);
    QVERIFY(run.log.screen.contains(
        QStringLiteral("not a book for this reader (convert it to EPUB with F9) - %1").arg(s.lib.booksRoot() + "/B/f.fb2")));
    // The plan changes nothing on its own.
    QCOMPARE(bytesOf(s.lib.databaseFile()), before);

    ScriptedPrompt prompt;
    QVERIFY2(saveDatabase(run.media, prompt), qPrintable(prompt.titles().join(',')));
    QCOMPARE(bytesOf(s.lib.databaseFile() + ".bak"), before);
    QCOMPARE(s.lib.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));

    // Exactly the plan: moved books keep their ids and everything the
    // reader stored of them; the deleted one takes its data along.
    QMap<QString, qint64> expected {{s.lib.relative("A/a.txt"), s.a}, {s.lib.relative("B/b.epub"), s.b},
        {s.lib.relative("A/01-c.txt"), s.c}, {s.lib.relative("B/e.txt"), newId},
        {s.lib.relative("A/bought.zbf"), s.z}};
    QCOMPARE(s.lib.idsByPath(), expected);
    for (const QString &table : PrstLibrary::contentTables())
        QCOMPARE(s.lib.contentIds(table), (QList<qint64> {s.a, s.b, s.c, s.z}));
    QCOMPARE(s.lib.value(QStringLiteral("SELECT file_name FROM books WHERE _id = %1").arg(s.c)).toString(),
        QStringLiteral("01-c.txt"));
    QMap<QString, QStringList> collections {
        {QStringLiteral("A"), {s.lib.relative("A/01-c.txt"), s.lib.relative("A/a.txt"), s.lib.relative("A/bought.zbf")}},
        {QStringLiteral("B"), {s.lib.relative("B/b.epub"), s.lib.relative("B/e.txt")}}};
    QCOMPARE(s.lib.collections(), collections);
    QCOMPARE(s.lib.value(QStringLiteral("SELECT _id FROM collection WHERE title = 'A'")).toLongLong(), s.collectionA);
    if (card) {
        QVERIFY(s.lib.value(QStringLiteral("SELECT MIN(_id) FROM collection WHERE title = 'B'")).toLongLong()
            >= BooksDb::CardIdBase);
        QVERIFY(s.lib.value(QStringLiteral("SELECT MIN(_id) FROM collections WHERE collection_id = %1")
                                .arg(s.collectionA))
                    .toLongLong()
            >= BooksDb::CardIdBase);
    }

    // The new row as the reader makes its own.
    const QString row = QStringLiteral("SELECT %1 FROM books WHERE _id = ") + QString::number(newId);
    QCOMPARE(s.lib.value(row.arg("mime_type")).toString(), QStringLiteral("text/plain"));
    QCOMPARE(s.lib.value(row.arg("source_id")).toLongLong(), card ? 1 : 0);
    QCOMPARE(s.lib.value(row.arg("file_size")).toLongLong(), 10);
    QCOMPARE(s.lib.value(row.arg("title")).toString(), QStringLiteral("e"));
    QCOMPARE(s.lib.value(row.arg("modified_date")).toLongLong(),
        QFileInfo(s.lib.booksRoot() + "/B/e.txt").lastModified().toMSecsSinceEpoch() + PrstStorage::Offset);
    QVERIFY(qAbs(s.lib.value(row.arg("added_date")).toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 60000);
    QCOMPARE(s.lib.value(row.arg("corrupted")).toLongLong(), 0);
    QVERIFY(s.lib.value(QStringLiteral("SELECT COUNT(*) FROM books WHERE file_path LIKE '%.fb2'")).toLongLong() == 0);
    if (extras) {
        QCOMPARE(s.lib.value(row.arg("later_column")).toString(), QStringLiteral("kept"));
        QCOMPARE(s.lib.value(QStringLiteral("SELECT COUNT(*) FROM later_table")).toLongLong(), 0);
    }
}

void TestBooksDb::secondUpdateWritesNothing()
{
    PrstStorage s(0);
    {
        Run first(s.lib, false);
        QVERIFY(first.done);
        ScriptedPrompt prompt;
        QVERIFY(saveDatabase(first.media, prompt));
    }
    const QByteArray written = bytesOf(s.lib.databaseFile());
    Run second(s.lib, false);
    QVERIFY(second.done);
    QVERIFY(second.plan.added.isEmpty() && second.plan.moved.isEmpty() && second.plan.removed.isEmpty());
    QVERIFY(second.plan.collectionsMade.isEmpty() && second.plan.collectionsChanged.isEmpty()
        && second.plan.collectionsRemoved.isEmpty());
    ScriptedPrompt prompt;
    QVERIFY(saveDatabase(second.media, prompt));
    QVERIFY(prompt.boxes.last().text.contains(QStringLiteral("nothing was written")));
    QCOMPARE(bytesOf(s.lib.databaseFile()), written);
}

void TestBooksDb::refusedWrites_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("write-ahead log beside it") << "wal" << "books.db-wal is there";
    QTest::newRow("changed since it was read") << "changed" << "no longer the one that was read";
    QTest::newRow("fails the integrity check") << "corrupt" << "integrity";
}

void TestBooksDb::refusedWrites()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    PrstStorage s(0);
    Run run(s.lib, false);
    QVERIFY(run.done);
    const QString file = s.lib.databaseFile();
    if (damage == QLatin1String("wal")) {
        QFile side(file + "-" + damage);
        QVERIFY(side.open(QIODevice::WriteOnly));
    } else if (damage == QLatin1String("changed")) {
        s.lib.addRow(s.lib.relative("A/x.txt"), 1, 0, "x", "y", 1);
    } else {
        // An index that no longer matches its table: the file opens, the check fails.
        SqliteDb db;
        QVERIFY(db.create(file));
        QVERIFY(db.exec(QStringLiteral("CREATE INDEX by_title ON books(title)")));
        QVERIFY(db.exec(QStringLiteral("PRAGMA writable_schema = ON")));
        QVERIFY(db.exec(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX by_title ON books(author)' "
                                       "WHERE name = 'by_title'")));
        db.close();
        // Loaded again so that only the damage stands in the way.
        QVERIFY(run.media.reload(run.error));
        QVERIFY(updateCollections(run.media, run.log, &run.error, {}, &run.plan));
    }
    const QByteArray before = bytesOf(file);
    ScriptedPrompt prompt;
    QVERIFY(!saveDatabase(run.media, prompt));
    QCOMPARE(prompt.boxes.first().kind, QStringLiteral("critical"));
    QVERIFY2(prompt.boxes.first().text.contains(reason), qPrintable(prompt.boxes.first().text));
    QCOMPARE(bytesOf(file), before);
    QVERIFY(!QFileInfo::exists(file + ".bak"));
}

void TestBooksDb::kindFromRows()
{
    QTemporaryDir dir;
    PrstLibrary lib(dir.path());
    QVERIFY(lib.create());
    QVERIFY(!BooksDb::isCard(lib.databaseFile()).has_value());
    lib.addRow(lib.relative("x.epub"), 1, 1, "x", "y", 1);
    QCOMPARE(BooksDb::isCard(lib.databaseFile()), std::optional<bool>(true));
}

// A file past the bound is refused before anything of it is read. The
// file is sparse: it takes no room.
void TestBooksDb::oversizedLibraryRefused()
{
    QTemporaryDir dir;
    PrstLibrary lib(dir.path());
    QVERIFY(lib.create());
    {
        QFile f(lib.databaseFile());
        if (!f.resize(Media::MaxFileSize + 1))
            QSKIP("the file system holds no sparse file of that size");
    }
    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    QVERIFY(!media.loadBooksDb(lib.root(), lib.booksRoot(), lib.databaseFile(), false, error));
    QVERIFY2(error.contains(QStringLiteral("the file is too large")), qPrintable(error));
    QVERIFY(!media.isLoaded());
}

QTEST_GUILESS_MAIN(TestBooksDb)
#include "tst_booksdb.moc"
