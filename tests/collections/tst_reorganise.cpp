// A reader reorganised between two updates: moved, renumbered and renamed
// books keep their records; unreadable books and an emptied reader.

#include "collectionfixture.h"
#include "recordinglogsink.h"

#include "books/getbookinfo.h"
#include "readerdb/bookpairing.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/xmltext.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

using Pairs = QList<QPair<int, int>>;

// The size is read back from the file the fixture has just written, so a record's size agrees with
// its file whatever length the fixture gives it. QFileInfo reports 0 for a file that does not
// exist, so a mistyped path yields "0" here, not an error.
QString sizeOf(const ReaderTree &tree, const QString &relative)
{
    return QString::number(QFileInfo(tree.path(relative)).size());
}

// The record a reader writes for a book it has opened: a page count and a
// thumbnail child besides the program's attributes.
QString readerRecord(const ReaderTree &tree, const QString &path, int id, const QString &size,
    const QString &author = QStringLiteral("Ivan Petrov"), const QString &title = QStringLiteral("Book"))
{
    // The chained calls fill the lowest place markers still open, so their order counts: the first
    // takes %1 (both the opening and the closing tag) and %2, the id then takes %3, and the last
    // call takes %4 to %6. Swapping two calls would put values into the wrong attributes without
    // any complaint.
    return QStringLiteral("<%1 path=\"%2\" id=\"%3\" author=\"%4\" title=\"%5\" size=\"%6\" page=\"412\" "
                          "date=\"Sat, 01 Jan 2011 10:00:00 GMT\"><cache:thumbnail width=\"10\"/></%1>\n")
        .arg(tree.bookElement(), path)
        .arg(id)
        .arg(author, title, size);
}

} // namespace

// Qt Test runs the slots in the order declared, and a slot ending in _data supplies the rows for
// the slot of the same name. The two pairing tests call BookPairing directly on made-up paths; the
// others write a reader tree, run updateCollections on it and look at the document, the log and
// the plan.
class TestReorganise : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row. emptiedReader changes the
    // global settings, and without this reset its values would leak into whatever runs next.
    void init() { resetSettings(); }
    void pairingRule_data();
    void pairingRule();
    void pairingInStages_data();
    void pairingInStages();
    void volumesMovedTogetherKeepRecords();
    void movedBooksKeepRecords_data();
    void movedBooksKeepRecords();
    void unreadableBookRecorded();
    void bookPast4GiBPaired();
    void collectionsComparedWithTheDatabase();
    void collectionRenamedByItsNameFile();
    void emptiedReader_data();
    void emptiedReader();
};

// The file side has the same author and title in each row, "Ivan Petrov" and "Book", set in
// pairingRule. The rows therefore vary the record's author, the two paths and the two sizes.
void TestReorganise::pairingRule_data()
{
    QTest::addColumn<QString>("recordPath");
    QTest::addColumn<QString>("recordSize");
    QTest::addColumn<QString>("recordAuthor");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<bool>("paired");
    const QString a = "Ivan Petrov";
    QTest::newRow("moved to another folder") << "b/SF/dune.fb2"
                                             << "100" << a << "b/Klassika/dune.fb2" << 100LL << true;
    // A leading number with its hyphen does not count as part of the name, so "3-dune.fb2" and
    // "dune.fb2" are one name. The next two rows check the same from the other side, and with a
    // number on both.
    QTest::newRow("numbered by Enumerate") << "b/X/dune.fb2"
                                           << "100" << a << "b/X/3-dune.fb2" << 100LL << true;
    QTest::newRow("number taken off") << "b/X/03-dune.fb2"
                                      << "100" << a << "b/X/dune.fb2" << 100LL << true;
    QTest::newRow("renumbered") << "b/X/03-dune.fb2"
                                << "100" << a << "b/X/7-dune.fb2" << 100LL << true;
    // Names are compared without regard to case. The doubled extension puts the difference in the
    // middle of the name as well as at its start.
    QTest::newRow("letter case only") << "b/X/Dune.FB2.fb2"
                                      << "100" << a << "b/X/dune.fb2.fb2" << 100LL << true;
    // The names have nothing in common here, so the pair rests on equal size, author and title.
    QTest::newRow("renamed, same book") << "b/X/old name.fb2"
                                        << "100" << a << "b/X/new.fb2" << 100LL << true;
    // The record's author carries a letter and a colon in front, "I: Ivan Petrov", and must still
    // equal the file's "Ivan Petrov". The names differ, so a comparison of the raw strings would
    // lose the pair.
    QTest::newRow("renamed, transliterated author") << "b/X/old.fb2"
                                                    << "100"
                                                    << "I: Ivan Petrov"
                                                    << "b/X/new.fb2" << 100LL << true;
    QTest::newRow("renamed, other author") << "b/X/old.fb2"
                                           << "100"
                                           << "Somebody"
                                           << "b/X/new.fb2" << 100LL << false;
    // The same name and author do not help when the sizes differ, 101 against 100: an equal size
    // is required before anything else counts.
    QTest::newRow("other size") << "b/SF/dune.fb2"
                                << "101" << a << "b/K/dune.fb2" << 100LL << false;
    // An empty size converted carelessly becomes 0, which would equal the size of this empty file.
    // A record without a size has to stay unpaired.
    QTest::newRow("no size") << "b/SF/dune.fb2"
                             << "" << a << "b/K/dune.fb2" << 0LL << false;
    // 0x64 is 100 in hexadecimal, so a conversion that guesses the base from the prefix would find
    // the sizes equal. Only decimal digits count as a size.
    QTest::newRow("size not decimal") << "b/SF/dune.fb2"
                                      << "0x64" << a << "b/K/dune.fb2" << 100LL << false;
    // Both sides hold -5 and are equal as numbers, yet a negative size is not accepted as a size
    // at all.
    QTest::newRow("negative size") << "b/SF/dune.fb2"
                                   << "-5" << a << "b/K/dune.fb2" << -5LL << false;
    // "ab-" must not be stripped as "3-" is. The record's author is "x" so that author and title
    // cannot make the pair after the names have failed to.
    QTest::newRow("letters, not a number") << "b/X/ab-dune.fb2"
                                           << "100"
                                           << "x"
                                           << "b/X/dune.fb2" << 100LL << false;
}

