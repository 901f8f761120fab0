// `shelfwise collections` run as a program on generated reader storages.

#include "collectionfixture.h"
#include "commandline.h"
#include "prstlibrary.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

namespace {

using Run = CommandLineRun;

// `wrapper`: a program and its arguments to run shelfwise through (setpriv).
Run shelfwise(const QStringList &args, const QStringList &wrapper = {})
{
    // The subcommand goes in front of the caller's arguments, so a test lists only its options.
    // The tests rely on four exit codes: 0 done, 1 the update failed, 2 an option value was
    // refused, 3 the user has to choose a storage.
    return runCommandLine(QStringLiteral(SHELFWISE_BINARY), QStringList {"collections"} + args, wrapper);
}

// A file that is missing or can't be opened reads as empty, the same as an empty file. Tests that
// care whether a file exists, such as the .bak, ask QFile::exists() as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void makeStorage(const ReaderTree &tree)
{
    // One book for each case of a scan: a.fb2 has a file and a record, new.fb2 has only a file,
    // and gone.fb2 has only a record. An update therefore adds one book and removes one.
    const QString b = tree.booksRootRelative() + "/Shelf";
    tree.addBook(b + "/a.fb2");
    tree.addBook(b + "/new.fb2", "Ivan Petrov", "Fresh");
    tree.writeDatabase({{b + "/a.fb2", 1}, {b + "/gone.fb2", 2}}, 5);
}

// The error lines of a failure: one reason, on one line.
QStringList errorLines(const Run &r)
{
    // Only lines with the program's prefix count. The numbered list of storages that also goes to
    // stderr has no prefix, so it is dropped and severalStorages() sees a single error line.
    QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    return lines.filter(QRegularExpression("^shelfwise collections: "));
}

} // namespace

// The class has no fields, and each case generates its own storage in a temporary directory, so
// the cases can run alone or in any order. A slot ending in _data supplies the rows for the slot
// of the same name.
class TestCliCollections : public QObject
{
    Q_OBJECT

private slots:
    void dryRunWritesNothing_data();
    void dryRunWritesNothing();
    void writeSavesWithBackup();
    void severalStorages();
    void failures_data();
    void failures();
    void unreadableDirectoryWritesNothing();
    void lockedStorage();
    void planIsWhatIsWritten();
    void followersPlannedAndWritten();
    void emptiedReaderWritten();
    void prstReader();
};

namespace {

// A database reduced to what a plan speaks of, so that the states before and after a write can be
// compared by id and by title.
struct Snapshot
{
    QMap<int, QString> books; // id -> path
    QMap<QString, QList<int>> collections; // title -> entry ids
    // In document order. Kept beside the map because that is keyed by title and has no room for
    // the collection's own id.
    QList<int> collectionIds;
};

// XML that does not parse gives an empty Snapshot, not an error. Element names come from the tree,
// since they depend on which kind of storage it stands for.
Snapshot snapshot(const QByteArray &xml, const ReaderTree &tree)
{
    QDomDocument doc;
    Snapshot s;
    if (!doc.setContent(xml))
        return s;
    for (const auto &e : elementsNamed(doc, tree.bookElement()))
        s.books.insert(e.attribute("id").toInt(), e.attribute("path"));
    for (const auto &c : elementsNamed(doc, tree.collectionElement())) {
        QList<int> ids;
        // Every child element counts as an entry, whatever its name, and the ids stay in document
        // order. A collection whose books were only reordered therefore compares as changed.
        for (auto e = c.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            ids.append(e.attribute("id").toInt());
        s.collections.insert(c.attribute("title"), ids);
        s.collectionIds.append(c.attribute("id").toInt());
    }
    return s;
}

// Output that is not JSON, or whose top level is not an object, gives an empty object. The warning
// shows the raw output, but it does not fail the test: the caller has to check the result.
QJsonObject parseJson(const QByteArray &out)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON (%s): %s", qPrintable(error.errorString()), out.constData());
    return doc.object();
}

} // namespace

