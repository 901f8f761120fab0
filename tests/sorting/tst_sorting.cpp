// The order a sort writes: metadata levels with their rules and direction,
// the database order, and "Sort all" over a tree with its log and Cancel.

#include "recordinglogsink.h"
#include "scriptedprompt.h"
#include "sortfixture.h"

#include "core/settings.h"
#include "sorting/directorysorter.h"
#include "sorting/sortorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// "atds": author, title, date, series for levels 1-3; '-' leaves a level empty.
SortCriteria criteria(const QString &levels, const QStringList &rules = {}, bool ascending = true)
{
    SortCriteria c;
    // A string shorter than three letters leaves the remaining levels at their defaults.
    for (int i = 0; i < 3 && i < levels.size(); ++i) {
        const QChar k = levels.at(i);
        c.levels[size_t(i)].key = k == QLatin1Char('a') ? SortCriteria::Author
            : k == QLatin1Char('t')                     ? SortCriteria::Title
            : k == QLatin1Char('d')                     ? SortCriteria::Date
            : k == QLatin1Char('s')                     ? SortCriteria::Series
                                                        : SortCriteria::None;
        // An empty rule text leaves its level without a rule, so {"", "s/^The //"} gives one to
        // the second level alone.
        if (i < rules.size() && !rules.at(i).isEmpty())
            compileRule(c.levels[size_t(i)].rule, rules.at(i), true, true);
    }
    c.ascending = ascending;
    return c;
}

// Makes an entry with no file behind it, for tests that call orderEntries() directly. isBook is
// set so that it is ordered by its metadata, not with the folders and other files.
SortEntry book(const QString &name, const QString &author, const QString &title)
{
    SortEntry e;
    e.name = name;
    e.isBook = true;
    e.author = author;
    e.title = title;
    return e;
}

QStringList names(const QList<SortEntry> &entries)
{
    QStringList out;
    for (const SortEntry &e : entries)
        out << e.name;
    return out;
}

} // namespace

// Some tests ask the Sorting functions for an order and compare the names returned; others let a
// DirectorySorter write order files into temporary trees and read them back. The prompt, log sink
// and cache are stand-alone objects made in the test, so questions, warnings, log lines and Cancel
// can all be scripted and checked.
class TestSorting : public QObject
{
    Q_OBJECT

private slots:
    // The settings are shared by the whole process, so they go back to their defaults before each
    // test.
    void init() { settings().resetSettingsToDefaults(); }

    void metadataOrder_data();
    void metadataOrder();
    void criteriaFromSettings();
    void criteriaFromList_data();
    void criteriaFromList();
    void sameResultWhateverTheInputOrder();
    void cacheIsUsedAndFilled();
    void seriesFromTheFileOfADatabaseRecord();
    void databaseOrder_data();
    void databaseOrder();
    void relativeToDeviceRoot_data();
    void relativeToDeviceRoot();
    void replaceQuestion();
    void failedWriteKeepsOldOrder();
    void sortTree();
    void sortingTwiceWritesTheSameFile();
    void sortTreeCancelledAfterFirstDirectory();
    void sortTreeKeepsExistingWhenAsked();
    void sortTreeSurvivesLinkLoop();
    void sortTreeStaysOnTheStorage_data();
    void sortTreeStaysOnTheStorage();
    void sortTreeStopsAtTheDepthLimit();
};

