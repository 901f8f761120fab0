// Collections the user made on the reader survive the update in their
// place and order, losing only the books the update removes; the ones the
// program made are made again from the folders. The setting turns it off.

#include "collectionfixture.h"
#include "prstlibrary.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "readerdb/collectionupdate.h"
#include "readerdb/databasesave.h"

#include <QDomDocument>
#include <QtTest>

namespace {

QStringList titlesOf(const QList<UpdatePlan::Collection> &collections)
{
    QStringList out;
    for (const UpdatePlan::Collection &c : collections)
        out.append(c.title);
    return out;
}

QStringList collectionTitlesInOrder(const XmlTree &doc, const ReaderTree &tree)
{
    QStringList out;
    for (const XmlElement &c : elementsNamed(doc, tree.collectionElement()))
        out.append(c.attribute(QStringLiteral("title")));
    return out;
}

QDomDocument written(const ReaderTree &tree)
{
    QFile f(tree.databaseFile());
    QDomDocument doc;
    if (f.open(QIODevice::ReadOnly))
        doc.setContent(&f);
    return doc;
}

// A PRS-T storage: three books in "Shelf", the third deleted on the storage;
// the folder's collection, one whose folder is gone, and "Favourites" made
// on the reader in an order of the user's.
struct PrstShelf
{
    QTemporaryDir dir;
    PrstLibrary lib {dir.path()};
    qint64 a = 0, b = 0, c = 0;
    qint64 favourites = 0;
    static constexpr auto Uuid = "6f1c2f9e-3b9a-4a61-9d55-2a4f0c6f4e11";

    PrstShelf()
    {
        lib.create();
        a = lib.addBook(
            QStringLiteral("Shelf/a.txt"), "aaaa", 0, QStringLiteral("a"), QStringLiteral("Unknown"));
        b = lib.addBook(
            QStringLiteral("Shelf/b.txt"), "bbbbbb", 0, QStringLiteral("b"), QStringLiteral("Unknown"));
        c = lib.addRow(lib.relative(QStringLiteral("Shelf/c.txt")), 3, 0, QStringLiteral("c"),
            QStringLiteral("Unknown"), 5);
        lib.addCollection(QStringLiteral("Shelf"), {a, b, c});
        lib.addCollection(QStringLiteral("Old"), {a});
        favourites = lib.addCollection(QStringLiteral("Favourites"), {c, b, a}, 0, QString::fromLatin1(Uuid));
    }

    // _id and added_order of the reader's own membership rows of a collection.
    QStringList membershipRows(qint64 collection) const
    {
        QStringList out;
        SqliteDb db;
        db.open(lib.databaseFile(), true);
        SqliteDb::Statement s
            = db.prepare(QStringLiteral("SELECT _id, content_id, added_order FROM collections WHERE "
                                        "collection_id = ? ORDER BY added_order"));
        s.bind(1, collection);
        while (s.step())
            out.append(QStringLiteral("%1:%2:%3").arg(s.int64(0)).arg(s.int64(1)).arg(s.int64(2)));
        return out;
    }
};

} // namespace

class TestKeptCollections : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }

    void prs650_data();
    void prs650();
    void prst_data();
    void prst();
};

void TestKeptCollections::prs650_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<bool>("keep");
    QTest::newRow("media.xml") << false << true;
    QTest::newRow("cache.xml") << true << true;
    QTest::newRow("media.xml, setting off") << false << false;
    QTest::newRow("cache.xml, setting off") << true << false;
}

