// The collection update on generated reader storages.

#include "collectionfixture.h"
#include "recordinglogsink.h"

#include "books/getbookinfo.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/transliteration.h"
#include "readerdb/xmltext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

namespace {

// A log that runs a callback when a given line is written: the scan writes
// a directory's line right after listing it, so files removed here vanish
// between the listing and the reading.
class TrapLogSink : public RecordingLogSink
{
public:
    // The line to wait for, without its newline. The whole logged text must equal it, so a trigger
    // of "A" does not fire on a longer line that merely contains an A.
    QString trigger;
    // Runs at most once. Left empty, the sink only records.
    std::function<void()> action;

    void appendText(const QString &t) override
    {
        // Recorded before the action runs, so the log already holds the trigger line when the
        // callback changes the storage.
        RecordingLogSink::appendText(t);
        if (action && t == trigger + QLatin1Char('\n')) {
            action();
            // Cleared after the call, so a second identical line cannot run the callback again on
            // files that are already gone.
            action = nullptr;
        }
    }
};

// The document as one string. Comparing two of these catches a change in the order of records or
// in a single attribute, which a check by path would miss.
QString documentText(const Media &media)
{
    return XmlText::toText(media.doc());
}

} // namespace

// Most tests go the same way: build a storage on disk, write its database, load it, run the
// update, then look at the document in memory and at the log. The update leaves the database file
// alone, so a test that needs the result on disk writes it there itself. Settings are shared by
// the whole process and must be set after init() and before the update reads them.
class TestCollectionUpdate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a setting
    // changed by one row does not reach the next.
    void init() { resetSettings(); }

    void collectionsFromDirectories_data();
    void collectionsFromDirectories();
    void sameNameMerges();
    void externalEntityNamed();
    void naming_data();
    void naming();
    void newBooksRecorded_data();
    void newBooksRecorded();
    void vanishedRecordsAndIds_data();
    void vanishedRecordsAndIds();
    void roundTripKeepsRecords_data();
    void roundTripKeepsRecords();
    void cancelAtEveryStage_data();
    void cancelAtEveryStage();
    void faultsDuringScan();
    void staleRecords();
    void transliterationTable_data();
    void transliterationTable();
    void transliterationOfBooks_data();
    void transliterationOfBooks();
    void emptyCollectionsAndStamp();
    void stageDumps();
    void notLoadedDoesNothing();
};

// Also called by four other _data functions, so a row added here runs in five tests. Each of them
// must then know the element names, ids and attributes of that kind of database.
void TestCollectionUpdate::collectionsFromDirectories_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::newRow("media.xml") << false;
    QTest::newRow("cache.xml") << true;
}