// What --plan prints is what --write then writes: the plan is compared with
// the difference between the backup and the written file.
void TestCliCollections::planIsWhatIsWritten()
{
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    const QString b = tree.booksRootRelative();
    // Four files against four records. Dune changed its directory, Emma only its file name,
    // new.fb2 has no record, k.fb2 is where its record says, and the record of gone.fb2 has no
    // file. That makes 1 moved, 1 renamed, 1 added and 1 removed, and 4 + 1 - 1 = 4 left.
    tree.addBook(b + "/Klassika/dune.fb2", "Frank Herbert", "Dune");
    tree.addBook(b + "/Klassika/2-emma.fb2", "Jane Austen", "Emma");
    tree.addBook(b + "/Klassika/new.fb2", "New", "New");
    tree.addBook(b + "/Kept/k.fb2");
    // Builds a record whose path is out of date but whose size is that of the file at its new
    // place, `file`. The file must already exist, or the size would be 0.
    const auto sized = [&](const QString &path, int id, const QString &file) {
        ReaderTree::Record r(path, id);
        r.extra.insert("size", QString::number(QFileInfo(tree.path(file)).size()));
        r.extra.insert("page", "412");
        return r;
    };
    // SF holds only Dune, which now lies in Klassika, so that collection has to go. Kept lists
    // only the vanished book 6, though k.fb2 lies in its directory, so its entries have to change.
    tree.writeDatabase({sized(b + "/SF/dune.fb2", 3, b + "/Klassika/dune.fb2"),
                           sized(b + "/Klassika/emma.fb2", 4, b + "/Klassika/2-emma.fb2"),
                           ReaderTree::Record(b + "/Kept/k.fb2", 5), ReaderTree::Record(b + "/gone.fb2", 6)},
        20,
        QStringLiteral(
            "<cache:playlist title=\"SF\" sourceid=\"0\" id=\"7\"><cache:item id=\"3\"/></cache:playlist>\n"
            "<cache:playlist title=\"Kept\" sourceid=\"0\" id=\"8\"><cache:item "
            "id=\"6\"/></cache:playlist>\n"));
    // Taken before the first run: both the dry run and the backup are compared with these bytes.
    const QByteArray before = readAll(tree.databaseFile());

    const Run text = shelfwise({"--device", tree.root(), "--plan"});
    QCOMPARE(text.exitCode, 0);
    // An id that stays the same while the path changes is what makes this a move and not a removal
    // plus an addition.
    QVERIFY2(text.out.contains("book moved        3 " + b + "/SF/dune.fb2 -> " + b + "/Klassika/dune.fb2\n"),
        qPrintable(text.out));
    QVERIFY(text.out.contains("Books: 1 added, 1 moved, 1 renamed, 1 removed, 0 unreadable, 4 left\n"));
    // With --plan the plan takes the place of the log, whose first line this is in a plain dry
    // run.
    QVERIFY(!text.out.contains("Scan for books"));

    // The dry run has to come before the write. Afterwards the database matches the disk and the
    // plan would be a different one, so the two outputs could no longer be equal.
    const Run dry = shelfwise({"--device", tree.root(), "--plan", "--json"});
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(readAll(tree.databaseFile()), before);
    const Run written = shelfwise({"--device", tree.root(), "--plan", "--json", "--write"});
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out, dry.out);
    const QJsonObject plan = parseJson(written.out.toUtf8());
    QVERIFY(!plan.isEmpty());

    // The write has replaced the database, so the old state is read from the backup. The
    // comparison with `before` just below shows that the backup really is the old state.
    const Snapshot old = snapshot(readAll(tree.databaseFile() + ".bak"), tree);
    const Snapshot now = snapshot(readAll(tree.databaseFile()), tree);
    QCOMPARE(readAll(tree.databaseFile() + ".bak"), before);

    // The difference is worked out from the two files alone, with the id as a book's identity: an
    // id only in the new file is an addition, one only in the old file a removal, and one with
    // another path a move. A rename counts as a move here, so Emma lands in `moved` next to Dune.
    QMap<int, QString> added, removed;
    QMap<int, QPair<QString, QString>> moved;
    for (auto it = now.books.cbegin(); it != now.books.cend(); ++it) {
        if (!old.books.contains(it.key()))
            added.insert(it.key(), it.value());
        else if (old.books.value(it.key()) != it.value())
            moved.insert(it.key(), {old.books.value(it.key()), it.value()});
    }
    for (auto it = old.books.cbegin(); it != old.books.cend(); ++it) {
        if (!now.books.contains(it.key()))
            removed.insert(it.key(), it.value());
    }
    // The same three maps, now filled from the plan. A field missing from the JSON reads as 0 or
    // an empty string, which makes the comparison fail instead of going unnoticed.
    QMap<int, QString> planAdded, planRemoved;
    QMap<int, QPair<QString, QString>> planMoved;
    for (const QJsonValue &v : plan.value("added").toArray())
        planAdded.insert(v["id"].toInt(), v["path"].toString());
    for (const QJsonValue &v : plan.value("removed").toArray())
        planRemoved.insert(v["id"].toInt(), v["path"].toString());
    for (const QJsonValue &v : plan.value("moved").toArray())
        planMoved.insert(v["id"].toInt(), {v["from"].toString(), v["to"].toString()});
    QCOMPARE(planAdded, added);
    QCOMPARE(planRemoved, removed);
    QCOMPARE(planMoved, moved);
    // Pins the result to the storage built above. Without it, two empty maps would also compare
    // equal.
    QCOMPARE(moved.keys(), QList<int>({3, 4}));

    // Collections have no lasting id to go by, so they are matched by title: the same title with
    // other entries is a change. QMap gives its keys in order, so all three lists come out sorted.
    QStringList made, changed, gone;
    for (const QString &title : now.collections.keys()) {
        if (!old.collections.contains(title))
            made << title;
        else if (old.collections.value(title) != now.collections.value(title))
            changed << title;
    }
    for (const QString &title : old.collections.keys()) {
        if (!now.collections.contains(title))
            gone << title;
    }
    // Sorted because the lists taken from the files are. The order in which the plan names
    // collections is not part of the check.
    const auto titles = [&](const char *key) {
        QStringList out;
        for (const QJsonValue &v : plan.value(key).toArray())
            out << v["title"].toString();
        out.sort();
        return out;
    };
    QCOMPARE(titles("collectionsMade"), made);
    QCOMPARE(titles("collectionsChanged"), changed);
    QCOMPARE(titles("collectionsRemoved"), gone);
    QCOMPARE(gone, QStringList({"SF"}));

    // The ids a plan takes are those of the added books and of all collections in the written
    // file, including one that keeps its title. Both lists are sorted before comparing, so the
    // order in the plan does not matter.
    QList<int> taken;
    for (const QJsonValue &v : plan.value("idsTaken").toArray())
        taken << v.toInt();
    QList<int> expectedTaken = added.keys() + now.collectionIds;
    std::sort(taken.begin(), taken.end());
    std::sort(expectedTaken.begin(), expectedTaken.end());
    QCOMPARE(taken, expectedTaken);
}