void TestReorganise::pairingRule()
{
    QFETCH(QString, recordPath);
    QFETCH(QString, recordSize);
    QFETCH(QString, recordAuthor);
    QFETCH(QString, filePath);
    QFETCH(qint64, fileSize);
    QFETCH(bool, paired);
    // The fields are path, size as text, author and title. The fifth one, the file time, is left
    // at its default here; pairingInStages covers it.
    const BookPairing::Record record {recordPath, recordSize, recordAuthor, "Book"};
    const BookPairing::File file {filePath, fileSize, "Ivan Petrov", "Book"};
    QCOMPARE(BookPairing::matches(record, file), paired);
    const QList<QPair<int, int>> expected
        = paired ? QList<QPair<int, int>> {{0, 0}} : QList<QPair<int, int>> {};
    // A pair is the index of the record followed by the index of the file, so one record and one
    // file can give only {0, 0}. This checks that the full pairing agrees with the plain yes or no
    // of matches().
    QCOMPARE(BookPairing::pair({record}, {file}), expected);

    // Pairs only when neither side has a second candidate.
    if (!paired)
        return;
    // The twin copies the file's name, size, author and title into another folder:
    // "b/X/3-dune.fb2" becomes "b/Other/3-dune.fb2". The record then has two equal candidates and
    // must be given neither. The second half of the check excuses a row whose twin does not match
    // the record.
    const BookPairing::File twin {"b/Other/" + filePath.section('/', -1), fileSize, "Ivan Petrov", "Book"};
    QVERIFY(BookPairing::pair({record}, {file, twin}).isEmpty() || !BookPairing::matches(record, twin));
    // The same ambiguity from the other side: two records with one name compete for a single file,
    // and guessing could hand the file the wrong record.
    const BookPairing::Record second {"b/Y/" + recordPath.section('/', -1), recordSize, recordAuthor, "Book"};
    QVERIFY(BookPairing::pair({record, second}, {file}).isEmpty() || !BookPairing::matches(second, file));
    // One record and one file matching only each other pair beside an ambiguous group.
    const BookPairing::File stranger {"b/Z/other.fb2", 999, "Nobody", "Else"};
    // The stranger stands first in the list, so the expected pair is {0, 1}. An index counted over
    // the matching files alone would give {0, 0}.
    QCOMPARE(BookPairing::pair({record}, {stranger, file}), (QList<QPair<int, int>> {{0, 1}}));
}