void TestSorting::metadataOrder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("expected");

    const QStringList mixed = {"zdir/", "adir/", "notes.doc", "broken.fb2|!", "b.fb2|Lem|Solaris|1",
        "a.fb2|Adams|Dirk Gently|2", "c.fb2|Zamyatin|We|3"};
    // broken.fb2 has no readable metadata, so it is ordered by name among the plain files, ahead
    // of notes.doc, and not with the books.
    QTest::newRow("non-books first, directories before files")
        << mixed << "atd" << QStringList() << true
        << QStringList({"adir", "zdir", "broken.fb2", "notes.doc", "a.fb2", "b.fb2", "c.fb2"});
    QTest::newRow("descending reverses only the books")
        << mixed << "atd" << QStringList() << false
        << QStringList({"adir", "zdir", "broken.fb2", "notes.doc", "c.fb2", "b.fb2", "a.fb2"});

    // Adams comes before Lem. Within Lem, Eden comes before Solaris, and the two Edens are settled
    // by their times, minute 1 before minute 9.
    QTest::newRow("same author: by title, then by date")
        << QStringList({"1.fb2|Lem|Solaris|5", "2.fb2|Lem|Eden|9", "3.fb2|Lem|Eden|1", "4.fb2|Adams|Zed|0"})
        << "atd" << QStringList() << true << QStringList({"4.fb2", "3.fb2", "2.fb2", "1.fb2"});
    QTest::newRow("date first, newest first when descending")
        << QStringList({"1.fb2|A|X|5", "2.fb2|B|Y|9", "3.fb2|C|Z|1"}) << "d--" << QStringList() << false
        << QStringList({"2.fb2", "1.fb2", "3.fb2"});
    // The first letters have the codes U+005A for Z, U+0061 for a and U+0401 for the Cyrillic one,
    // which gives 2, 1, 3 with no regard to language.
    QTest::newRow("character codes: upper case before lower")
        << QStringList({"1.fb2|adams|X", "2.fb2|Zelazny|X", "3.fb2|Ёлкин|X"}) << "a--" << QStringList()
        << true << QStringList({"2.fb2", "1.fb2", "3.fb2"});

    // s/^The // makes "The Band" and "Band" one author, so the title decides
    // between all three: the level is picked by the replaced values.
    const QStringList band = {"1.fb2|The Band|B", "2.fb2|Band|A", "3.fb2|Band|C", "4.fb2|Abba|Z"};
    // After the rule three books share the author Band, and their titles A, B, C put them in the
    // order 2, 1, 3.
    QTest::newRow("a rule makes two authors equal") << band << "at-" << QStringList({"s/^The //"}) << true
                                                    << QStringList({"4.fb2", "2.fb2", "1.fb2", "3.fb2"});
    QTest::newRow("without the rule they differ")
        << band << "at-" << QStringList() << true << QStringList({"4.fb2", "2.fb2", "3.fb2", "1.fb2"});
    // The rule fits a single digit at the end: Vol 9 becomes Vol 09 and Vol 1 becomes Vol 01,
    // while Vol 10 stays. As text the order is then 01, 09, 10.
    QTest::newRow("rule with a back-reference on the title")
        << QStringList({"1.fb2|X|Vol 10", "2.fb2|X|Vol 9", "3.fb2|X|Vol 1"}) << "t--"
        << QStringList({"s/Vol (\\d)$/Vol 0\\1/"}) << true << QStringList({"3.fb2", "2.fb2", "1.fb2"});
    // The group in this rule is not closed, so it does not compile and "The B" keeps its article,
    // which puts it after C.
    QTest::newRow("an invalid rule compares raw texts")
        << QStringList({"1.fb2|The B|X", "2.fb2|C|X"}) << "a--" << QStringList({"s/(/x/"}) << true
        << QStringList({"2.fb2", "1.fb2"});

    // Descending is set here to show that it does not turn ties around: the names still run from a
    // to c.
    QTest::newRow("no criteria: books tie and keep name order")
        << QStringList({"c.fb2|A|A", "a.fb2|Z|Z", "b.fb2|M|M"}) << "---" << QStringList() << false
        << QStringList({"a.fb2", "b.fb2", "c.fb2"});
    // Descending puts author B ahead of A, but the three books equal on all levels stay in
    // ascending name order.
    QTest::newRow("full ties keep name order, in both directions")
        << QStringList({"c.fb2|A|T|1", "a.fb2|A|T|1", "b.fb2|A|T|1", "d.fb2|B|T|1"}) << "atd" << QStringList()
        << false << QStringList({"d.fb2", "a.fb2", "b.fb2", "c.fb2"});

    // The titles are the names up to the dot, so A.TXT and a.txt compare as "A" and "a", and the
    // capital comes first. Sorting by title makes the shared author irrelevant.
    QTest::newRow("plain books: author Unknown, title up to the dot")
        << QStringList({"b.pdf", "a.txt", "c.rtf", "A.TXT"}) << "ta-" << QStringList() << true
        << QStringList({"A.TXT", "a.txt", "b.pdf", "c.rtf"});
    QTest::newRow("a directory named like a book is a directory")
        << QStringList({"x.txt/", "y.fb2|A|A", "note"}) << "atd" << QStringList() << true
        << QStringList({"x.txt", "note", "y.fb2"});
    QTest::newRow("hidden entries are entries, the index files are not")
        << QStringList({".hidden", "index.name", "index.order", "b.fb2|B|B", "a.fb2|A|A"}) << "atd"
        << QStringList() << true << QStringList({".hidden", "a.fb2", "b.fb2"});

    // By series: its name, then the number as a decimal; books without a
    // series after all others, in both directions.
    const QStringList watch = {"x.fb2|A|Ten|0|Watch|10", "b.fb2|A|Two|0|Watch|2",
        "c.fb2|A|One and a half|0|Watch|1.5", "d.fb2|A|One|0|Watch|1", "e.fb2|B|Alone|0", "a.fb2|C|Saga|0|Ages|3",
        "f.fb2|A|Also alone|0"};
    // Ages comes before Watch, whose numbers run 1, 1.5, 2, 10. The two books without a series
    // follow by title, Alone before Also alone.
    QTest::newRow("series, then number as a decimal; none last")
        << watch << "st-" << QStringList() << true
        << QStringList({"a.fb2", "d.fb2", "c.fb2", "b.fb2", "x.fb2", "e.fb2", "f.fb2"});
    // The groups keep their places while the order inside them turns: Watch from 10 down to 1,
    // then Ages, and at the end still the books without a series, now with Also alone first.
    QTest::newRow("descending: still none last")
        << watch << "st-" << QStringList() << false
        << QStringList({"x.fb2", "b.fb2", "c.fb2", "d.fb2", "a.fb2", "f.fb2", "e.fb2"});
    // The values are 0.5, 002 as 2, "2,05" as 2.05 and 02.50 as 2.5. Text that is no number, II,
    // goes after the numbers, and an empty number goes last.
    QTest::newRow("numbers with zeros, a comma, text and none")
        << QStringList({"1.fb2|A|T|0|S|02.50", "2.fb2|A|T|0|S|2,05", "3.fb2|A|T|0|S|", "4.fb2|A|T|0|S|II",
               "5.fb2|A|T|0|S|002", "6.fb2|A|T|0|S|0.5"})
        << "s--" << QStringList() << true << QStringList({"6.fb2", "5.fb2", "2.fb2", "1.fb2", "4.fb2", "3.fb2"});
    // Within author A the rule turns The Watch into Watch, so Ages 5 is followed by Watch 1 and
    // Watch 2. Author B comes last, although its Ages 1 has the lowest number.
    QTest::newRow("series as a later level, its rule applied")
        << QStringList({"1.fb2|A|T|0|The Watch|2", "2.fb2|A|T|0|Watch|1", "3.fb2|A|T|0|Ages|5", "4.fb2|B|T|0|Ages|1"})
        << "as-" << QStringList({"", "s/^The //"}) << true << QStringList({"3.fb2", "2.fb2", "1.fb2", "4.fb2"});
}