void TestCollectionUpdate::collectionsFromDirectories()
{
    QFETCH(bool, sdCard);
    Storage s(sdCard);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/Fiction/a.fb2");
    s.tree.addBook(b + "/Fiction/c.fb2");
    s.tree.addBook(b + "/Fiction/b.txt");
    s.tree.addBook(b + "/Fiction/BOOK.LRF");
    // The order file names b.txt, a file that does not exist, and c.fb2. The expected shelf is b,
    // c, a: listed books first in the listed order, the missing name skipped, and the unlisted
    // a.fb2 after them.
    s.tree.writeOrder(b + "/Fiction", {"b.txt", "missing.fb2", "c.fb2"});
    s.tree.addBook(b + "/Fiction/Sub_Dir/x.fb2");
    s.tree.addBook(b + "/Poetry/p.fb2");
    // Only the first line counts and the spaces around it are cut, so the collection is expected
    // as "Poems by Me" and not as "Poetry".
    s.tree.writeName(b + "/Poetry", "  Poems by Me \nsecond line");
    // A directory without books gives no collection here. emptyCollectionsAndStamp() turns on the
    // settings that change this.
    QDir().mkpath(s.tree.path(b + "/Empty"));
    s.tree.addBook(b + "/root.fb2");
    s.tree.addBook("elsewhere/out.txt");
    // A collection from an earlier run, holding a book that still exists. It must be gone
    // afterwards, since collections are made anew from the directories; the exact comparison of
    // the maps below would show it if it stayed.
    const QString oldColl = QStringLiteral("<%1 title=\"Old\" sourceid=\"0\" id=\"3\"><%2 id=\"1\"/></%1>\n")
                                .arg(s.tree.collectionElement(), s.tree.entryElement());
    s.tree.writeDatabase({{b + "/Fiction/a.fb2", 1}, {b + "/Poetry/p.fb2", 2}}, 10, oldColl);
    QVERIFY(s.load());

    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));

    QMap<QString, QStringList> expected;
    expected.insert("Fiction", {b + "/Fiction/b.txt", b + "/Fiction/c.fb2", b + "/Fiction/a.fb2"});
    expected.insert("Sub Dir", {b + "/Fiction/Sub_Dir/x.fb2"});
    expected.insert("Poems by Me", {b + "/Poetry/p.fb2"});
    // The catch-all takes the book lying directly in the books root as well as the one outside it.
    // The leading space is part of the title.
    expected.insert(" Others PRS", {b + "/root.fb2", "elsewhere/out.txt"});
    QCOMPARE(collectionsOf(s.media->doc(), s.tree), expected);

    // Collections follow the books, in name order, inside the container.
    const auto colls = elementsNamed(s.media->doc(), s.tree.collectionElement());
    QStringList titles;
    for (const auto &c : colls) {
        titles << c.attribute("title");
        QCOMPARE(c.attribute("sourceid"), QStringLiteral("0"));
        QCOMPARE(c.parentNode(), XmlNode(s.media->container()));
    }
    // Read in document order, because a map sorted by title would hide a mistake: the leading
    // space would sort " Others PRS" first, while the document must have it last.
    QCOMPARE(titles, QStringList({"Fiction", "Poems by Me", "Sub Dir", " Others PRS"}));
    QVERIFY(!booksByPath(s.media->doc(), s.tree).contains(b + "/Fiction/BOOK.LRF"));
    QVERIFY(log.all().contains("    new collection - Fiction\n"));
    // Named as the reader will show it, not as the setting spells it.
    QVERIFY(log.all().contains("    new collection -  Others PRS\n"));
    // The scan lists the folders where collections come from, not the reader's own.
    QVERIFY(log.text.contains("Fiction\n"));
    // On the list log.text, contains() wants a whole entry equal to the argument, newline
    // included. On the string from log.all() it searches for a part.
    QVERIFY(!log.text.contains(s.tree.path("elsewhere\n")));
    QVERIFY(!log.text.contains(QFileInfo(s.tree.databaseFile()).path() + "\n"));
    QVERIFY(log.all().contains("    new book       - root.fb2\n"));
    QCOMPARE(log.html.first(), QStringLiteral("<h3>Scan for books</h3><br>"));
}

void TestCollectionUpdate::sameNameMerges()
{
    // With concatenation on, the two directories would be titled "Fiction/Classics" and
    // "Poetry/Classics" and nothing would merge. Off, both are plain "Classics".
    settings().concatenate = false;
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/Fiction/Classics/f1.fb2");
    s.tree.addBook(b + "/Fiction/Classics/f2.fb2");
    s.tree.addBook(b + "/Poetry/Classics/p1.fb2");
    s.tree.writeDatabase({}, 1);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    const QMap<QString, QStringList> colls = collectionsOf(s.media->doc(), s.tree);
    QCOMPARE(colls.value("Classics"),
        QStringList(
            {b + "/Fiction/Classics/f1.fb2", b + "/Fiction/Classics/f2.fb2", b + "/Poetry/Classics/p1.fb2"}));
    QVERIFY(!colls.contains(" Others PRS"));
    // Two directories share the title, so there is one merge, reported once. The line names both
    // full paths, the directory met first in front.
    QCOMPARE(log.text.filter("merged collection").size(), 1);
    QCOMPARE(log.text.filter("merged collection").first(),
        QStringLiteral("    merged collection - Classics: books of %1 and %2\n")
            .arg(s.tree.path(b + "/Fiction/Classics"), s.tree.path(b + "/Poetry/Classics")));
}

void TestCollectionUpdate::externalEntityNamed()
{
    Storage s(true);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/a.fb2");
    // EXT only holds the place. The entity reference is put in afterwards on the raw bytes,
    // together with the DOCTYPE that declares it.
    s.tree.writeDatabase({{b + "/a.fb2", 1}}, 9, "<note>EXT</note>");
    QByteArray data = s.fileBytes();
    data.replace(QByteArray("EXT"), QByteArray("&ext;"));
    // A DOCTYPE is only allowed before the root element, so it is put in directly in front of the
    // root's opening tag.
    data.replace(QByteArray("<cache"),
        QByteArray("<!DOCTYPE cache [<!ENTITY ext SYSTEM \"/etc/hostname\">]>\n<cache"));
    // writeFile() takes a path relative to the storage root, so the root and the slash after it
    // are cut from the absolute path.
    s.tree.writeFile(QFileInfo(s.tree.databaseFile()).absoluteFilePath().mid(s.tree.root().size() + 1), data);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    QCOMPARE(log.text.filter("external entities").size(), 1);
    QCOMPARE(log.text.filter("external entities").first(),
        QStringLiteral(
            "Warning: %1 has a DOCTYPE with external entities (ext): they were not read, the places "
            "that use them are left empty, and the DOCTYPE is not written back\n")
            .arg(s.tree.databaseFile()));
    QVERIFY(!XmlText::toText(s.media->doc()).contains("DOCTYPE"));
}