// Each stage pairs one to one among what the surer stages before it left.
void TestReorganise::pairingInStages_data()
{
    QTest::addColumn<QStringList>("records"); // path|author|title, all of size 100
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<Pairs>("pairs");

    // All four share size, author and title, so only the names can decide, and "Volume1" must find
    // "volume1" despite its capital. The result is compared in order: the pair for file 0 comes
    // first, hence {1, 0} before {0, 1}.
    QTest::newRow("two volumes of one book, moved together")
        << QStringList {"b/Old/volume1.fb2|A|T", "b/Old/volume2.fb2|A|T"}
        << QStringList {"b/New/volume2.fb2|A|T", "b/New/Volume1.fb2|A|T"} << Pairs {{1, 0}, {0, 1}};
    // By author and title alone each record would have two candidates. The name stage first takes
    // the two dune.fb2, which leaves one record and one file for the later stage.
    QTest::newRow("name first, then author and title for what is left")
        << QStringList {"b/X/dune.fb2|A|T", "b/X/old name.fb2|A|T"}
        << QStringList {"b/Y/dune.fb2|A|T", "b/Y/new name.fb2|A|T"} << Pairs {{0, 0}, {1, 1}};
    // Without their numbers all four names are "dune.fb2", which would be ambiguous. Pairing the
    // exact names first removes record 1 and file 1, and then 3-dune and 5-dune are the only ones
    // left with that stripped name.
    QTest::newRow("number-stripped name after the exact one")
        << QStringList {"b/X/3-dune.fb2|A|T", "b/X/dune.fb2|A|T"}
        << QStringList {"b/X/5-dune.fb2|A|T", "b/Y/dune.fb2|A|T"} << Pairs {{0, 0}, {1, 1}};
    // Author and title match both files as well, so no later stage may settle what the name stage
    // left open.
    QTest::newRow("two files of one name still pair with neither")
        << QStringList {"b/X/dune.fb2|A|T"} << QStringList {"b/Y/dune.fb2|A|T", "b/Z/dune.fb2|A|T"}
        << Pairs {};
    // new.fb2 has the author and title of record 0, but that record already went to dune.fb2 by
    // name. Record 1 differs in both, so new.fb2 stays unpaired.
    QTest::newRow("a name paired first is no candidate later")
        << QStringList {"b/X/dune.fb2|A|T", "b/X/other.fb2|B|U"}
        << QStringList {"b/Y/dune.fb2|A|T", "b/Y/new.fb2|A|T"} << Pairs {{0, 0}};
    // A fourth field is the file time (seconds); the last stage goes by it.
    QTest::newRow("renamed without metadata: by file time")
        << QStringList {"b/X/notes.txt|Unknown|notes|1000"}
        << QStringList {"b/X/renamed.txt|Unknown|renamed|1000"} << Pairs {{0, 0}};
    // Times two seconds apart count as different; the comparison has no tolerance of that width.
    QTest::newRow("another file time: no pair")
        << QStringList {"b/X/notes.txt|Unknown|notes|1000"}
        << QStringList {"b/X/renamed.txt|Unknown|renamed|1002"} << Pairs {};
    // pairingInStages turns the missing field into -1, which stands for no known time and must not
    // pair with a file that has one.
    QTest::newRow("a record without a time pairs by none")
        << QStringList {"b/X/notes.txt|Unknown|notes"} << QStringList {"b/X/renamed.txt|Unknown|renamed|1000"}
        << Pairs {};
    QTest::newRow("two files of that time: neither")
        << QStringList {"b/X/notes.txt|Unknown|notes|1000"}
        << QStringList {"b/X/one.txt|Unknown|one|1000", "b/X/two.txt|Unknown|two|1000"} << Pairs {};
    // Both files carry the time 2000, so record 1 would have two candidates by time. Record 0
    // takes a.txt by name, although their times differ, and that leaves c.txt as the only one.
    QTest::newRow("a file paired by name is no candidate by time")
        << QStringList {"b/X/a.txt|Unknown|a|1000", "b/X/b.txt|Unknown|b|2000"}
        << QStringList {"b/Y/a.txt|Unknown|a|2000", "b/Y/c.txt|Unknown|c|2000"} << Pairs {{0, 0}, {1, 1}};
}

void TestReorganise::pairingInStages()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, files);
    QFETCH(Pairs, pairs);
    QList<BookPairing::Record> r;
    for (const QString &text : records) {
        const QStringList f = text.split('|');
        // The size is the text "100" in a record and the number 100 in a file, as BookPairing
        // expects them. Since all sizes are equal, only names, authors, titles and times can
        // decide these rows.
        r.append({f.at(0), "100", f.at(1), f.at(2), f.value(3, "-1").toLongLong()});
    }
    QList<BookPairing::File> f;
    for (const QString &text : files) {
        const QStringList parts = text.split('|');
        f.append({parts.at(0), 100, parts.at(1), parts.at(2), parts.value(3, "-1").toLongLong()});
    }
    QCOMPARE(BookPairing::pair(r, f), pairs);
}

