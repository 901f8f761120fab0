// `shelfwise sort` run as a program: directories, --force, --by-database and
// --all on a generated reader storage.

#include "commandline.h"
#include "readertree.h"
#include "sortfixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = CommandLineRun;

// Three books on the storage's shelf "Shelf"; returns the shelf's path.
QString addShelf(const ReaderTree &tree)
{
    // Books are added by their path relative to the storage, while the caller gets the absolute
    // path that the command line takes. By the files' own authors the order is a, b, c.
    const QString rel = tree.booksRootRelative();
    tree.addBook(rel + "/Shelf/a.fb2", "Aaron", "A");
    tree.addBook(rel + "/Shelf/b.fb2", "Abe", "B");
    tree.addBook(rel + "/Shelf/c.fb2", "Zed", "C");
    return tree.booksRoot() + "/Shelf";
}

// A file that cannot be opened reads as empty, so callers cannot tell the two apart by this
// result.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Run shelfwise(const QStringList &args)
{
    // The path of the program comes from a macro set by the build, so the tests run the built
    // binary itself in a separate process.
    return runCommandLine(QStringLiteral(SHELFWISE_BINARY), QStringList {"sort"} + args);
}

} // namespace

// The slots share no state: a test builds its own directories, runs the program on them through
// shelfwise(), and then checks exit code, output streams and order files. Paths are compared in
// full, so the expected texts are put together from the temporary directories' names.
class TestCliSort : public QObject
{
    Q_OBJECT

private slots:
    void directories();
    void criteriaOverrideTheSettings();
    void byDatabaseAndAll();
    void byDatabaseOnCard();
    void allStaysOnTheStorage();
    void byDatabaseOnlyUnderTheBooksRoot_data();
    void byDatabaseOnlyUnderTheBooksRoot();
    void orderFileLinkNotFollowed_data();
    void orderFileLinkNotFollowed();
    void usageErrors_data();
    void usageErrors();
};

void TestCliSort::directories()
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a", b = dir.path() + "/b";
    // The bare line b/index.order makes a file holding "text". Finding that word again later shows
    // that the file was not rewritten.
    makeSortEntries(dir.path(), {"a/", "a/x.fb2|Zed|X", "a/y.fb2|Abe|Y", "a/sub/", "b/", "b/index.order"});

    Run r = shelfwise({a, b});
    // One refused directory is enough for exit code 1, yet a is still sorted and its new file is
    // named on standard output.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, a + "/index.order\n");
    QCOMPARE(
        r.err, QStringLiteral("shelfwise sort: %1/index.order exists; pass --force to replace it\n").arg(b));
    // The subfolder comes before the books, then Abe's y.fb2 before Zed's x.fb2.
    QCOMPARE(orderLines(a), QStringList({"sub", "y.fb2", "x.fb2"}));
    QCOMPARE(orderLines(b), QStringList({"text"}));

    // b holds nothing but its order file: nothing to order, nothing written.
    r = shelfwise({"--force", b});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("shelfwise sort: %1: nothing to order\n").arg(b));
    QCOMPARE(orderLines(b), QStringList({"text"}));
}