// The expected titles must be listed in sorted order, since the test compares them with the keys
// of a map.
void TestCollectionUpdate::naming_data()
{
    QTest::addColumn<bool>("concatenate");
    QTest::addColumn<bool>("enumerate");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QStringList>("books"); // under the books root
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("concatenate") << true << false << "s/_/ /"
                                 << QStringList {"Author/a.fb2", "Author/Series/s.fb2"}
                                 << QStringList {"Author", "Author/Series"};
    QTest::newRow("plain nesting") << false << false << "s/_/ /"
                                   << QStringList {"Author/a.fb2", "Author/Series/s.fb2"}
                                   << QStringList {"Author", "Series"};
    QStringList ten, tenTitles;
    for (int i = 0; i < 10; ++i) {
        ten << QStringLiteral("d%1/b.fb2").arg(i);
        tenTitles << QStringLiteral("1.2.1.%1 d%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(i);
    }
    QTest::newRow("enumerate ten") << false << true << "" << ten << tenTitles;
    // The same names without the last one, numbered 01 to 09. The single Author folder of the next
    // row gets a plain 1, so the width is not simply the digits of the highest number.
    QStringList nine = ten.mid(0, 9), nineTitles = tenTitles.mid(0, 9);
    QTest::newRow("enumerate nine, still two digits") << false << true << "" << nine << nineTitles;
    QTest::newRow("enumerate and concatenate")
        << true << true << "" << QStringList {"Author/a.fb2", "Author/Series/s.fb2"}
        << QStringList {"1.2.1.1 Author", "1.2.1.1.1 Author/Series"};
    // The rule acts when the name is formed and again when it is written.
    QTest::newRow("rule applied twice")
        << false << false << "s/a/aa/" << QStringList {"a_b/x.fb2"} << QStringList {"aaaa_b"};
}

void TestCollectionUpdate::naming()
{
    QFETCH(bool, concatenate);
    QFETCH(bool, enumerate);
    QFETCH(QString, rule);
    QFETCH(QStringList, books);
    QFETCH(QStringList, titles);
    settings().concatenate = concatenate;
    settings().enumerate_collections = enumerate;
    // This sets only the text of the rule. The update works with the compiled form in
    // coll_names_rule, so compileRules() has to follow. With s/a/aa/ the name a_b becomes aa_b
    // when formed and aaaa_b when written.
    settings().coll_names_replacement = rule;
    // Keeps the catch-all collection out of the titles compared below.
    settings().create_others = false;
    settings().compileRules();
    // Rows with an empty rule want names left as they are, so the compiled rule is set back to a
    // default one, whatever compileRules() made of the empty text.
    if (rule.isEmpty())
        settings().coll_names_rule = ReplaceRule();

    Storage s(false);
    for (const QString &book : books)
        s.tree.addBook(s.tree.booksRootRelative() + "/" + book);
    s.tree.writeDatabase({}, 1);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    // Map keys come sorted and without duplicates, so this checks which titles exist and not their
    // order in the document.
    QCOMPARE(collectionsOf(s.media->doc(), s.tree).keys(), titles);
}

void TestCollectionUpdate::newBooksRecorded_data()
{
    collectionsFromDirectories_data();
}

void TestCollectionUpdate::newBooksRecorded()
{
    QFETCH(bool, sdCard);
    Storage s(sdCard);
    const QString b = s.tree.booksRootRelative() + "/Shelf";
    s.tree.addBook(b + "/old.fb2");
    s.tree.addBook(b + "/n.fb2", "Ivan Petrov", "New & Fine");
    s.tree.addBook(b + "/t.txt");
    // Two suffixes on one name. The last one decides the type, application/pdf, and only that one
    // is cut for the title, leaving "e.epub".
    s.tree.addBook(b + "/e.epub.pdf");
    s.tree.writeDatabase({{b + "/old.fb2", 1, "Old", "Old"}}, 5);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));

    const auto books = elementsNamed(s.media->doc(), s.tree.bookElement());
    QStringList order;
    for (const auto &e : books)
        order << e.attribute("path").section('/', -1);
    // New books go in front of the old ones, in scan order.
    QCOMPARE(order, QStringList({"e.epub.pdf", "n.fb2", "t.txt", "old.fb2"}));

    const auto byPath = booksByPath(s.media->doc(), s.tree);
    const auto n = byPath.value(b + "/n.fb2");
    const QFileInfo fi(s.tree.path(b + "/n.fb2"));
    // The exact set of attributes is compared, so an extra one fails the test just as a missing
    // one does.
    QStringList names = attributesOf(n).keys();
    QStringList expectedNames {"author", "date", "id", "mime", "path", "size", "sourceid", "title"};
    if (!sdCard)
        expectedNames << "status";
    // The keys come sorted from the map, while "status" was appended at the end. Sorting puts it
    // between "sourceid" and "title".
    expectedNames.sort();
    QCOMPARE(names, expectedNames);
    QCOMPARE(n.attribute("author"), QStringLiteral("Ivan Petrov"));
    QCOMPARE(n.attribute("title"), QStringLiteral("New & Fine"));
    // attribute() also gives an empty string when there is no such attribute. That mime is present
    // but empty is known only together with the comparison of names above.
    QCOMPARE(n.attribute("mime"), QString());
    QCOMPARE(n.attribute("size"), QString::number(fi.size()));
    QCOMPARE(n.attribute("date"), formatBookDate(fi.lastModified()));
    QCOMPARE(n.attribute("sourceid"), sdCard ? QStringLiteral("500") : QStringLiteral("1"));
    if (!sdCard)
        QCOMPARE(n.attribute("status"), QStringLiteral("0"));
    QCOMPARE(byPath.value(b + "/t.txt").attribute("mime"), QStringLiteral("text/plain"));
    QCOMPARE(byPath.value(b + "/t.txt").attribute("author"), QStringLiteral("Unknown"));
    QCOMPARE(byPath.value(b + "/e.epub.pdf").attribute("mime"), QStringLiteral("application/pdf"));
    QCOMPARE(byPath.value(b + "/e.epub.pdf").attribute("title"), QStringLiteral("e.epub"));
    // The old record was not read again.
    QCOMPARE(byPath.value(b + "/old.fb2").attribute("author"), QStringLiteral("Old"));
    // Inside the collection old and new books are mixed in name order, unlike the records, where
    // the new ones stand in front.
    QCOMPARE(collectionsOf(s.media->doc(), s.tree).value("Shelf"),
        QStringList({b + "/e.epub.pdf", b + "/n.fb2", b + "/old.fb2", b + "/t.txt"}));
}