// Two volumes with the same size, author and title, moved to another folder
// together, keep their records: their names tell them apart.
void TestReorganise::volumesMovedTogetherKeepRecords()
{
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/New/volume1.fb2", "Leo Tolstoy", "War and Peace");
    s.tree.addBook(b + "/New/volume2.fb2", "Leo Tolstoy", "War and Peace");
    const QString size = sizeOf(s.tree, b + "/New/volume1.fb2");
    // A precondition of the test: if the two sizes differed, the volumes could be told apart by
    // size and the names would not be put to the test.
    QCOMPARE(sizeOf(s.tree, b + "/New/volume2.fb2"), size);
    // Both records point into Old, where no file is written, so each is a record without a file.
    // The ids 11 and 12 let the checks below see which record went to which volume.
    const QString records
        = readerRecord(s.tree, b + "/Old/volume1.fb2", 11, size, "Leo Tolstoy", "War and Peace")
        + readerRecord(s.tree, b + "/Old/volume2.fb2", 12, size, "Leo Tolstoy", "War and Peace");
    // The list of plain records is empty, and the two full ones go in as ready text. The last
    // number keeps new ids clear of 11 and 12.
    s.tree.writeDatabase({}, 30, records);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log, nullptr, {}, nullptr));
    const auto byPath = booksByPath(s.media->doc(), s.tree);
    QCOMPARE(byPath.size(), 2);
    QCOMPARE(byPath.value(b + "/New/volume1.fb2").attribute("id"), QStringLiteral("11"));
    QCOMPARE(byPath.value(b + "/New/volume2.fb2").attribute("id"), QStringLiteral("12"));
    // A page count of 412 exists only in the old record; one built afresh from the book would not
    // have it.
    QCOMPARE(byPath.value(b + "/New/volume2.fb2").attribute("page"), QStringLiteral("412"));
}

void TestReorganise::movedBooksKeepRecords_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::newRow("media.xml") << false;
    QTest::newRow("cache.xml") << true;
}