void TestSorting::metadataOrder()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, levels);
    QFETCH(QStringList, rules);
    QFETCH(bool, ascending);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    makeSortEntries(dir.path(), entries);
    // The cache starts empty, so the metadata compared here is what was read from the files just
    // written.
    BookInfoCache cache;
    QCOMPARE(Sorting::orderByMetadata(dir.path(), criteria(levels, rules, ascending), cache), expected);
}

void TestSorting::criteriaFromSettings()
{
    Settings s;
    // More than one flag may be set for a level, and then one of them has to win. Level 2 has none
    // set, which leaves it empty without moving level 3 up.
    s.sort1_author = false;
    s.sort1_title = true;
    s.sort1_date = true; // title wins over date
    s.sort2_author = false;
    s.sort2_title = false;
    s.sort2_date = false;
    s.sort3_author = true;
    s.sort3_date = true; // author wins over date
    s.sort_order_asc = false;
    s.s3_sort_replacement = QStringLiteral("s/^the //");
    s.s3_casesensitive = false;
    // The rules have to be compiled after the replacement text and the case flag are set, since
    // fromSettings() is expected to carry the compiled rule along.
    s.compileRules();
    const SortCriteria c = SortCriteria::fromSettings(s);
    QCOMPARE(c.levels[0].key, SortCriteria::Title);
    QCOMPARE(c.levels[1].key, SortCriteria::None);
    QCOMPARE(c.levels[2].key, SortCriteria::Author);
    QVERIFY(!c.ascending);
    // Date is ticked on levels 1 and 3 but loses on both, so no file time is needed for this sort.
    QVERIFY(!c.usesDate());
    // The rule is written with a small "the" and still strips "The ", because s3_casesensitive is
    // off.
    QCOMPARE(c.levels[2].rule.apply(QStringLiteral("The Band")), QStringLiteral("Band"));
    QCOMPARE(SortCriteria::fromSettings(Settings()).usesDate(), true);

    s.sort2_series = true;
    QCOMPARE(SortCriteria::fromSettings(s).levels[1].key, SortCriteria::Series);
    QVERIFY(SortCriteria::fromSettings(s).usesSeries());
}

// `--criteria`: the levels named, each with the rule the settings give it.
void TestSorting::criteriaFromList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("levels"); // as criteria(); empty when refused
    QTest::addColumn<QString>("error");
    QTest::newRow("series, title") << "series,title" << "st-" << "";
    // Blanks around a name and its case are ignored, so " Date , AUTHOR,series " means date,
    // author, series.
    QTest::newRow("spaces and case") << " Date , AUTHOR,series " << "das" << "";
    QTest::newRow("one") << "title" << "t--" << "";
    QTest::newRow("four") << "author,title,date,series" << "" << "at most three criteria";
    QTest::newRow("twice") << "title,title" << "" << "title is named twice";
    QTest::newRow("unknown") << "series,size" << "" << "unknown criterion \"size\" (author, title, date or series)";
    // An empty list counts as one criterion with an empty name, so it is refused and does not mean
    // a sort without criteria.
    QTest::newRow("empty") << "" << "" << "unknown criterion \"\" (author, title, date or series)";
}