// A moved book's cacheExt.xml entry, cover and notes are listed under it in
// the plan, text and JSON alike, and --write moves exactly those.
void TestCliCollections::followersPlannedAndWritten()
{
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    const QString b = tree.booksRootRelative();
    const QString from = b + "/Old/a.epub", to = b + "/New/a.epub";
    // The file's content is four bytes long, the same as the size given to the record below, while
    // the record still has the old path. That is how the storage shows one moved book instead of
    // one gone and one new.
    tree.writeFile(to, "epub");
    ReaderTree::Record record(from, 3, "A", "Title");
    record.extra.insert("size", "4");
    tree.writeDatabase({record}, 10);
    const QByteArray ext = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cacheExt xmlns=\"http://www.sony.com/xmlns/"
                           "product/prs/device/1\">\n<text path=\"" + from.toUtf8() + "\"><markups/></text>\n</cacheExt>\n";
    // Three things hang on the old path, each in its own way: an attribute inside an XML file, a
    // directory named after the book, and a file with .annot added to the book's path.
    tree.writeFile("database/cache/cacheExt.xml", ext);
    tree.writeFile("database/thumbnail/" + from + "/main_thumbnail.jpg", "jpeg");
    tree.writeFile("Digital Editions/Annotations/" + from + ".annot", "notes");

    const Run text = shelfwise({"--device", tree.root(), "--plan"});
    QCOMPARE(text.exitCode, 0);
    // Checked as one piece of text, so the followers must stand directly below their book and in
    // this order.
    QVERIFY2(text.out.contains("book moved        3 " + from + " -> " + to + "\n"
                               "  follows         entry in database/cache/cacheExt.xml\n"
                               "  follows         database/thumbnail/" + from + " -> database/thumbnail/" + to + "\n"
                               "  follows         Digital Editions/Annotations/" + from + ".annot -> Digital Editions/Annotations/"
            + to + ".annot\n"),
        qPrintable(text.out));
    const Run dry = shelfwise({"--device", tree.root(), "--plan", "--json"});
    const Run written = shelfwise({"--device", tree.root(), "--plan", "--json", "--write"});
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out, dry.out);
    // An empty "moved" array gives an undefined value here, which turns into an empty list. The
    // size check then fails, and nothing crashes.
    const QJsonArray follow
        = parseJson(written.out.toUtf8())["moved"].toArray().at(0).toObject()["follow"].toArray();
    QCOMPARE(follow.size(), 3);
    // The mark is appended so that a follower the plan calls blocked makes the comparison below
    // fail.
    QStringList what;
    for (const QJsonValue &f : follow)
        what << f["what"].toString() + (f["blocked"].toBool() ? " blocked" : "");
    QCOMPARE(what, QStringList({"cacheExtEntry", "thumbnails", "annotations"}));

    // Apart from the directory in the path, the file must be the same byte for byte, its
    // declaration, line breaks and the entry's content included.
    QCOMPARE(readAll(tree.path("database/cache/cacheExt.xml")), QByteArray(ext).replace("/Old/", "/New/"));
    QCOMPARE(readAll(tree.path("database/thumbnail/" + to + "/main_thumbnail.jpg")), QByteArray("jpeg"));
    QCOMPARE(readAll(tree.path("Digital Editions/Annotations/" + to + ".annot")), QByteArray("notes"));
    // The new places were checked above. The old ones must be gone too, or the files would have
    // been copied and not moved.
    QVERIFY(!QFileInfo::exists(tree.path("database/thumbnail/" + from)));
    QVERIFY(!QFileInfo::exists(tree.path("Digital Editions/Annotations/" + from + ".annot")));

    // Once written, nothing is left to follow.
    const Run again = shelfwise({"--device", tree.root(), "--plan", "--json", "--write"});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(parseJson(again.out.toUtf8())["moved"].toArray().isEmpty());
    // The backup still holds the text with the old path. Had the second run saved cacheExt.xml
    // again, its backup would already show the new one.
    QCOMPARE(readAll(tree.path("database/cache/cacheExt.xml.bak")), ext);
}