void TestReorganise::movedBooksKeepRecords()
{
    QFETCH(bool, sdCard);
    Storage s(sdCard);
    const QString b = s.tree.booksRootRelative();
    // On the storage now: moved, numbered, renamed in case, renamed by F4,
    // one brand new, and two look-alikes that cannot be told apart.
    s.tree.addBook(b + "/Klassika/dune.fb2", "Frank Herbert", "Dune");
    s.tree.addBook(b + "/Klassika/3-b_emma.fb2", "Jane Austen", "Emma");
    s.tree.addBook(b + "/Klassika/Persuasion.fb2", "Jane Austen", "Persuasion");
    s.tree.addBook(b + "/Klassika/renamed by hand.fb2", "Leo Tolstoy", "War");
    s.tree.addBook(b + "/Klassika/brand new.fb2", "New Author", "New");
    // The twins agree in name, size, author and title, and the record for Old/twin.fb2 fits both
    // alike. No stage can separate them.
    s.tree.addBook(b + "/A/twin.fb2", "T", "Twin");
    s.tree.addBook(b + "/B/twin.fb2", "T", "Twin");
    const QString size = sizeOf(s.tree, b + "/Klassika/dune.fb2");
    QString records;
    records += readerRecord(s.tree, b + "/Science_Fiction/dune.fb2", 11, size, "Frank Herbert", "Dune");
    // Each record takes the size of the very file it should pair with, because the files hold
    // different authors and titles and need not be equally long.
    records += readerRecord(s.tree, b + "/Klassika/b_emma.fb2", 12,
        sizeOf(s.tree, b + "/Klassika/3-b_emma.fb2"), "Jane Austen", "Emma");
    records += readerRecord(s.tree, b + "/Klassika/persuasion.fb2", 13,
        sizeOf(s.tree, b + "/Klassika/Persuasion.fb2"), "Jane Austen", "Persuasion");
    // The hardest of the four: the name is wholly different and the author has the "L: " prefix,
    // so only size, title and the author without its prefix lead to the file.
    records += readerRecord(s.tree, b + "/Klassika/war.fb2", 14,
        sizeOf(s.tree, b + "/Klassika/renamed by hand.fb2"), "L: Leo Tolstoy", "War");
    records += readerRecord(s.tree, b + "/Old/twin.fb2", 15, sizeOf(s.tree, b + "/A/twin.fb2"), "T", "Twin");
    // This collection stands for the folder Science_Fiction, which is no longer on the storage.
    // Its one entry is the dune record, whose id 11 must turn up under Klassika after the update.
    records += QStringLiteral("<%1 title=\"Science Fiction\" sourceid=\"0\" id=\"20\"><%2 id=\"11\"/></%1>\n")
                   .arg(s.tree.collectionElement(), s.tree.entryElement());
    s.tree.writeDatabase({}, sdCard ? 500 : 30, records);
    QVERIFY(s.load());

    RecordingLogSink log;
    UpdatePlan plan;
    // The last argument receives the plan, so the numbers can be checked as well as the log lines
    // and the document.
    QVERIFY(updateCollections(*s.media, log, nullptr, {}, &plan));

    const auto byPath = booksByPath(s.media->doc(), s.tree);
    const QList<QPair<QString, QString>> kept {{b + "/Klassika/dune.fb2", "11"},
        {b + "/Klassika/3-b_emma.fb2", "12"}, {b + "/Klassika/Persuasion.fb2", "13"},
        {b + "/Klassika/renamed by hand.fb2", "14"}};
    for (const auto &[path, id] : kept) {
        const auto e = byPath.value(path);
        QVERIFY2(!e.isNull(), qPrintable(path));
        QCOMPARE(e.attribute("id"), id);
        // The page, the date and the thumbnail child come from readerRecord and cannot be derived
        // from the book. Finding them shows that the old element itself was given a new path, not
        // that a new element received the old id.
        QCOMPARE(e.attribute("page"), QStringLiteral("412"));
        QCOMPARE(e.attribute("date"), QStringLiteral("Sat, 01 Jan 2011 10:00:00 GMT"));
        QCOMPARE(e.firstChildElement().tagName(), QStringLiteral("cache:thumbnail"));
    }
    // The twins are ambiguous: the old record goes, both files are new.
    QVERIFY(!byPath.contains(b + "/Old/twin.fb2"));
    QVERIFY(byPath.value(b + "/A/twin.fb2").attribute("page").isEmpty());
    QVERIFY(byPath.value(b + "/B/twin.fb2").attribute("id") != "15");
    // Five records, less the ambiguous one, plus three new ones make seven, which is also the
    // number of books on the storage.
    QCOMPARE(byPath.size(), 7);
    // The moved record keeps its place: old records stay after the new ones, in their order.
    QStringList order;
    for (const auto &e : elementsNamed(s.media->doc(), s.tree.bookElement()))
        order << e.attribute("id");
    // The first three elements are the new books, brand new.fb2 and the twins. Their ids are
    // passed over, as only the order of the old records matters here.
    QCOMPARE(order.mid(3), QStringList({"11", "12", "13", "14"}));

    // The moved ids are in the collection of the folder they are in now.
    QCOMPARE(collectionsOf(s.media->doc(), s.tree).value("Klassika"),
        QStringList({b + "/Klassika/3-b_emma.fb2", b + "/Klassika/Persuasion.fb2",
            b + "/Klassika/brand new.fb2", b + "/Klassika/dune.fb2", b + "/Klassika/renamed by hand.fb2"}));
    // Every line names files alike, below the books root; a book that only
    // changed its name in its own folder is renamed, not moved.
    QVERIFY(log.text.contains("    moved book     - Science_Fiction/dune.fb2 -> Klassika/dune.fb2\n"));
    QVERIFY(log.text.contains("    renamed book   - Klassika/persuasion.fb2 -> Klassika/Persuasion.fb2\n"));
    QVERIFY(log.text.contains("    renamed book   - Klassika/b_emma.fb2 -> Klassika/3-b_emma.fb2\n"));
    QVERIFY(!log.all().contains("new book       - Klassika/dune.fb2"));
    QVERIFY(log.text.contains("    new book       - Klassika/brand new.fb2\n"));

    // Only dune.fb2 changed its folder. Emma, Persuasion and the book renamed by hand stayed in
    // Klassika under other names, which makes three renamed.
    QCOMPARE(plan.movedCount(), 1);
    QCOMPARE(plan.renamedCount(), 3);
    QCOMPARE(plan.added.size(), 3);
    QCOMPARE(plan.removed.size(), 1);
    QCOMPARE(plan.removed.first().id, 15);
    // Old "Science Fiction" is gone and named in the Collections section with its book count.
    QCOMPARE(plan.collectionsRemoved.size(), 1);
    // The count is taken from the collection's entries in the old database. The book itself is not
    // lost, it has moved to Klassika.
    QVERIFY(log.text.contains("    removed collection - Science Fiction (1 book)\n"));
    QVERIFY(log.text.contains("Books: 3 added, 1 moved, 3 renamed, 1 removed, 0 unreadable, 7 left\n"));
}