// --criteria series,title orders a series in reading order for that run;
// the next run without it sorts by the settings again.
void TestCliSort::criteriaOverrideTheSettings()
{
    QTemporaryDir dir;
    makeSortEntries(dir.path(), {"x.fb2|Zed|Night|0|Watch|2", "y.fb2|Abe|Day|0|Watch|10", "z.fb2|Mid|Alone|0",
                                    "w.fb2|Abe|Dusk|0|Watch|1.5"});
    Run r = shelfwise({"--criteria", "series,title", dir.path()});
    QCOMPARE(r.exitCode, 0);
    // Numbers compare as decimals: 1.5, 2, 10. As text, 10 would come before 2. z.fb2 has no
    // series and goes last.
    QCOMPARE(orderLines(dir.path()), QStringList({"w.fb2", "x.fb2", "y.fb2", "z.fb2"}));
    // The first run left an order file, so the second needs --force. By author and then title this
    // gives Abe's Day and Dusk, Mid, Zed.
    r = shelfwise({"--force", dir.path()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(orderLines(dir.path()), QStringList({"y.fb2", "w.fb2", "z.fb2", "x.fb2"}));
}

void TestCliSort::byDatabaseAndAll()
{
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    const QString rel = tree.booksRootRelative();
    const QString shelf = addShelf(tree);
    tree.addBook(rel + "/Other/x.fb2", "X X", "X");
    // The database's authors win over the files' for the books it knows,
    // as in the reader panel.
    tree.writeDatabase({{rel + "/Shelf/c.fb2", 1, "Anna", "C"}, {rel + "/Shelf/a.fb2", 2, "Boris", "A"}}, 10);

    Run r = shelfwise({"--device", dir.path(), "--by-database", shelf});
    QCOMPARE(r.exitCode, 0);
    // The records come in the database's own order, c before a, and b.fb2, which has no record,
    // follows them.
    QCOMPARE(orderLines(shelf), QStringList({"c.fb2", "a.fb2", "b.fb2"}));

    r = shelfwise({"--device", dir.path(), "--all"});
    // --all finds the order file that the run before left in the shelf. Without --force it is kept
    // and the exit code is 1, while the books root and Other still get theirs.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out,
        QStringLiteral("Sorting directories:\n    %1\n    %1/Other\n    %1/Shelf\n").arg(tree.booksRoot()));
    QCOMPARE(r.err,
        QStringLiteral("shelfwise sort: %1/index.order kept; pass --force to replace it\n").arg(shelf));
    QCOMPARE(orderLines(tree.booksRoot()), QStringList({"Other", "Shelf"}));
    QCOMPARE(orderLines(tree.booksRoot() + "/Other"), QStringList({"x.fb2"}));

    r = shelfwise({"--device", dir.path(), "--all", "--force"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // Abe (from the file), Anna and Boris (from the database).
    QCOMPARE(orderLines(shelf), QStringList({"b.fb2", "c.fb2", "a.fb2"}));
}

void TestCliSort::byDatabaseOnCard()
{
    // The card's cache.xml gives its order as media.xml does.
    QTemporaryDir dir;
    // The second argument chooses a card instead of the reader's main storage, and with it the
    // kind of database the tree writes.
    ReaderTree tree(dir.path(), true);
    const QString rel = tree.booksRootRelative();
    const QString shelf = addShelf(tree);
    tree.writeDatabase({{rel + "/Shelf/c.fb2", 500}, {rel + "/Shelf/a.fb2", 501}}, 502);

    const Run r = shelfwise({"--device", dir.path(), "--by-database", shelf});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(orderLines(shelf), QStringList({"c.fb2", "a.fb2", "b.fb2"}));
}

// A link in the books root to the user's own folder: --all --force wrote
// its order files there and in every folder below, replacing the user's.
void TestCliSort::allStaysOnTheStorage()
{
    QTemporaryDir dir, elsewhere;
    ReaderTree tree(dir.path(), false);
    const QString shelf = addShelf(tree);
    tree.writeDatabase({}, 10);
    // The outside folder has books at two depths and one order file, so both a replaced file and a
    // newly made one below it would be noticed.
    makeSortEntries(elsewhere.path(), {"sub/", "sub/x.fb2|X|X", "y.fb2|Y|Y", "index.order"});
    const QString link = tree.booksRoot() + "/Out";
    QVERIFY(QFile::link(elsewhere.path(), link));

    const Run r = shelfwise({"--device", dir.path(), "--all", "--force"});
    QCOMPARE(r.exitCode, 0);
    // The log names the link by its own path inside the books root, not by the folder it points
    // to.
    QVERIFY2(r.out.contains("    link out of the storage, left out - " + link + "\n"), qPrintable(r.out));
    QCOMPARE(orderLines(elsewhere.path()), QStringList({"text"}));
    QVERIFY(!QFileInfo::exists(elsewhere.path() + "/sub/index.order"));
    QCOMPARE(orderLines(shelf), QStringList({"a.fb2", "b.fb2", "c.fb2"}));
}

// The database orders the reader's books: a folder elsewhere, on the
// computer or on the storage outside its books root, is refused unwritten.
void TestCliSort::byDatabaseOnlyUnderTheBooksRoot_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("a folder of the computer") << "computer";
    QTest::newRow("the storage outside the books root") << "storage";
    QTest::newRow("a link in the books root to the computer") << "link";
}

void TestCliSort::byDatabaseOnlyUnderTheBooksRoot()
{
    QFETCH(QString, where);
    QTemporaryDir dir, elsewhere;
    ReaderTree tree(dir.path(), false);
    addShelf(tree);
    tree.writeDatabase({}, 10);
    makeSortEntries(elsewhere.path(), {"y.fb2|Y|Y"});
    QString target = elsewhere.path();
    // The computer case keeps the default target. The other two lie on the storage by their path:
    // one beside the books root, the other inside it but leading out.
    if (where == QLatin1String("storage")) {
        target = tree.path("database/cache");
    } else if (where == QLatin1String("link")) {
        target = tree.booksRoot() + "/Out";
        QVERIFY(QFile::link(elsewhere.path(), target));
    }

    const Run r = shelfwise({"--device", dir.path(), "--by-database", target});
    QCOMPARE(r.exitCode, 1);
    // The message repeats the path as it was given, so in the link case it shows the link and not
    // its target.
    QCOMPARE(r.err,
        QStringLiteral("shelfwise sort: %1 is not under the books root %2 of the reader\n")
            .arg(target, tree.booksRoot()));
    QCOMPARE(r.out, QString());
    QVERIFY(!QFileInfo::exists(elsewhere.filePath("index.order")));
    QVERIFY(!QFileInfo::exists(tree.path("database/cache/index.order")));
}

void TestCliSort::orderFileLinkNotFollowed_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("dangling");
    // The columns are all, force and dangling. Without --force a link that points nowhere still
    // has to count as an order file, although a plain existence check, which follows links, would
    // say there is none.
    QTest::newRow("directory, --force, link") << false << true << false;
    QTest::newRow("directory, --force, dangling link") << false << true << true;
    QTest::newRow("directory, dangling link counts as an order file") << false << false << true;
    QTest::newRow("--all --force, link") << true << true << false;
    QTest::newRow("--all, dangling link counts as an order file") << true << false << true;
}

void TestCliSort::orderFileLinkNotFollowed()
{
    QFETCH(bool, all);
    QFETCH(bool, force);
    QFETCH(bool, dangling);
    QTemporaryDir dir, elsewhere;
    ReaderTree tree(dir.path(), false);
    const QString shelf = addShelf(tree);
    tree.writeDatabase({}, 10);
    const QString outside = elsewhere.filePath("shadow");
    // In the dangling cases the target is not created, so the link made below points to nothing.
    if (!dangling) {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("root:x:0:0\n");
    }
    const QString order = shelf + "/index.order";
    QVERIFY(QFile::link(outside, order));

    QStringList args = all ? QStringList {"--device", dir.path(), "--all"} : QStringList {shelf};
    if (force)
        args << "--force";
    const Run r = shelfwise(args);
    QCOMPARE(r.exitCode, force ? 0 : 1);
    // Writing through a dangling link would create its target, and writing through a good one
    // would change its content. Each case looks for its own sign of that.
    if (dangling)
        QVERIFY(!QFileInfo::exists(outside));
    else
        QCOMPARE(readAll(outside), QByteArray("root:x:0:0\n"));
    // --force puts a regular file in the link's place; without it the link itself is left as it
    // was.
    QCOMPARE(QFileInfo(order).isSymLink(), !force);
    if (force)
        QCOMPARE(orderLines(shelf), QStringList({"a.fb2", "b.fb2", "c.fb2"}));
}

void TestCliSort::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code"); // 2: the command line is wrong; 1: the job could not be done
    QTest::newRow("nothing") << QStringList() << "nothing to sort: give DIRECTORY... or --all" << 2;
    QTest::newRow("--all and a directory")
        << QStringList({"--all", "/tmp"}) << "--all sorts the whole books root; give no DIRECTORY with it" << 2;
    QTest::newRow("--all by database")
        << QStringList({"--all", "--by-database"})
        << "--by-database orders the DIRECTORY arguments; it does not go with --all" << 2;
    QTest::newRow("not a directory") << QStringList({"/nonexistent/dir"})
                                     << "/nonexistent/dir is not a directory" << 1;
    // DIR stands for a folder of the test's own.
    QTest::newRow("no reader") << QStringList({"--by-database", "DIR"}) << "no reader database" << 1;
    QTest::newRow("unknown criterion") << QStringList({"--criteria", "series,size", "DIR"})
                                       << "--criteria: unknown criterion \"size\" (author, title, date or series)"
                                       << 2;
    QTest::newRow("criteria by database") << QStringList({"--criteria", "series", "--by-database", "DIR"})
                                          << "--by-database orders as the database does; it takes no --criteria"
                                          << 2;
}

void TestCliSort::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QFETCH(int, code);
    QTemporaryDir dir;
    // The rows are built before the test's directory exists, so they use a placeholder. The
    // anchors make it match a whole argument and not a part of some path.
    args.replaceInStrings(QRegularExpression("^DIR$"), dir.path());
    const Run r = shelfwise(args);
    QCOMPARE(r.exitCode, code);
    // The beginning of the message is enough, since more text may follow it on standard error.
    QVERIFY2(r.err.startsWith("shelfwise sort: " + error), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    // Wrong usage has to be found before any writing begins, including in the rows that name a
    // real directory.
    QVERIFY(!QFileInfo::exists(dir.filePath("index.order")));
}

// The program runs as a child process and the test shows no window, so an application object
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestCliSort)
#include "tst_cli_sort.moc"