void TestCollectionUpdate::vanishedRecordsAndIds_data()
{
    collectionsFromDirectories_data();
}

// The ids show the order of the stages. Old collections go first, then new books are recorded,
// then records without a file are removed, and the new collections are made last. Moving a stage
// changes which ids are free at each point, and so the numbers expected here.
void TestCollectionUpdate::vanishedRecordsAndIds()
{
    QFETCH(bool, sdCard);
    Storage s(sdCard);
    const QString b = s.tree.booksRootRelative() + "/X";
    s.tree.addBook(b + "/a.fb2");
    s.tree.addBook(b + "/n.fb2");
    s.tree.addBook(b + "/Case.fb2");
    const QString picture = sdCard ? "image" : "cache:image";
    // media.xml: ids free in the order collection 3, picture 7, book 2.
    // cache.xml: 500 and 501 in use, 503 a collection; nextID 500.
    const qint32 base = sdCard ? 500 : 1;
    const QString extra = QStringLiteral("<%1 path=\"pic/none.jpg\" id=\"%2\"/>\n"
                                         "<%3 title=\"Old\" sourceid=\"0\" id=\"%4\"/>\n")
                              .arg(picture)
                              .arg(sdCard ? 504 : 7)
                              .arg(s.tree.collectionElement())
                              .arg(sdCard ? 503 : 3);
    s.tree.writeDatabase(
        {{b + "/a.fb2", base}, {b + "/gone.fb2", base + 1}, {b + "/case.fb2", 9}}, sdCard ? 500 : 20, extra);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));

    const auto byPath = booksByPath(s.media->doc(), s.tree);
    QVERIFY(!byPath.contains(b + "/gone.fb2"));
    // A stored path in other letter case is a different file.
    QVERIFY(!byPath.contains(b + "/case.fb2"));
    QVERIFY(byPath.contains(b + "/Case.fb2"));
    QVERIFY(elementsNamed(s.media->doc(), picture).isEmpty());
    // Removed records are labelled and indented as every other line, and
    // named below the books root (a file outside it by its storage path).
    QVERIFY(log.text.contains("    removed file   - pic/none.jpg\n"));
    QVERIFY(log.text.contains("    removed book   - X/gone.fb2\n"));

    const auto colls = elementsNamed(s.media->doc(), s.tree.collectionElement());
    QCOMPARE(colls.size(), 1);
    const auto root = s.media->root();
    if (sdCard) {
        // Ids are never reused; those in the file are skipped.
        QCOMPARE(byPath.value(b + "/Case.fb2").attribute("id"), QStringLiteral("502"));
        // 503 belonged to the old collection, which was already gone when the books were recorded,
        // so the count from 500 may take it after 502.
        QCOMPARE(byPath.value(b + "/n.fb2").attribute("id"), QStringLiteral("503"));
        // 504 is passed over although its picture record has been removed by the end, so the
        // collection gets 505.
        QCOMPARE(colls.first().attribute("id"), QStringLiteral("505"));
        QCOMPARE(root.attribute("nextID"), QStringLiteral("500"));
    } else {
        // Only the old collection's id 3 is free at this point, and the first new book takes it.
        // The next book finds none left and takes nextID, 20, which moves nextID to 21. The
        // picture's 7 is freed later and goes to the collection.
        QCOMPARE(byPath.value(b + "/Case.fb2").attribute("id"), QStringLiteral("3"));
        QCOMPARE(byPath.value(b + "/n.fb2").attribute("id"), QStringLiteral("20"));
        QCOMPARE(colls.first().attribute("id"), QStringLiteral("7"));
        QCOMPARE(root.attribute("nextID"), QStringLiteral("21"));
    }
}