void TestSorting::criteriaFromList()
{
    QFETCH(QString, list);
    QFETCH(QString, levels);
    QFETCH(QString, error);
    Settings s; // author (level 1, with a rule), title, date; descending
    s.s1_sort_replacement = QStringLiteral("s/^The //");
    s.sort_order_asc = false;
    s.compileRules();
    QString why;
    const std::optional<SortCriteria> c = SortCriteria::fromList(list, s, &why);
    // The reason stays empty when the list is accepted, so this one comparison serves the good
    // rows and the refused ones.
    QCOMPARE(why, error);
    QCOMPARE(c.has_value(), error.isEmpty());
    // The refused rows end here, since they have no criteria to look at.
    if (!c)
        return;
    const SortCriteria expected = criteria(levels);
    for (size_t i = 0; i < 3; ++i) {
        QCOMPARE(c->levels[i].key, expected.levels[i].key);
        // The author's rule follows the author to whatever level it is given.
        QCOMPARE(c->levels[i].rule.apply(QStringLiteral("The Band")),
            QLatin1String(c->levels[i].key == SortCriteria::Author ? "Band" : "The Band"));
    }
    // The list has no way to name a direction, so it is taken from the settings, which are
    // descending here.
    QVERIFY(!c->ascending);
}

void TestSorting::sameResultWhateverTheInputOrder()
{
    // With "The " stripped from authors, picking the level by raw values
    // would call "The Band"/B equal to both "Band"/A and "Band"/C while A
    // goes before C: no consistent order, and std::sort may misbehave on it.
    QList<SortEntry> entries = {book("1", "The Band", "B"), book("2", "Band", "A"), book("3", "Band", "C"),
        book("4", "Abba", "Z"), book("5", "The Abba", "Y")};
    const SortCriteria c = criteria("at-", {"s/^The //"});
    // next_permutation() walks on from the current arrangement and stops after the last one, so it
    // has to start from the sorted one to pass through all of them.
    std::sort(entries.begin(), entries.end(),
        [](const SortEntry &a, const SortEntry &b) { return a.name < b.name; });
    int permutations = 0;
    do {
        // orderEntries() sorts in place. It works on a copy, because changing entries would break
        // the walk through the permutations.
        QList<SortEntry> copy = entries;
        Sorting::orderEntries(copy, c);
        // With the article stripped the keys are Abba/Y, Abba/Z, Band/A, Band/B, Band/C, which
        // belong to entries 5, 4, 2, 1, 3.
        QCOMPARE(names(copy), QStringList({"5", "4", "2", "1", "3"}));
        ++permutations;
    } while (std::next_permutation(entries.begin(), entries.end(),
        [](const SortEntry &a, const SortEntry &b) { return a.name < b.name; }));
    // Five distinct names have 5! = 120 arrangements; a smaller number would mean that the walk
    // began in the middle.
    QCOMPARE(permutations, 120);
}

void TestSorting::cacheIsUsedAndFilled()
{
    QTemporaryDir dir;
    makeSortEntries(dir.path(), {"a.fb2|Zed|A", "b.fb2|Abe|B"});
    BookInfoCache cache;
    // A database record the panel already knows wins over the file.
    BookInfo known;
    known.author = QStringLiteral("Aaron");
    known.title = QStringLiteral("From the database");
    known.inDatabase = true;
    // The cache is keyed by the full path of the book. The key has to be built as the sorter
    // builds it, or the record would not be found and the file would be read instead.
    cache.insert(QDir(dir.path()).filePath(QStringLiteral("a.fb2")), known);

    // The file of a.fb2 says Zed, which would put it after Abe. It comes first because the cached
    // Aaron is used.
    QCOMPARE(Sorting::orderByMetadata(dir.path(), criteria("a--"), cache), QStringList({"a.fb2", "b.fb2"}));
    QCOMPARE(cache.size(), 2);
    // b.fb2 was not in the cache, so it was read from its file and stored there, marked as coming
    // from the file.
    const BookInfo read = cache.value(QDir(dir.path()).filePath(QStringLiteral("b.fb2")));
    QCOMPARE(read.author, QStringLiteral("Abe"));
    QVERIFY(read.fromFile);
}