void TestReorganise::unreadableBookRecorded()
{
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/Shelf/good.fb2", "A", "Good");
    // Not XML, so no author or title can be read from it. The second dot in the name shows how
    // much of it becomes the title: only the last extension goes, leaving "noise.v2".
    s.tree.writeFile(b + "/Shelf/noise.v2.fb2", "this is not XML at all");
    s.tree.writeDatabase({}, 10);
    QVERIFY(s.load());
    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(updateCollections(*s.media, log, nullptr, {}, &plan));
    const QString noise = b + "/Shelf/noise.v2.fb2";
    auto e = booksByPath(s.media->doc(), s.tree).value(noise);
    QCOMPARE(e.attribute("author"), QStringLiteral("Unknown"));
    QCOMPARE(e.attribute("title"), QStringLiteral("noise.v2"));
    QCOMPARE(
        collectionsOf(s.media->doc(), s.tree).value("Shelf"), QStringList({b + "/Shelf/good.fb2", noise}));
    // The full path is expected here, unlike the lines for moved and new books, which start below
    // the books root.
    QVERIFY(log.text.contains("    unreadable     - " + s.tree.path(noise) + "\n"));
    QCOMPARE(plan.unreadable, QStringList({s.tree.path(noise)}));

    // Written, then the book mended: the next update reads it again and the
    // record takes the book's own author and title, keeping its id.
    const QString id = e.attribute("id");
    QString error;
    // Turning the document into text and loading that text again stands for a save and a restart.
    // The unreadable book is thereby an existing record for the second update, not one left over
    // in memory.
    QVERIFY(s.media->loadText(false, s.tree.root(), s.tree.booksRoot(), s.tree.databaseFile(),
        XmlText::toText(s.media->doc()), error));
    // Written to the same path, so the record's file is found at once and no pairing is involved.
    // Only its contents have changed.
    s.tree.addBook(noise, "Mended Author", "Mended Title");
    RecordingLogSink again;
    UpdatePlan second;
    QVERIFY(updateCollections(*s.media, again, nullptr, {}, &second));
    e = booksByPath(s.media->doc(), s.tree).value(noise);
    QCOMPARE(e.attribute("author"), QStringLiteral("Mended Author"));
    QCOMPARE(e.attribute("title"), QStringLiteral("Mended Title"));
    QCOMPARE(e.attribute("id"), id);
    QVERIFY(again.text.contains("    now readable   - " + s.tree.path(noise) + "\n"));
    // The plan says so (it is a change), and the record takes the mended
    // file's size, so that a later move of the book finds its record.
    QCOMPARE(second.reread.size(), 1);
    QCOMPARE(second.reread.first().path, noise);
    QVERIFY(second.toText().contains("book now readable " + id + " " + noise + "\n"));
    // If the record kept the size of the broken file, a later move would compare the old size with
    // the new one and the book would be treated as removed and added.
    QCOMPARE(e.attribute("size"), QString::number(QFileInfo(s.tree.path(noise)).size()));
    QCOMPARE(e.attribute("date"), formatBookDate(QFileInfo(s.tree.path(noise)).lastModified()));
}

// A book of 2-4 GiB was recorded with a negative size and never paired
// again after a move. The file is sparse: it takes no room.
void TestReorganise::bookPast4GiBPaired()
{
    // Above 2147483647, the largest signed 32-bit value. Cut to 32 bits it would become 3000000000
    // - 4294967296 = -1294967296, and pairing refuses negative sizes.
    constexpr qint64 bigSize = 3000000000;
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/Old/small.fb2");
    s.tree.writeFile(b + "/Old/big.txt", QByteArray());
    {
        // The inner block closes the file before the update looks at it. Where the file system
        // cannot hold such a size the resize fails, and the test is skipped rather than failed.
        QFile big(s.tree.path(b + "/Old/big.txt"));
        if (!big.resize(bigSize))
            QSKIP("the file system holds no file of 3,000,000,000 bytes");
    }
    // Only small.fb2 is in the database. big.txt is thus recorded by the first update, which shows
    // that the program itself writes the full size.
    s.tree.writeDatabase({{b + "/Old/small.fb2", 1}}, 10);
    QVERIFY(s.load());
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    const auto recorded = booksByPath(s.media->doc(), s.tree).value(b + "/Old/big.txt");
    QCOMPARE(recorded.attribute("size"), QStringLiteral("3000000000"));
    const QString id = recorded.attribute("id");

    QString error;
    QVERIFY(s.media->loadText(false, s.tree.root(), s.tree.booksRoot(), s.tree.databaseFile(),
        XmlText::toText(s.media->doc()), error));
    // The target folder has to exist first, since QFile::rename does not create it. The rename
    // keeps the name and the size, which is what the pairing goes by.
    QVERIFY(QDir(s.tree.booksRoot()).mkpath("New"));
    QVERIFY(QFile::rename(s.tree.path(b + "/Old/big.txt"), s.tree.path(b + "/New/big.txt")));
    RecordingLogSink again;
    UpdatePlan plan;
    QVERIFY(updateCollections(*s.media, again, nullptr, {}, &plan));
    const auto moved = booksByPath(s.media->doc(), s.tree).value(b + "/New/big.txt");
    QCOMPARE(moved.attribute("id"), id);
    QCOMPARE(moved.attribute("size"), QStringLiteral("3000000000"));
    // One moved and none added: a failed pairing would show up as a removed record and a new book
    // with another id.
    QCOMPARE(plan.moved.size(), 1);
    QVERIFY(plan.added.isEmpty());
}