void TestKeptCollections::prs650()
{
    QFETCH(bool, sdCard);
    QFETCH(bool, keep);
    settings().keep_reader_collections = keep;
    Storage s(sdCard);
    const QString shelf = s.tree.booksRootRelative() + QStringLiteral("/Shelf");
    s.tree.addBook(shelf + "/a.fb2", "A", "Alpha");
    s.tree.addBook(shelf + "/b.fb2", "B", "Beta");
    s.tree.addBook(shelf + "/new.fb2", "N", "New");
    const qint32 base = sdCard ? 501 : 1;
    const qint32 a = base, b = base + 1, c = base + 2;
    const qint32 favourites = base + 10, old = base + 11;
    // The last entry names no record: the id that media.xml hands out first
    // in this update (the removed collection's), so a new book would join
    // the kept collection if entries were kept by id alone.
    const QString extra = QStringLiteral("<%1 title=\"Favourites\" sourceid=\"1\" id=\"%3\">"
                                         "<%2 id=\"%5\"/><%2 id=\"%6\"/><%2 id=\"%7\"/><%2 id=\"%4\"/></%1>\n"
                                         "<%1 title=\"Old\" sourceid=\"0\" id=\"%4\"><%2 id=\"%7\"/></%1>\n")
                              .arg(s.tree.collectionElement(), s.tree.entryElement())
                              .arg(favourites)
                              .arg(old)
                              .arg(c)
                              .arg(b)
                              .arg(a);
    s.tree.writeDatabase({{shelf + "/a.fb2", a, "A", "Alpha"}, {shelf + "/b.fb2", b, "B", "Beta"},
                             {shelf + "/c.fb2", c, "C", "Gamma"}},
        sdCard ? 500 : 30, extra);
    QVERIFY(s.load());

    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(updateCollections(*s.media, log, nullptr, {}, &plan));
    const qint64 newId
        = booksByPath(s.media->doc(), s.tree).value(shelf + "/new.fb2").attribute("id").toLongLong();
    QVERIFY(newId > 0);
    QCOMPARE(plan.removed.size(), 1);
    QCOMPARE(plan.removed.first().id, c);
    QCOMPARE(titlesOf(plan.collectionsMade), QStringList {"Shelf"});

    if (!keep) {
        // As before the setting: no folder, no collection.
        QCOMPARE(titlesOf(plan.collectionsRemoved), QStringList({"Favourites", "Old"}));
        QVERIFY(plan.collectionsRemoved.first().madeOnReader);
        QVERIFY(plan.collectionsKept.isEmpty());
        QVERIFY(log.text.contains("    removed collection - Favourites (4 books, made on the reader)\n"));
        QCOMPARE(collectionTitlesInOrder(s.media->doc(), s.tree), QStringList {"Shelf"});
        return;
    }

    // In its place before the collections the update makes, with its own id
    // and order; the deleted book and the entry of no record left it.
    QCOMPARE(collectionTitlesInOrder(s.media->doc(), s.tree), QStringList({"Favourites", "Shelf"}));
    const XmlElement kept = elementsNamed(s.media->doc(), s.tree.collectionElement()).first();
    QCOMPARE(kept.attribute("id"), QString::number(favourites));
    QCOMPARE(kept.attribute("sourceid"), QStringLiteral("1"));
    QCOMPARE(collectionsOf(s.media->doc(), s.tree).value("Favourites"),
        QStringList({shelf + "/b.fb2", shelf + "/a.fb2"}));
    QCOMPARE(titlesOf(plan.collectionsRemoved), QStringList {"Old"});
    QCOMPARE(plan.collectionsKept.size(), 1);
    QCOMPARE(plan.collectionsKept.first().title, QStringLiteral("Favourites"));
    QCOMPARE(plan.collectionsKept.first().books, 2);
    QCOMPARE(plan.collectionsKept.first().out, QList<qint64> {c});
    // Said once, in the Collections section, with the books that leave it.
    QCOMPARE(log.text.count(
        "    kept collection - Favourites (made on the reader; 1 removed book leaves it)\n"), 1);
    QVERIFY(plan.toText().contains(
        QStringLiteral("collection kept    Favourites (books: 2, out: %1, made on the reader)\n").arg(c)));

    // Written as planned, and a second update keeps it as it is.
    ScriptedPrompt prompt;
    QVERIFY(saveDatabase(*s.media, prompt));
    QCOMPARE(collectionsOf(written(s.tree), s.tree).value("Favourites"),
        QStringList({shelf + "/b.fb2", shelf + "/a.fb2"}));
    QVERIFY(s.load());
    RecordingLogSink again;
    UpdatePlan second;
    QVERIFY(updateCollections(*s.media, again, nullptr, {}, &second));
    QCOMPARE(second.collectionsKept.size(), 1);
    QVERIFY(second.collectionsKept.first().out.isEmpty());
    QVERIFY(second.collectionsMade.isEmpty() && second.collectionsChanged.isEmpty()
        && second.collectionsRemoved.isEmpty());
    QCOMPARE(collectionsOf(s.media->doc(), s.tree).value("Favourites"),
        QStringList({shelf + "/b.fb2", shelf + "/a.fb2"}));
}