// The series comes from the book file even for a book the database knows
// (its records have none); the record keeps the rest and learns the series.
void TestSorting::seriesFromTheFileOfADatabaseRecord()
{
    QTemporaryDir dir;
    makeSortEntries(dir.path(), {"a.fb2|Zed|A|0|Saga|2", "b.fb2|Abe|B|0|Saga|1"});
    BookInfoCache cache;
    BookInfo known;
    known.author = QStringLiteral("Aaron");
    known.title = QStringLiteral("From the database");
    known.pageCount = 300;
    known.inDatabase = true;
    const QString a = QDir(dir.path()).filePath(QStringLiteral("a.fb2"));
    cache.insert(a, known);
    // Both books are in Saga, b as number 1 and a as number 2. The record for a.fb2 holds no
    // series, so this order needs the one from its file.
    QCOMPARE(Sorting::orderByMetadata(dir.path(), criteria("s--"), cache), QStringList({"b.fb2", "a.fb2"}));
    const BookInfo record = cache.value(a);
    QCOMPARE(record.author, QStringLiteral("Aaron"));
    QCOMPARE(record.pageCount, 300);
    QCOMPARE(record.series, QStringLiteral("Saga"));
    QCOMPARE(record.seriesNumber, QStringLiteral("2"));
    // Read once: the next sort is answered from the cache.
    makeSortEntries(dir.path(), {"a.fb2|Zed|A|0|Saga|0"});
    QCOMPARE(Sorting::orderByMetadata(dir.path(), criteria("s--"), cache), QStringList({"b.fb2", "a.fb2"}));
}

void TestSorting::databaseOrder_data()
{
    QTest::addColumn<QStringList>("recordPaths");
    QTest::addColumn<QStringList>("expected");

    const QString d = QStringLiteral("books/Shelf/");
    // The record for books/Other/x.fb2 belongs to another folder and is passed over. The entries
    // without a record follow by name, folders first.
    QTest::newRow("records first, in document order, then the rest")
        << QStringList({d + "c.fb2", "books/Other/x.fb2", d + "a.fb2", d + "b.fb2"})
        << QStringList({"c.fb2", "a.fb2", "b.fb2", "sub", "zed", "d.fb2", "notes"});
    // gone.fb2 has no file, and the second b.fb2 adds nothing. The record for sub shows that a
    // folder can be placed by a record too, here after a book.
    QTest::newRow("missing and repeated records are passed over")
        << QStringList({d + "gone.fb2", d + "b.fb2", d + "b.fb2", d + "sub"})
        << QStringList({"b.fb2", "sub", "zed", "a.fb2", "c.fb2", "d.fb2", "notes"});
    QTest::newRow("no records: name order, directories first")
        << QStringList() << QStringList({"sub", "zed", "a.fb2", "b.fb2", "c.fb2", "d.fb2", "notes"});
    // Each of the three records differs a little from a real path: C for c, Books for books, and a
    // leading slash. None of them matches, so what is left is plain name order.
    QTest::newRow("paths compare case-sensitively")
        << QStringList({d + "C.fb2", "Books/Shelf/a.fb2", "/" + d + "d.fb2"})
        << QStringList({"sub", "zed", "a.fb2", "b.fb2", "c.fb2", "d.fb2", "notes"});
}

void TestSorting::databaseOrder()
{
    QFETCH(QStringList, recordPaths);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    const QString shelf = root.path() + QStringLiteral("/books/Shelf");
    QVERIFY(QDir().mkpath(shelf));
    makeSortEntries(shelf, {"zed/", "sub/", "a.fb2|A|A", "b.fb2|B|B", "c.fb2|C|C", "d.fb2|D|D", "notes"});
    QList<BookInfo> records;
    for (const QString &p : recordPaths) {
        BookInfo r;
        // The path alone is filled in, as the order comes from matching paths and from the
        // records' sequence, not from their metadata.
        r.path = p;
        records << r;
    }
    QCOMPARE(Sorting::orderByDatabase(shelf, records, root.path()), expected);
    // The device root may be given with a trailing slash.
    QCOMPARE(Sorting::orderByDatabase(shelf, records, root.path() + QLatin1Char('/')), expected);
}

void TestSorting::relativeToDeviceRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inside") << "/media/r/books/a.fb2"
                            << "/media/r"
                            << "books/a.fb2";
    // All slashes between the root and the rest are removed; one left over would keep the result
    // from matching the record paths, which begin without a slash.
    QTest::newRow("every leading slash") << "/media/r//books/a.fb2"
                                         << "/media/r"
                                         << "books/a.fb2";
    // A path outside the root comes back unchanged, so it still begins with a slash and matches no
    // relative record path.
    QTest::newRow("outside") << "/home/u/a.fb2"
                             << "/media/r"
                             << "/home/u/a.fb2";
    QTest::newRow("case differs") << "/Media/R/a.fb2"
                                  << "/media/r"
                                  << "/Media/R/a.fb2";
    QTest::newRow("the root itself") << "/media/r"
                                     << "/media/r"
                                     << "";
}

void TestSorting::relativeToDeviceRoot()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(QString, expected);
    QCOMPARE(Sorting::relativeToDeviceRoot(path, root), expected);
}