// A folder's name file giving its collection a new name: the same folder,
// the same books, one line saying so.
void TestReorganise::collectionRenamedByItsNameFile()
{
    Storage s(false);
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/Travel/a.fb2");
    s.tree.addBook(b + "/Travel/b.fb2");
    // The folder's books are not exactly those of the old collection, so the rename must be
    // recognised although the two sets differ by one.
    s.tree.addBook(b + "/Travel/new.fb2"); // and a book more since
    s.tree.writeName(b + "/Travel", "Travel notes");
    const QString extra = QStringLiteral("<%1 title=\"Travel\" sourceid=\"0\" id=\"510\"><%2 id=\"501\"/><%2 id=\"502\"/></%1>\n")
                              .arg(s.tree.collectionElement(), s.tree.entryElement());
    s.tree.writeDatabase({{b + "/Travel/a.fb2", 501}, {b + "/Travel/b.fb2", 502}}, 500, extra);
    QVERIFY(s.load());
    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(updateCollections(*s.media, log, nullptr, {}, &plan));
    QVERIFY2(log.text.contains("    renamed collection - Travel -> Travel notes\n"), qPrintable(log.text.join("")));
    // filter() finds a text anywhere inside a line, while contains() on the list wants the entire
    // line with its indent and newline. The rename must not also appear as one collection removed
    // and another made.
    QVERIFY(log.text.filter("new collection").isEmpty());
    QVERIFY(log.text.filter("removed collection").isEmpty());
}

void TestReorganise::collectionsComparedWithTheDatabase()
{
    Storage s(true);
    const QString b = s.tree.booksRootRelative();
    // The database lists a.fb2 and b.fb2 in Kept while the folder holds a.fb2 and c.fb2. One book
    // goes out and one comes in, so the collection is changed though its size stays at two.
    s.tree.addBook(b + "/Kept/a.fb2");
    s.tree.addBook(b + "/Kept/c.fb2");
    s.tree.addBook(b + "/Fresh/f.fb2");
    QDir().mkpath(s.tree.path(b + "/Empty"));
    const QString coll = s.tree.collectionElement(), entry = s.tree.entryElement();
    // The sourceid tells the two kinds apart: Kept and Gone have 0 and stand for folders, while
    // Holiday has 1 and was made on the reader. Gone has no folder any more and goes; Holiday
    // never needed one and stays.
    const QString extra = QStringLiteral(
        "<%1 title=\"Kept\" sourceid=\"0\" id=\"510\"><%2 id=\"501\"/><%2 id=\"502\"/></%1>\n"
        "<%1 title=\"Holiday\" sourceid=\"1\" id=\"511\"><%2 id=\"501\"/></%1>\n"
        "<%1 title=\"Gone\" sourceid=\"0\" id=\"512\"/>\n")
                              .arg(coll, entry);
    s.tree.writeDatabase({{b + "/Kept/a.fb2", 501}, {b + "/Kept/b.fb2", 502}}, 500, extra);
    QVERIFY(s.load());
    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(updateCollections(*s.media, log, nullptr, {}, &plan));
    // "new collection" only for one the database did not have, none for an empty folder.
    QVERIFY(log.text.contains("    new collection - Fresh\n"));
    QVERIFY(log.text.filter("new collection - Kept").isEmpty());
    QVERIFY(log.text.filter("collection - Empty").isEmpty());
    QCOMPARE(plan.collectionsMade.size(), 1);
    QCOMPARE(plan.collectionsChanged.size(), 1);
    const UpdatePlan::Collection kept = plan.collectionsChanged.first();
    QCOMPARE(kept.title, QStringLiteral("Kept"));
    // 502 is the id of b.fb2, whose file is not on the storage. For the book that came in only the
    // count is checked, as its id is handed out by the update.
    QCOMPARE(kept.out, QList<qint64>({502}));
    QCOMPARE(kept.in.size(), 1);
    // One made on the reader stays (without a folder of its own).
    QCOMPARE(log.text.count("    kept collection - Holiday (made on the reader)\n"), 1);
    QVERIFY(log.text.contains("    removed collection - Gone (0 books)\n"));
    QVERIFY(log.text.contains("Collections: 1 made, 1 changed, 1 removed\n"));
    QVERIFY(log.text.contains("    changed collection - Kept: books in: 1, out: 1\n"));
    // Sections with nothing to remove say so.
    QCOMPARE(log.text.count("    none\n"), 1);
    // The summary ends the log, where the window offers OK; the ids are for --plan.
    QCOMPARE(log.text.last(), QStringLiteral("Collections: 1 made, 1 changed, 1 removed\n"));
    // Removed collections stand in their section, before the summary.
    QVERIFY(log.text.indexOf("    removed collection - Gone (0 books)\n") < log.text.indexOf("Collections: 1 made, 1 changed, 1 removed\n"));
    QVERIFY(log.text.indexOf("    kept collection - Holiday (made on the reader)\n") < log.text.indexOf("Collections: 1 made, 1 changed, 1 removed\n"));
    QVERIFY(log.text.filter("Record ids taken").isEmpty());
    QVERIFY(plan.toText().contains(QStringLiteral("Record ids taken: %1\n").arg(plan.idsTaken.size())));
}