void TestCollectionUpdate::roundTripKeepsRecords_data()
{
    collectionsFromDirectories_data();
}

void TestCollectionUpdate::roundTripKeepsRecords()
{
    QFETCH(bool, sdCard);
    Storage s(sdCard);
    const QString b = s.tree.booksRootRelative();
    QList<ReaderTree::Record> records;
    for (int i = 0; i < 6; ++i) {
        const QString path = b + QStringLiteral("/S%1/book %2.fb2").arg(i % 2).arg(i);
        s.tree.addBook(path);
        // Cyrillic letters, quotes, angle brackets and an ampersand have to come through writing
        // and reading unchanged, which needs both the encoding and the escaping to be right.
        ReaderTree::Record r {
            path, 100 + i, QStringLiteral("Автор %1").arg(i), QStringLiteral("T \"%1\" <&>").arg(i)};
        r.extra.insert("page", QString::number(10 * i));
        // An empty attribute must stay an empty attribute. Dropping it would change the map of
        // attributes and fail the comparison.
        r.extra.insert("mime", "");
        // An attribute the update has no use for. It has to be carried along, as does the mystery
        // element below.
        r.extra.insert("foreign", "kept");
        records.append(r);
    }
    // On disk but in no record, so the first round has exactly one book to add.
    s.tree.addBook(b + "/S1/book 6.fb2");
    const QString mystery = "<mystery keep=\"1\">some text</mystery>\n";
    s.tree.writeDatabase(records, 200, mystery);
    QVERIFY(s.load());

    // Keyed by path, so the comparison does not depend on the order of the records, which shifts
    // when a new one is put in front.
    auto recordsOf = [&](const XmlTree &doc) {
        QMap<QString, QMap<QString, QString>> out;
        for (const auto &e : elementsNamed(doc, s.tree.bookElement()))
            out.insert(e.attribute("path"), attributesOf(e));
        return out;
    };
    const auto before = recordsOf(s.media->doc());

    // First round: one new book.
    RecordingLogSink log1;
    QVERIFY(updateCollections(*s.media, log1));
    const QByteArray saved1 = XmlText::toBytes(s.media->doc());
    {
        // The inner block closes the file, and so flushes it, before load() reads it again.
        QFile f(s.tree.databaseFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(saved1);
    }
    QVERIFY(s.load());
    auto after = recordsOf(s.media->doc());
    QCOMPARE(after.size(), before.size() + 1);
    // With the one new book taken out, what remains must equal the records from before, attribute
    // by attribute.
    after.remove(b + "/S1/book 6.fb2");
    QCOMPARE(after, before);
    QCOMPARE(elementsNamed(s.media->doc(), "mystery").size(), 1);
    QCOMPARE(elementsNamed(s.media->doc(), "mystery").first().firstChild().nodeValue(),
        QStringLiteral("some text"));
    QVERIFY(saved1.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Created "));

    // Second round, nothing changed on the storage: the same file, but for
    // the time in the stamp.
    RecordingLogSink log2;
    QVERIFY(updateCollections(*s.media, log2));
    const QByteArray saved2 = XmlText::toBytes(s.media->doc());
    const QRegularExpression stamp(QStringLiteral("<!-- Created [^>]* -->"));
    QCOMPARE(QString::fromUtf8(saved2).remove(stamp), QString::fromUtf8(saved1).remove(stamp));
    QVERIFY(!log2.all().contains("new book"));
}

void TestCollectionUpdate::cancelAtEveryStage_data()
{
    collectionsFromDirectories_data();
}

void TestCollectionUpdate::cancelAtEveryStage()
{
    QFETCH(bool, sdCard);
    Storage s(sdCard);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/A/old.fb2");
    s.tree.addBook(b + "/A/new.fb2");
    s.tree.addBook(b + "/B/new2.txt");
    const QString picture = sdCard ? "image" : "cache:image";
    // One record whose file is missing, a picture that is missing and two unrecorded books on
    // disk, so that removing and adding both have work to be interrupted in.
    s.tree.writeDatabase({{b + "/A/old.fb2", 600}, {b + "/A/gone.fb2", 601}}, 700,
        QStringLiteral("<%1 path=\"x.jpg\" id=\"602\"/>\n").arg(picture));
    const QByteArray original = s.fileBytes();
    QVERIFY(s.load());
    const QString pristine = documentText(*s.media);

    // An undisturbed run counts how often the update pumps events. Those are the points where the
    // loop below can cancel it.
    RecordingLogSink full;
    QVERIFY(updateCollections(*s.media, full));
    const int pumps = full.pumps;
    // Guards the loop: with hardly any pumps it would pass while testing next to nothing.
    QVERIFY(pumps > 10);

    // Runs from 0, a cancel before the first pump has passed, to one short of the full count. At
    // pumps itself the update would have nothing left to interrupt.
    for (int n = 0; n < pumps; ++n) {
        // Loaded afresh, so that a fault left by one round cannot disturb or hide the result of
        // the next.
        QVERIFY(s.load());
        RecordingLogSink log;
        log.cancelAfterPumps = n;
        QVERIFY2(!updateCollections(*s.media, log), qPrintable(QString::number(n)));
        // Stopped: the file is untouched and the document is the file's again.
        QCOMPARE(s.fileBytes(), original);
        QVERIFY(s.media->isLoaded());
        QCOMPARE(documentText(*s.media), pristine);
        QVERIFY(!s.cache.isEmpty());
    }
}

void TestCollectionUpdate::faultsDuringScan()
{
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/A/keep.fb2");
    s.tree.addBook(b + "/A/vanish.txt");
    s.tree.addBook(b + "/A/vanish.fb2");
    s.tree.addBook(b + "/A/Gone/inside.fb2");
    s.tree.addBook(b + "/A/Loop/l.fb2");
    // A link to its own ancestor makes a cycle: following it would lead to A/Loop/up/Loop/up and
    // so on.
    QVERIFY(QFile::link(s.tree.path(b + "/A"), s.tree.path(b + "/A/Loop/up")));
    QTemporaryDir outside;
    ReaderTree(outside.path(), false).addBook("far.fb2");
    QVERIFY(QFile::link(outside.path(), s.tree.path(b + "/A/out")));
    s.tree.writeDatabase({{b + "/A/keep.fb2", 1}}, 10);
    QVERIFY(s.load());

    TrapLogSink log;
    log.trigger = QStringLiteral("A"); // the folder's line, below the books root
    // The scan has already listed A and still holds these names. It next meets a text file, an FB2
    // file and a whole directory that no longer exist.
    log.action = [&] {
        QFile::remove(s.tree.path(b + "/A/vanish.txt"));
        QFile::remove(s.tree.path(b + "/A/vanish.fb2"));
        QDir(s.tree.path(b + "/A/Gone")).removeRecursively();
    };
    // Entries that vanish during the scan do not make the update fail; they are left out of the
    // records and the collections.
    QVERIFY(updateCollections(*s.media, log));
    const auto byPath = booksByPath(s.media->doc(), s.tree);
    // The keys sort by character code, so the capital L of Loop comes before keep. A book reached
    // through either link would show up here under a further path.
    QCOMPARE(byPath.keys(), QStringList({b + "/A/Loop/l.fb2", b + "/A/keep.fb2"}));
    QCOMPARE(collectionsOf(s.media->doc(), s.tree).value("A"), QStringList({b + "/A/keep.fb2"}));
    // The link back up was not followed round.
    QCOMPARE(log.text.filter(QRegularExpression("/A/Loop/up")).size(), 0);
    // Nor the link out of the storage, which is named as left out.
    QCOMPARE(log.text.filter(QRegularExpression("/A/out")),
        QStringList({"    link out of the storage, left out - " + s.tree.path(b + "/A/out") + "\n"}));
}

void TestCollectionUpdate::staleRecords()
{
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    QList<ReaderTree::Record> records;
    // Ids 1 to 5000 for books in a directory that does not exist. Each of these records must be
    // removed and logged once.
    for (int i = 0; i < 5000; ++i)
        records.append({QStringLiteral("%1/old/%2.fb2").arg(b).arg(i), i + 1});
    s.tree.addBook(b + "/New/a.fb2");
    s.tree.addBook(b + "/New/b.fb2");
    records.append({b + "/New/a.fb2", 6000});
    s.tree.writeDatabase(records, 7000);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    QCOMPARE(booksByPath(s.media->doc(), s.tree).keys(), QStringList({b + "/New/a.fb2", b + "/New/b.fb2"}));
    QCOMPARE(log.text.filter("    removed book   - old/").size(), 5000);
    // The freed ids go first to the collections made after the removal.
    const auto colls = elementsNamed(s.media->doc(), s.tree.collectionElement());
    QCOMPARE(colls.size(), 1);
    QCOMPARE(colls.first().attribute("id"), QStringLiteral("1"));
}

void TestCollectionUpdate::transliterationTable_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("word") << "Привет, мир!"
                          << "Privet, mir!";
    QTest::newRow("multi-letter") << "ЁЖЧШЩЮЯ ёжчшщюя"
                                  << "YOZHCHSHSHCYUYA yozhchshschyuya";
    // The soft and the hard sign, capital or small, both become an apostrophe.
    QTest::newRow("signs") << "ЬьЪъ"
                           << "''''";
    // Characters without an entry in the table pass through as they are, even the Cyrillic letter
    // Ґ.
    QTest::newRow("others kept") << "Qé 1 Ґ"
                                 << "Qé 1 Ґ";
}

void TestCollectionUpdate::transliterationTable()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(Transliteration::text(in), out);
    QCOMPARE(Transliteration::letter(QChar(u'Щ')), QStringLiteral("SHC"));
    // For a character it does not know, letter() gives an empty string, while text() keeps the
    // character. The empty answer lets a caller tell that there is nothing to transliterate.
    QCOMPARE(Transliteration::letter(QChar(u'Q')), QString());
}