void TestSorting::replaceQuestion()
{
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    // Without an order file there is nothing to lose, so the answer is yes and the user is not
    // asked.
    QVERIFY(DirectorySorter::mayReplaceOrder(dir.path(), prompt));
    QVERIFY(prompt.boxes.isEmpty());

    makeSortEntries(dir.path(), {"index.order"});
    // The return value follows the button: No gives false, Yes gives true. The function only asks;
    // the file is left as it is either way.
    for (UserPrompt::Button answer : {UserPrompt::No, UserPrompt::Yes}) {
        prompt.answers.enqueue(answer);
        QCOMPARE(DirectorySorter::mayReplaceOrder(dir.path(), prompt), answer == UserPrompt::Yes);
    }
    QCOMPARE(prompt.boxes.size(), 2);
    QCOMPARE(prompt.boxes.at(0).kind, QStringLiteral("question"));
    QCOMPARE(prompt.boxes.at(0).title, QStringLiteral("Confirmation"));
    QCOMPARE(prompt.boxes.at(0).text, QStringLiteral("Order already set. Overwrite?"));
}

void TestSorting::failedWriteKeepsOldOrder()
{
    QTemporaryDir dir;
    makeSortEntries(dir.path(), {"b.fb2|B|B", "a.fb2|A|A"});
    // A directory where the order file goes: the rename onto it fails.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("index.order/keep")));
    ScriptedPrompt prompt;
    BookInfoCache cache;
    DirectorySorter sorter(criteria("atd"), cache, prompt);
    QCOMPARE(sorter.sortDirectory(dir.path()), DirectorySorter::Failed);
    QCOMPARE(prompt.boxes.size(), 1);
    QCOMPARE(prompt.boxes.at(0).kind, QStringLiteral("warning"));
    QCOMPARE(prompt.boxes.at(0).title, QStringLiteral("File open error"));
    QVERIFY2(prompt.boxes.at(0).text.startsWith(
                 QStringLiteral("Can't open file: <b>%1/index.order</b><br><center><b><font color=#ff0000>")
                     .arg(dir.path())),
        qPrintable(prompt.boxes.at(0).text));
    QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/index.order/keep")));
    // No temporary file left behind either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.fb2", "b.fb2"}));

    // A directory that cannot be read is reported, not taken for an empty one.
    prompt.boxes.clear();
    const QString gone = dir.path() + QStringLiteral("/gone");
    QCOMPARE(sorter.sortDirectory(gone), DirectorySorter::Failed);
    // The database sort is a static function and gets its prompt as an argument; it has to report
    // the same error as the metadata sort.
    QCOMPARE(DirectorySorter::sortByDatabase(gone, {}, dir.path(), prompt), DirectorySorter::Failed);
    QCOMPARE(prompt.titles(), QStringList(2, QStringLiteral("Directory read error")));
    QVERIFY(prompt.boxes.at(0).text.startsWith(QStringLiteral("Can't read directory: <b>%1</b>").arg(gone)));
    QVERIFY(!QFileInfo::exists(gone));
}

void TestSorting::sortTree()
{
    QTemporaryDir dir;
    const QString r = dir.path();
    makeSortEntries(r,
        {"B/", "A/", "A/x.fb2|Zed|X", "A/y.fb2|Abe|Y", "A/Deep/", "A/Deep/z.fb2|M|Z", "B/note",
            "top.fb2|T|T"});
    // An old order file is replaced without a question.
    makeSortEntries(r, {"B/index.order"});
    ScriptedPrompt prompt;
    RecordingLogSink log;
    BookInfoCache cache;
    DirectorySorter sorter(criteria("atd"), cache, prompt);
    sorter.sortTree(r, r, log);

    // The log gets one line per folder, a parent before its children and neighbours by name, with
    // A/Deep before B.
    QCOMPARE(log.text,
        QStringList({"    " + r + "\n", "    " + r + "/A\n", "    " + r + "/A/Deep\n", "    " + r + "/B\n"}));
    // The sink is pumped at least once per folder, which keeps a window alive during a long sort
    // and lets Cancel get through.
    QVERIFY(log.pumps >= 4);
    QVERIFY(prompt.boxes.isEmpty());
    QCOMPARE(orderLines(r), QStringList({"A", "B", "top.fb2"}));
    // The subfolder leads the order file, then come Abe's y.fb2 and Zed's x.fb2. Subfolders are
    // listed by name here and also sorted on their own.
    QCOMPARE(orderLines(r + "/A"), QStringList({"Deep", "y.fb2", "x.fb2"}));
    QCOMPARE(orderLines(r + "/A/Deep"), QStringList({"z.fb2"}));
    QCOMPARE(orderLines(r + "/B"), QStringList({"note"}));
    QCOMPARE(sorter.written(), 4);
    QCOMPARE(sorter.failed(), 0);

    // A start directory that does not exist: nothing at all.
    RecordingLogSink none;
    sorter.sortTree(r + "/missing", r, none);
    QVERIFY(none.lines.isEmpty());
}