// Every book deleted: the records and collections go on --write, and the
// log says how many records before anything is written.
void TestCliCollections::emptiedReaderWritten()
{
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), true);
    makeStorage(tree);
    // The books root itself is made again, because a missing root is a failure of its own, as
    // failures() checks. What is left is an existing but empty root.
    QVERIFY(QDir(tree.booksRoot()).removeRecursively() && QDir().mkpath(tree.booksRoot()));
    const Run dry = shelfwise({"--device", tree.root()});
    QCOMPARE(dry.exitCode, 0);
    // Two records, for a.fb2 and gone.fb2. The file new.fb2 never had one, so it does not count
    // although it was deleted as well.
    QVERIFY2(dry.out.contains(
                 "No book is left on this storage: OK removes all 2 book records from the database.\n"),
        qPrintable(dry.out));
    QVERIFY(dry.out.contains("\nNot written: pass --write"));
    const Run r = shelfwise({"--device", tree.root(), "--write"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(snapshot(readAll(tree.databaseFile()), tree).books.isEmpty());
    // Both records can still be had from the backup.
    QCOMPARE(snapshot(readAll(tree.databaseFile() + ".bak"), tree).books.size(), 2);
}

void TestCliCollections::lockedStorage()
{
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    makeStorage(tree);
    const QByteArray original = readAll(tree.databaseFile());
    // Must be the same name the program locks, or the two would not see each other.
    const QString lockName = tree.databaseFile() + ".lock";
    {
        // Held by a live process (this one): refused, naming the holder.
        QLockFile held(lockName);
        // A timeout of 0 means one try without waiting: nobody else should hold the lock yet.
        QVERIFY(held.tryLock(0));
        const Run r = shelfwise({"--device", dir.path(), "--write"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(errorLines(r).size(), 1);
        // The holder's name and process id are those of this test, which QLockFile stores in the
        // lock file. The text stops before the host name, which differs between machines.
        QVERIFY2(errorLines(r).first().contains(QStringLiteral("is being updated by %1 (process %2 on ")
                                                    .arg(QCoreApplication::applicationName())
                                                    .arg(QCoreApplication::applicationPid())),
            qPrintable(r.err));
        QCOMPARE(readAll(tree.databaseFile()), original);
        QVERIFY(!QFile::exists(tree.databaseFile() + ".bak"));
        // A dry run writes nothing and needs no lock.
        QCOMPARE(shelfwise({"--device", dir.path()}).exitCode, 0);
    }

    // Left behind by a process that died: taken over.
    QProcess gone;
    // Run to its end so that the process is over before its id is used. QProcess reports 0 when
    // nothing is running, and then the fixed number is taken.
    gone.start("true", QStringList());
    QVERIFY(gone.waitForFinished());
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    {
        // QLockFile writes the file itself, so the test need not know its format and only swaps
        // the process id. The content has to be read before unlock(), which deletes the file.
        QLockFile model(lockName);
        QVERIFY(model.tryLock(0));
        QByteArray info = readAll(lockName);
        model.unlock();
        // The line break is part of the search, so that the digits of the id are not replaced
        // where they stand in the middle of a line, such as in a host name.
        info.replace(QByteArray(QByteArray::number(QCoreApplication::applicationPid()) + '\n'),
            QByteArray(QByteArray::number(deadPid) + '\n'));
        QFile f(lockName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(info);
    }
    // The file `f` was closed at the end of the block, so the program finds the whole lock file on
    // disk.
    const Run r = shelfwise({"--device", dir.path(), "--write"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readAll(tree.databaseFile() + ".bak"), original);
    // The lock taken over is also released at the end, so the next update does not meet it.
    QVERIFY(!QFile::exists(lockName));
}

void TestCliCollections::dryRunWritesNothing_data()
{
    // The rows are named after the database file: media.xml for internal memory, cache.xml for an
    // SD card.
    QTest::addColumn<bool>("sdCard");
    QTest::newRow("media.xml") << false;
    QTest::newRow("cache.xml") << true;
}

void TestCliCollections::dryRunWritesNothing()
{
    QFETCH(bool, sdCard);
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), sdCard);
    makeStorage(tree);
    const QByteArray original = readAll(tree.databaseFile());
    const Run r = shelfwise({"--device", tree.root()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith("Scan for books\n"));
    // Books are named below the books root, which the log names once.
    QVERIFY(r.out.contains("the paths below are relative to " + tree.booksRootRelative() + "\n"));
    QVERIFY(r.out.contains("    new book       - Shelf/new.fb2\n"));
    QVERIFY(r.out.contains("    new collection - Shelf\n"));
    QVERIFY(r.out.contains("Remove nonexistent books\n"));
    QVERIFY(r.out.contains("    removed book   - Shelf/gone.fb2\n"));
    // The log on stdout is plain text, with no markup in it.
    QVERIFY(!r.out.contains('<'));
    QVERIFY(r.out.contains("pass --write"));
    QCOMPARE(readAll(tree.databaseFile()), original);
    QVERIFY(!QFile::exists(tree.databaseFile() + ".bak"));
}

void TestCliCollections::writeSavesWithBackup()
{
    Storage s(false);
    makeStorage(s.tree);
    // The program runs as a process of its own and replaces the file, so the bytes to compare the
    // backup with have to be taken first.
    const QByteArray original = s.fileBytes();
    const Run r = shelfwise({"--device", s.tree.root(), "--write"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("saved successfully"));
    QCOMPARE(readAll(s.tree.databaseFile() + ".bak"), original);

    // Loads the database only now, after the run, so the checks below look at what was written.
    QVERIFY(s.load());
    const QString b = s.tree.booksRootRelative() + "/Shelf";
    // The keys of a QMap are sorted, so the expected list must be in order too. The vanished
    // gone.fb2 is missing from it.
    QCOMPARE(booksByPath(s.media->doc(), s.tree).keys(), QStringList({b + "/a.fb2", b + "/new.fb2"}));
    QCOMPARE(
        collectionsOf(s.media->doc(), s.tree).value("Shelf"), QStringList({b + "/a.fb2", b + "/new.fb2"}));
    // The freed id of the vanished book went to the collection.
    QCOMPARE(elementsNamed(s.media->doc(), s.tree.collectionElement()).first().attribute("id"),
        QStringLiteral("2"));
}

void TestCliCollections::severalStorages()
{
    QTemporaryDir one, two;
    ReaderTree a(one.path(), false), b(two.path(), true);
    makeStorage(a);
    makeStorage(b);
    // Storages are numbered from 1 in the order of the --device options. With two of them and no
    // --storage the program asks instead of picking one, and it leaves stdout empty.
    const Run r = shelfwise({"--device", a.root(), "--device", b.root()});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.err.contains("1  Internal memory  " + a.databaseFile()));
    QVERIFY(r.err.contains("2  SD card  " + b.databaseFile()));
    QCOMPARE(errorLines(r),
        QStringList({"shelfwise collections: several reader storages found; choose one with --storage N:"}));
    QVERIFY(r.out.isEmpty());

    // The first storage is read before the second is written, to show that the choice leaves the
    // other one alone.
    const QByteArray first = readAll(a.databaseFile());
    const Run r2 = shelfwise({"--device", a.root(), "--device", b.root(), "--storage", "2", "--write"});
    QCOMPARE(r2.exitCode, 0);
    QVERIFY(QFile::exists(b.databaseFile() + ".bak"));
    QCOMPARE(readAll(a.databaseFile()), first);

    // There are only two storages, so 3 is out of range. That is a wrong argument, exit code 2,
    // not the open question of exit code 3.
    const Run r3 = shelfwise({"--device", a.root(), "--device", b.root(), "--storage", "3"});
    QCOMPARE(r3.exitCode, 2);
    QCOMPARE(errorLines(r3).size(), 1);
}

void TestCliCollections::failures_data()
{
    // `fault` selects what failures() does to the storage, `reason` is text the error line must
    // contain. A misspelt fault leaves the storage intact, the write succeeds, and the row fails
    // on the exit code.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no database") << "none"
                                 << "no reader database";
    QTest::newRow("broken database") << "broken"
                                     << "can't load";
    // The backup's name is taken by a directory with something in it, which can't be removed as a
    // file is. The update has to stop there, before it touches the database.
    QTest::newRow("backup in the way") << "backup"
                                       << "Can't remove file";
    // Named with the setting a command-line user changes, not the window's menus.
    QTest::newRow("books root missing") << "noroot"
                                        << "does not exist; create it, or set the setting \"root_prs\"";
    // A file in the place of the directory gives the same reason as a missing one.
    QTest::newRow("books root is a file") << "rootfile"
                                          << "does not exist; create it, or set the setting \"root_prs\"";
}

void TestCliCollections::failures()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    makeStorage(tree);
    // writeFile() takes a path relative to the root, so the root and the slash after it are cut
    // off.
    const QString db = tree.databaseFile().mid(tree.root().size() + 1);
    // Damage is done after makeStorage(), so each row differs from a working storage in one point.
    // The broken database is XML with its elements left open. For "rootfile", opening the
    // temporary QFile creates the empty file, which is closed again at once.
    if (fault == "none")
        QFile::remove(tree.databaseFile());
    else if (fault == "broken")
        tree.writeFile(db, "<xdbLite nextID=\"1\"><records>");
    else if (fault == "noroot")
        QVERIFY(QDir(tree.booksRoot()).removeRecursively());
    else if (fault == "rootfile")
        QVERIFY(
            QDir(tree.booksRoot()).removeRecursively() && QFile(tree.booksRoot()).open(QIODevice::WriteOnly));
    else if (fault == "backup")
        QDir().mkpath(tree.databaseFile() + ".bak/x");
    // Read after the damage was done. For "none" it is empty, and the comparison at the end shows
    // that no database was written in place of the missing one.
    const QByteArray before = readAll(tree.databaseFile());
    const Run r = shelfwise({"--device", tree.root(), "--write"});
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = errorLines(r);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    QCOMPARE(readAll(tree.databaseFile()), before);
}

// A shelf the user may not read: the update stops and names it, instead of
// dropping the records of its books. Root reads through any permission, so
// as root the program runs as nobody; without setpriv the case cannot be made.
void TestCliCollections::unreadableDirectoryWritesNothing()
{
    // Stays empty for an ordinary user, and the program then runs directly.
    QStringList wrapper;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("running as root and setpriv is missing: no way to be refused a listing");
        // The "--" ends setpriv's own options; the program and its arguments follow it.
        wrapper = QStringList {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    QTemporaryDir dir;
    // QTemporaryDir lets only its owner in. Without these rights the run under another user would
    // already fail at the top directory and never reach the locked shelf.
    QVERIFY(QFile::setPermissions(dir.path(),
        QFile::permissions(dir.path()) | QFileDevice::ReadOther | QFileDevice::ExeOther
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    ReaderTree tree(dir.path(), false);
    makeStorage(tree);
    const QString locked = tree.booksRoot() + "/Shelf";
    // Comes after makeStorage(), which still has to put the books into this directory.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Gives the rights back on every way out, a failed check included, so that the temporary
    // directory can be deleted. Declared after `dir`, it runs before that directory's destructor.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(
            locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    const QByteArray before = readAll(tree.databaseFile());
    // Without the right to write, the run as nobody could not save anyway:
    // what counts is that it stops, names the shelf and says why.
    const Run r = shelfwise({"--device", tree.root(), "--write"}, wrapper);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(errorLines(r),
        QStringList({"shelfwise collections: Can't read directory " + locked
            + ": Permission denied; nothing written"}));
    QVERIFY(r.out.contains("Can't read directory " + locked + ": Permission denied"));
    // The update must stop before this step. The books of a shelf that can't be listed would look
    // nonexistent there and lose their records.
    QVERIFY(!r.out.contains("Remove nonexistent books"));
    QCOMPARE(readAll(tree.databaseFile()), before);
    QVERIFY(!QFile::exists(tree.databaseFile() + ".bak"));
}

// A PRS-T storage end to end: the plan, a lock held by another update, the
// write, and a library without rows that needs --storage-kind.
void TestCliCollections::prstReader()
{
    QTemporaryDir dir;
    PrstLibrary lib(dir.path());
    QVERIFY(lib.create());
    const qint64 kept = lib.addBook("Shelf/kept.epub", "kept", 0, "Kept", "A. Writer");
    // A row without a file at its path. Its size of 5 is the length of "12345", the content of the
    // file written to Shelf below, so the plan can show a move.
    const qint64 moved = lib.addRow(lib.relative("Old/moved.txt"), 5, 0, "moved", "Unknown", 1);
    lib.writeFile("Shelf/moved.txt", "12345");
    lib.addCollection("Old", {moved});

    const Run plan = shelfwise({"--device", dir.path(), "--plan"});
    QCOMPARE(plan.exitCode, 0);
    QVERIFY2(plan.out.contains(QStringLiteral("book moved        %1 %2 -> %3")
                                   .arg(moved)
                                   .arg(lib.relative("Old/moved.txt"), lib.relative("Shelf/moved.txt"))),
        qPrintable(plan.out));
    // Shelf gets both books, the one that was there and the one that moved in. Old loses its only
    // book and goes.
    QVERIFY(plan.out.contains("collection made    Shelf (books: 2)"));
    QVERIFY(plan.out.contains("collection removed Old (books: 1)"));

    const QByteArray original = readAll(lib.databaseFile());
    {
        // The block matters: when it ends, `held` is destroyed and releases the lock, and the
        // write after it can go ahead.
        QLockFile held(lib.databaseFile() + ".lock");
        QVERIFY(held.tryLock(0));
        const Run r = shelfwise({"--device", dir.path(), "--write"});
        QCOMPARE(r.exitCode, 1);
        // value(0) gives an empty string when there is no error line, so the check fails with the
        // message instead of running past the end of the list.
        QVERIFY2(errorLines(r).value(0).contains("is being updated by"), qPrintable(r.err));
        QCOMPARE(readAll(lib.databaseFile()), original);
    }
    const Run write = shelfwise({"--device", dir.path(), "--write"});
    QCOMPARE(write.exitCode, 0);
    // Both books keep their ids, the moved one under its new path. The extra parentheses keep the
    // commas of the initializer from being read as macro arguments.
    QCOMPARE(lib.idsByPath(), (QMap<QString, qint64> {{lib.relative("Shelf/kept.epub"), kept},
                                  {lib.relative("Shelf/moved.txt"), moved}}));
    // The rows in this table still belong to the same two books, so the move did not cut them off.
    QCOMPARE(lib.contentIds("history"), (QList<qint64> {kept, moved}));

    // Without rows the file cannot tell which storage it is.
    QTemporaryDir emptyDir;
    PrstLibrary empty(emptyDir.path());
    QVERIFY(empty.create());
    empty.writeFile("Shelf/new.txt", "new");
    // Exit code 3 as with several storages: the user has to choose, here between the two kinds and
    // not between devices.
    const Run ask = shelfwise({"--device", emptyDir.path(), "--plan"});
    QCOMPARE(ask.exitCode, 3);
    QVERIFY2(ask.err.contains("PRS-T internal memory") && ask.err.contains("PRS-T SD card"), qPrintable(ask.err));
    const Run card = shelfwise({"--device", emptyDir.path(), "--storage-kind", "card", "--write"});
    QCOMPARE(card.exitCode, 0);
    // The first book of a card gets the lowest id of the card's own range, and its source_id is 1.
    // Both show that the option decided the kind, as there was no row to tell it from.
    QCOMPARE(empty.idsByPath().value(empty.relative("Shelf/new.txt")), BooksDb::CardIdBase);
    QCOMPARE(empty.value("SELECT source_id FROM books").toLongLong(), 1);
    // An unknown kind is a wrong argument, like a --storage number out of range.
    QCOMPARE(shelfwise({"--device", emptyDir.path(), "--storage-kind", "sideways", "--plan"}).exitCode, 2);
}

// Starts a QCoreApplication without a GUI, which lockedStorage() needs for the application name
// and process id. The .moc file is included because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestCliCollections)
#include "tst_cli_collections.moc"