void TestKeptCollections::prst_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept") << true;
    QTest::newRow("setting off") << false;
}

void TestKeptCollections::prst()
{
    QFETCH(bool, keep);
    settings().keep_reader_collections = keep;
    PrstShelf s;
    const QStringList readersRows = s.membershipRows(s.favourites);

    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    QVERIFY2(media.loadBooksDb(s.lib.root(), s.lib.booksRoot(), s.lib.databaseFile(), false, error),
        qPrintable(error));
    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY2(updateCollections(media, log, &error, {}, &plan), qPrintable(error));
    QCOMPARE(plan.removed.size(), 1);
    QCOMPARE(plan.removed.first().id, s.c);
    ScriptedPrompt prompt;
    QVERIFY2(saveDatabase(media, prompt), qPrintable(prompt.titles().join(',')));
    const QMap<QString, QStringList> after = s.lib.collections();
    const QString a = s.lib.relative("Shelf/a.txt"), b = s.lib.relative("Shelf/b.txt");
    QCOMPARE(after.value("Shelf"), QStringList({a, b}));
    QVERIFY(!after.contains("Old"));

    if (!keep) {
        QVERIFY(!after.contains("Favourites"));
        QCOMPARE(titlesOf(plan.collectionsRemoved), QStringList({"Old", "Favourites"}));
        QVERIFY(plan.collectionsRemoved.last().madeOnReader);
        return;
    }

    // The reader's row as it was: id, uuid, and its membership rows of the
    // books that are left, untouched; only the deleted book's row went.
    QCOMPARE(titlesOf(plan.collectionsKept), QStringList {"Favourites"});
    QVERIFY(plan.collectionsKept.first().madeOnReader);
    QCOMPARE(plan.collectionsKept.first().out, QList<qint64> {s.c});
    QCOMPARE(titlesOf(plan.collectionsRemoved), QStringList {"Old"});
    QVERIFY(log.text.contains(
        "    kept collection - Favourites (made on the reader; 1 removed book leaves it)\n"));
    QCOMPARE(after.value("Favourites"), QStringList({b, a}));
    QCOMPARE(s.lib.value(QStringLiteral("SELECT uuid FROM collection WHERE _id = %1").arg(s.favourites))
                 .toString(),
        QString::fromLatin1(PrstShelf::Uuid));
    QCOMPARE(s.membershipRows(s.favourites), readersRows.mid(1));

    // A second update keeps it again and writes nothing.
    const QByteArray bytes = [&] {
        QFile f(s.lib.databaseFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    RecordingLogSink again;
    UpdatePlan second;
    QVERIFY(updateCollections(media, again, &error, {}, &second));
    QCOMPARE(titlesOf(second.collectionsKept), QStringList {"Favourites"});
    QVERIFY(second.collectionsChanged.isEmpty() && second.collectionsRemoved.isEmpty()
        && second.collectionsMade.isEmpty());
    ScriptedPrompt quiet;
    QVERIFY(saveDatabase(media, quiet));
    QVERIFY(quiet.boxes.last().text.contains(QStringLiteral("nothing was written")));
    QFile f(s.lib.databaseFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

QTEST_GUILESS_MAIN(TestKeptCollections)
#include "tst_keptcollections.moc"