// The order file never lists itself nor the name file, so a second sort
// writes what the first did; a folder with nothing else gets no order file.
void TestSorting::sortingTwiceWritesTheSameFile()
{
    QTemporaryDir dir;
    const QString r = dir.path();
    makeSortEntries(r, {"b.fb2|B|B", "a.fb2|A|A", "index.name", "Empty/", "Empty/index.name"});
    ScriptedPrompt prompt;
    BookInfoCache cache;
    DirectorySorter sorter(criteria("atd"), cache, prompt);
    QByteArray first;
    // The second run finds the index.order of the first in the folder, so listing it by mistake
    // would change the bytes.
    for (int run = 0; run < 2; ++run) {
        RecordingLogSink log;
        sorter.sortTree(r, r, log);
        // The count is 1 after both runs, so a sorter starts counting afresh with each sortTree().
        QCOMPARE(sorter.written(), 1);
        QCOMPARE(sorter.failed(), 0);
        QFile f(r + "/index.order");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (run == 0)
            first = bytes;
        QCOMPARE(bytes, first);
    }
    // Empty is named in its parent's order file as a folder, even though it gets no order file of
    // its own. Each name ends with a newline, the last one included.
    QCOMPARE(first, QByteArray("Empty\na.fb2\nb.fb2\n"));
    QVERIFY(!QFile::exists(r + "/Empty/index.order"));
    QCOMPARE(DirectorySorter(criteria("atd"), cache, prompt).sortDirectory(r + "/Empty"),
        DirectorySorter::NothingToOrder);
    QVERIFY(!QFile::exists(r + "/Empty/index.order"));
    QVERIFY(prompt.boxes.isEmpty());
}

void TestSorting::sortTreeCancelledAfterFirstDirectory()
{
    QTemporaryDir dir;
    const QString r = dir.path();
    makeSortEntries(r, {"A/", "A/a.fb2|A|A", "B/", "B/b.fb2|B|B", "B/index.order"});
    ScriptedPrompt prompt;
    RecordingLogSink log;
    log.cancelAfterPumps = 1; // Cancel pressed while the first line was shown
    BookInfoCache cache;
    DirectorySorter sorter(criteria("atd"), cache, prompt);
    sorter.sortTree(r, r, log);

    QCOMPARE(log.text, QStringList({"    " + r + "\n"}));
    // The folder being worked on when Cancel arrives is still finished. The sort stops before the
    // next one, so A has no order file and B keeps its old one.
    QCOMPARE(orderLines(r), QStringList({"A", "B"}));
    QVERIFY(!QFile::exists(r + "/A/index.order"));
    QCOMPARE(orderLines(r + "/B"), QStringList({"text"})); // untouched
}

void TestSorting::sortTreeKeepsExistingWhenAsked()
{
    QTemporaryDir dir;
    const QString r = dir.path();
    makeSortEntries(r, {"A/", "A/b.fb2|B|B", "A/a.fb2|A|A", "A/index.order"});
    ScriptedPrompt prompt;
    RecordingLogSink log;
    BookInfoCache cache;
    DirectorySorter sorter(criteria("atd"), cache, prompt);
    sorter.setKeepExisting(true);
    sorter.sortTree(r, r, log);
    // The kept folder is reported by its path and does not count as written, so the count of 1 is
    // the root alone.
    QCOMPARE(sorter.kept(), QStringList({r + "/A"}));
    QCOMPARE(sorter.written(), 1);
    QCOMPARE(orderLines(r + "/A"), QStringList({"text"}));
    QCOMPARE(orderLines(r), QStringList({"A"}));
}

void TestSorting::sortTreeSurvivesLinkLoop()
{
    QTemporaryDir dir;
    const QString r = dir.path();
    makeSortEntries(r, {"A/", "A/a.fb2|A|A"});
    // The link leads from A back to the start, so following it blindly would go through
    // r/A/up/A/up without end.
    QVERIFY(QFile::link(r, r + "/A/up"));
    ScriptedPrompt prompt;
    RecordingLogSink log;
    BookInfoCache cache;
    DirectorySorter sorter(criteria("atd"), cache, prompt);
    sorter.sortTree(r, r, log);
    // Two lines, for the root and A: the link leads to a folder that has already been sorted and
    // is not entered again. It still appears in A's order file, among the folders.
    QCOMPARE(log.text.size(), 2);
    QCOMPARE(orderLines(r + "/A"), QStringList({"up", "a.fb2"}));
}