void TestReorganise::emptiedReader_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<bool>("dummies");
    QTest::newRow("media.xml") << false << false;
    QTest::newRow("cache.xml") << true << false;
    QTest::newRow("media.xml, placeholders in empty collections") << false << true;
    QTest::newRow("cache.xml, placeholders in empty collections") << true << true;
}

void TestReorganise::emptiedReader()
{
    QFETCH(bool, sdCard);
    QFETCH(bool, dummies);
    // With this on, the empty Shelf folder keeps a collection of its own, which the last checks
    // need. init() puts both settings back before the next row.
    settings().create_empty_collections = true;
    settings().dummy_books_in_empty_collections = dummies;
    Storage s(sdCard);
    const QString b = s.tree.booksRootRelative();
    QVERIFY(QDir().mkpath(s.tree.path(b + "/Shelf")));
    // The call with two strings fills %1 and %2, so the two numbers after it go to %3 and %4, the
    // collection's id and its entry's. That entry must be the id of gone.fb2, held in base below.
    const QString extra
        = QStringLiteral("<%1 title=\"Shelf\" sourceid=\"0\" id=\"%3\"><%2 id=\"%4\"/></%1>\n")
              .arg(s.tree.collectionElement(), s.tree.entryElement())
              .arg(sdCard ? 510 : 5)
              .arg(sdCard ? 501 : 1);
    const qint32 base = sdCard ? 501 : 1;
    // One lost book was in the Shelf folder and one lay directly in the books root; no file is
    // written for either.
    s.tree.writeDatabase(
        {{b + "/Shelf/gone.fb2", base}, {b + "/other.fb2", base + 1}}, sdCard ? 500 : 9, extra);
    QVERIFY(s.load());
    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(updateCollections(*s.media, log, nullptr, {}, &plan));
    // This holds in the placeholder rows too: with no book left there is no record a placeholder
    // entry could point to.
    QVERIFY(elementsNamed(s.media->doc(), s.tree.bookElement()).isEmpty());
    QCOMPARE(plan.removed.size(), 2);
    QCOMPARE(plan.booksLeft, 0);
    QVERIFY(log.html.join("").contains("No book is left on this storage: OK removes all 2 book records"));
    // The empty folder's collection is made empty: no entry with an empty id.
    const auto colls = elementsNamed(s.media->doc(), s.tree.collectionElement());
    QCOMPARE(colls.size(), 1);
    QVERIFY(colls.first().firstChildElement().isNull());
    // Searches the text of the whole document, so an empty id is found in any element, not only
    // among the children of the collection checked above.
    QVERIFY(!XmlText::toText(s.media->doc()).contains("id=\"\""));
}

QTEST_GUILESS_MAIN(TestReorganise)
#include "tst_reorganise.moc"