void TestCollectionUpdate::transliterationOfBooks_data()
{
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("newAuthor");
    QTest::addColumn<QString>("sorter"); // null: no attribute
    // With clear on, a prefix of letters and a colon is taken off the author. "Le Guin" in the
    // next row has no colon and must stay whole.
    QTest::newRow("clear prefix") << true << "Q: Quixote"
                                  << "Quixote" << QString();
    QTest::newRow("clear keeps Le Guin") << true << "Le Guin"
                                         << "Le Guin" << QString();
    QTest::newRow("prefix Cyrillic") << false << "Жуков"
                                     << "ZH: Жуков"
                                     << "ZHizn'";
    // An author that already has the prefix must not get a second one, or each update would make
    // the name longer.
    QTest::newRow("already prefixed") << false << "ZH: Жуков"
                                      << "ZH: Жуков"
                                      << "ZHizn'";
    QTest::newRow("Latin has no prefix") << false << "Smith"
                                         << "Smith"
                                         << "ZHizn'";
}

void TestCollectionUpdate::transliterationOfBooks()
{
    QFETCH(bool, clear);
    QFETCH(QString, author);
    QFETCH(QString, newAuthor);
    QFETCH(QString, sorter);
    // The author and title settings are on in each row, so the rows with clear also show that
    // clearing wins: the Cyrillic title gets no titleSorter there.
    settings().translit_clear = clear;
    settings().translit_author = true;
    settings().translit_title = true;
    Storage s(false);
    const QString path = s.tree.booksRootRelative() + "/x.fb2";
    s.tree.addBook(path);
    ReaderTree::Record r {path, 1, author, "Жизнь"};
    // A value from an earlier run. It must be replaced by "ZHizn'" or, when clearing, removed.
    r.extra.insert("titleSorter", "stale");
    s.tree.writeDatabase({r}, 2);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    const auto e = booksByPath(s.media->doc(), s.tree).value(path);
    QCOMPARE(e.attribute("author"), newAuthor);
    // Asked with hasAttribute(), since attribute() gives an empty string both for an empty
    // attribute and for none.
    QCOMPARE(e.hasAttribute("titleSorter"), !sorter.isNull());
    if (!sorter.isNull())
        QCOMPARE(e.attribute("titleSorter"), sorter);
}