// A link that leads off the reader's storage is not followed: through one
// to "/" the sort wrote order files into /, /etc and /usr/bin. A link that
// stays on the storage is entered as before.
void TestSorting::sortTreeStaysOnTheStorage_data()
{
    QTest::addColumn<QString>("linkAt"); // relative to the storage; "books" links the start itself
    QTest::addColumn<QString>("target"); // "outside", "outside/sub", or a folder of the storage
    QTest::addColumn<bool>("followed");
    QTest::newRow("folder link out of the storage") << "books/Out" << "outside" << false;
    QTest::newRow("folder link into a subfolder elsewhere") << "books/Shelf/Out" << "outside/sub" << false;
    QTest::newRow("books root itself linked out") << "books" << "outside" << false;
    QTest::newRow("folder link to elsewhere on the storage") << "books/Extra" << "extra" << true;
}

void TestSorting::sortTreeStaysOnTheStorage()
{
    QFETCH(QString, linkAt);
    QFETCH(QString, target);
    QFETCH(bool, followed);
    QTemporaryDir storageDir, outsideDir;
    const QString storage = storageDir.path();
    makeSortEntries(storage, {"books/", "books/Shelf/", "books/Shelf/a.fb2|A|A", "extra/", "extra/b.fb2|B|B"});
    // The user's own folder, with an order file of their own.
    makeSortEntries(outsideDir.path(), {"sub/", "sub/c.fb2|C|C", "d.fb2|D|D", "index.order", "sub/index.order"});
    // "outside" has seven letters, so mid(7) leaves nothing or "/sub". Both branches are turned
    // into QString so that they have one type even where Qt builds joined strings lazily.
    const QString targetPath = target.startsWith(QLatin1String("outside"))
        ? QString(outsideDir.path() + target.mid(7))
        : QString(storage + QLatin1Char('/') + target);
    const QString link = storage + QLatin1Char('/') + linkAt;
    // A link cannot be made where something already exists, so the real books folder is removed
    // first, together with its Shelf.
    if (linkAt == QLatin1String("books"))
        QVERIFY(QDir(link).removeRecursively());
    QVERIFY(QFile::link(targetPath, link));

    ScriptedPrompt prompt;
    RecordingLogSink log;
    BookInfoCache cache;
    DirectorySorter sorter(criteria("atd"), cache, prompt);
    // The start and the storage root are passed separately: the start says where to sort, the root
    // is the limit that links are measured against.
    sorter.sortTree(storage + "/books", storage, log);

    QVERIFY(prompt.boxes.isEmpty());
    QCOMPARE(orderLines(outsideDir.path()), QStringList({"text"}));
    QCOMPARE(orderLines(outsideDir.path() + "/sub"), QStringList({"text"}));
    // Wherever a link stays on the storage, its target gets an order file and the log shows the
    // path through the link.
    if (followed) {
        QCOMPARE(orderLines(targetPath), QStringList({"b.fb2"}));
        QVERIFY(log.text.contains("    " + link + "\n"));
    } else {
        QVERIFY2(log.text.contains("    link out of the storage, left out - " + link + "\n"),
            qPrintable(log.text.join(QString())));
    }
    // The rest of the tree is sorted all the same.
    if (linkAt != QLatin1String("books"))
        QVERIFY(orderLines(storage + "/books/Shelf").contains("a.fb2"));
}

// A runaway chain of directories is sorted down to the limit, and the rest
// is named in the log and left alone.
void TestSorting::sortTreeStopsAtTheDepthLimit()
{
    QTemporaryDir dir;
    const int levels = DirectorySorter::kMaxTreeDepth + 3;
    QString chain = dir.path();
    // The loop makes four folders more than the limit, so the chain goes on well past the place
    // where the sort has to stop.
    for (int i = 0; i <= levels; ++i)
        chain += "/d";
    QVERIFY(QDir().mkpath(chain));
    ScriptedPrompt prompt;
    RecordingLogSink log;
    BookInfoCache cache;
    DirectorySorter sorter(criteria("atd"), cache, prompt);
    sorter.sortTree(dir.path(), dir.path(), log);
    // The start counts as depth 0, so depths 0 to kMaxTreeDepth are sorted, which is one folder
    // more than the limit. Each of them holds the next d, so each has something to order.
    QCOMPARE(sorter.written(), DirectorySorter::kMaxTreeDepth + 1);
    // This is the first folder past the limit, one level below the last sorted one, and the log
    // has to name it.
    QString deepest = dir.path() + QString("/d").repeated(DirectorySorter::kMaxTreeDepth + 1);
    QCOMPARE(log.text.last(),
        QStringLiteral("    nested deeper than %1 directories, left out - %2\n")
            .arg(DirectorySorter::kMaxTreeDepth)
            .arg(deepest));
    QVERIFY(!QFile::exists(deepest + "/index.order"));
}

// Prompt and log are replaced by recording objects, so nothing here needs a window or a GUI
// application.
QTEST_GUILESS_MAIN(TestSorting)
#include "tst_sorting.moc"
