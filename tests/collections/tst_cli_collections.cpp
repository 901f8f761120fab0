// `shelfwise collections` run as a program on generated reader storages.

#include "collectionfixture.h"
#include "commandline.h"

#include <QDir>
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
    return runCommandLine(QStringLiteral(SHELFWISE_BINARY), QStringList {"collections"} + args, wrapper);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void makeStorage(const ReaderTree &tree)
{
    const QString b = tree.booksRootRelative() + "/Shelf";
    tree.addBook(b + "/a.fb2");
    tree.addBook(b + "/new.fb2", "Ivan Petrov", "Fresh");
    tree.writeDatabase({{b + "/a.fb2", 1}, {b + "/gone.fb2", 2}}, 5);
}

// The error lines of a failure: one reason, on one line.
QStringList errorLines(const Run &r)
{
    QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    return lines.filter(QRegularExpression("^shelfwise collections: "));
}

} // namespace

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
};

void TestCliCollections::lockedStorage()
{
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    makeStorage(tree);
    const QByteArray original = readAll(tree.databaseFile());
    const QString lockName = tree.databaseFile() + ".lock";
    {
        // Held by a live process (this one): refused, naming the holder.
        QLockFile held(lockName);
        QVERIFY(held.tryLock(0));
        const Run r = shelfwise({"--device", dir.path(), "--write"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(errorLines(r).size(), 1);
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
    gone.start("true", QStringList());
    QVERIFY(gone.waitForFinished());
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    {
        QLockFile model(lockName);
        QVERIFY(model.tryLock(0));
        QByteArray info = readAll(lockName);
        model.unlock();
        info.replace(QByteArray(QByteArray::number(QCoreApplication::applicationPid()) + '\n'),
            QByteArray(QByteArray::number(deadPid) + '\n'));
        QFile f(lockName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(info);
    }
    const Run r = shelfwise({"--device", dir.path(), "--write"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readAll(tree.databaseFile() + ".bak"), original);
    QVERIFY(!QFile::exists(lockName));
}

void TestCliCollections::dryRunWritesNothing_data()
{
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
    QVERIFY(r.out.contains(
        "    new book       - " + tree.path(tree.booksRootRelative() + "/Shelf/new.fb2") + "\n"));
    QVERIFY(r.out.contains("    new collection - Shelf\n"));
    QVERIFY(r.out.contains("Remove nonexistent books\n"));
    QVERIFY(r.out.contains(tree.booksRootRelative() + "/Shelf/gone.fb2\n"));
    QVERIFY(!r.out.contains('<'));
    QVERIFY(r.out.contains("pass --write"));
    QCOMPARE(readAll(tree.databaseFile()), original);
    QVERIFY(!QFile::exists(tree.databaseFile() + ".bak"));
}

void TestCliCollections::writeSavesWithBackup()
{
    Storage s(false);
    makeStorage(s.tree);
    const QByteArray original = s.fileBytes();
    const Run r = shelfwise({"--device", s.tree.root(), "--write"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("saved successfully"));
    QCOMPARE(readAll(s.tree.databaseFile() + ".bak"), original);

    QVERIFY(s.load());
    const QString b = s.tree.booksRootRelative() + "/Shelf";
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
    const Run r = shelfwise({"--device", a.root(), "--device", b.root()});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains("1  Internal memory  " + a.databaseFile()));
    QVERIFY(r.err.contains("2  SD card  " + b.databaseFile()));
    QCOMPARE(errorLines(r), QStringList({"shelfwise collections: choose one with --storage N"}));
    QVERIFY(r.out.isEmpty());

    const QByteArray first = readAll(a.databaseFile());
    const Run r2 = shelfwise({"--device", a.root(), "--device", b.root(), "--storage", "2", "--write"});
    QCOMPARE(r2.exitCode, 0);
    QVERIFY(QFile::exists(b.databaseFile() + ".bak"));
    QCOMPARE(readAll(a.databaseFile()), first);

    const Run r3 = shelfwise({"--device", a.root(), "--device", b.root(), "--storage", "3"});
    QCOMPARE(r3.exitCode, 1);
    QCOMPARE(errorLines(r3).size(), 1);
}

void TestCliCollections::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no database") << "none"
                                 << "no reader database";
    QTest::newRow("broken database") << "broken"
                                     << "can't load";
    QTest::newRow("no books") << "nobooks"
                              << "the update stopped";
    QTest::newRow("backup in the way") << "backup"
                                       << "Can't remove file";
    QTest::newRow("books root missing") << "noroot"
                                        << "Directory not found: ";
    QTest::newRow("books root is a file") << "rootfile"
                                          << "Directory not found: ";
}

void TestCliCollections::failures()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    ReaderTree tree(dir.path(), false);
    makeStorage(tree);
    const QString db = tree.databaseFile().mid(tree.root().size() + 1);
    if (fault == "none")
        QFile::remove(tree.databaseFile());
    else if (fault == "broken")
        tree.writeFile(db, "<xdbLite nextID=\"1\"><records>");
    else if (fault == "nobooks")
        QVERIFY(QDir(tree.booksRoot()).removeRecursively() && QDir().mkpath(tree.booksRoot()));
    else if (fault == "noroot")
        QVERIFY(QDir(tree.booksRoot()).removeRecursively());
    else if (fault == "rootfile")
        QVERIFY(
            QDir(tree.booksRoot()).removeRecursively() && QFile(tree.booksRoot()).open(QIODevice::WriteOnly));
    else if (fault == "backup")
        QDir().mkpath(tree.databaseFile() + ".bak/x");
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
    QStringList wrapper;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("running as root and setpriv is missing: no way to be refused a listing");
        wrapper = QStringList {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(),
        QFile::permissions(dir.path()) | QFileDevice::ReadOther | QFileDevice::ExeOther
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    ReaderTree tree(dir.path(), false);
    makeStorage(tree);
    const QString locked = tree.booksRoot() + "/Shelf";
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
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
    QVERIFY(!r.out.contains("Remove nonexistent books"));
    QCOMPARE(readAll(tree.databaseFile()), before);
    QVERIFY(!QFile::exists(tree.databaseFile() + ".bak"));
}

QTEST_GUILESS_MAIN(TestCliCollections)
#include "tst_cli_collections.moc"