void TestCollectionUpdate::emptyCollectionsAndStamp()
{
    settings().create_empty_collections = true;
    settings().dummy_books_in_empty_collections = true;
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    QDir().mkpath(s.tree.path(b + "/Empty"));
    s.tree.addBook(b + "/Full/a.fb2");
    s.tree.addBook(b + "/Full/b.fb2");
    // b.fb2 stands before a.fb2 on purpose: the dummy entry is then id 4 if it is the first
    // record, and 5 if it is the first by name.
    s.tree.writeDatabase({{b + "/Full/b.fb2", 4}, {b + "/Full/a.fb2", 5}}, 9);
    {
        // Comments outside the root go; the one inside stays.
        QByteArray data = s.fileBytes();
        // Two comments before the root element, as if left by earlier programs. Only the new stamp
        // may remain at that level.
        data.replace("<xdbLite", "<!-- one --><!-- two -->\n<xdbLite");
        data.replace("<records>", "<records><!-- inner -->");
        s.tree.writeFile(
            QFileInfo(s.tree.databaseFile()).absoluteFilePath().mid(s.tree.root().size() + 1), data);
    }
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));

    const XmlTree &doc = s.media->doc();
    QStringList dummy;
    const auto colls = elementsNamed(doc, s.tree.collectionElement());
    for (const auto &c : colls) {
        if (c.attribute("title") == QLatin1String("Empty"))
            dummy << c.firstChildElement().attribute("id");
    }
    QCOMPARE(dummy, QStringList({"4"})); // the first book of the document

    QStringList topComments;
    for (XmlNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isComment()) {
            topComments << n.nodeValue();
            // The stamp has to stand directly before the root element. A comment left after the
            // root would fail here too, having no such sibling.
            QCOMPARE(n.nextSibling().toElement().tagName(), QStringLiteral("xdbLite"));
        }
    }
    QCOMPARE(topComments.size(), 1);
    QVERIFY2(QRegularExpression("^ Created [A-Z][a-z]{2} [A-Z][a-z]{2} \\d{1,2} \\d\\d:\\d\\d:\\d\\d \\d{4} "
                                "by shelfwise version 1\\.12 $")
                 .match(topComments.first())
                 .hasMatch(),
        qPrintable(topComments.first()));
    QVERIFY(XmlText::toText(doc).contains("<!-- inner -->"));
    // No id is freed in this test, so the two new collections, Empty and Full, take 9 and 10 from
    // the counter, and 11 is next.
    QCOMPARE(s.media->root().attribute("nextID"), QStringLiteral("11"));
}

// The dumps pin the order of the stages: old collections are gone in dump 0, the record without a
// file is still there in dump 2 and gone in dump 3, new collections are in dump 5, and the stamp
// comes only in dump 6. Adding or moving a stage means changing these indexes.
void TestCollectionUpdate::stageDumps()
{
    settings().collect_debug = true;
    Storage s(true);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/A/a.fb2");
    s.tree.writeDatabase({{b + "/A/a.fb2", 1}, {b + "/A/gone.fb2", 2}}, 9,
        "<playlist title=\"Old\" sourceid=\"0\" id=\"3\"/>\n");
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    const QStringList dumps = s.media->stageDumps();
    QCOMPARE(dumps.size(), 7);
    QVERIFY(!dumps.at(0).contains("playlist"));
    QVERIFY(dumps.at(2).contains("gone.fb2"));
    QVERIFY(!dumps.at(3).contains("gone.fb2"));
    QVERIFY(dumps.at(5).contains("playlist"));
    QVERIFY(!dumps.at(5).contains("Created"));
    QVERIFY(dumps.at(6).contains("Created"));
    // The last dump is the finished document, so nothing may change it after that stage.
    QCOMPARE(dumps.at(6), XmlText::toText(s.media->doc()));

    settings().collect_debug = false;
    QVERIFY(s.load());
    QVERIFY(updateCollections(*s.media, log));
    // Dumps of the earlier run must not survive: once the setting is off and the database is
    // loaded and updated again, no text may be left in them.
    for (const QString &d : s.media->stageDumps())
        QVERIFY(d.isEmpty());
}

void TestCollectionUpdate::notLoadedDoesNothing()
{
    Storage s(false);
    // Shares the storage's cache and records, but load() is never called on it.
    Media notLoaded(s.cache, s.records);
    RecordingLogSink quiet;
    QVERIFY(!updateCollections(notLoaded, quiet));
    // The update must refuse before it logs anything, even the heading of the scan.
    QVERIFY(quiet.lines.isEmpty());
}

// Starts the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestCollectionUpdate)
#include "tst_collectionupdate.moc"
