/*
 * Tests for the code that reads, writes and applies the index.order and index.name files of a
 * directory. Functions ending in _data fill a table, and Qt Test runs the function of the same
 * name once per row, fetching the columns by name. Tests that touch the disk build their files in
 * a temporary directory of their own, so no state passes between them and their order does not
 * matter. The arrange test works on lists in memory and turns short strings into directory
 * entries. Most file tests write raw bytes and read them back through OrderFile, or the other way
 * round, so line ends and encoding are checked exactly.
 */
#include "core/orderfile.h"

#include "fifotrap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A failed open marks the running test as failed but returns only from this helper, not from the
// test that called it. The data is flushed when f goes out of scope, so the file is complete once
// the call returns.
void writeRaw(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
// "name/" is a directory, "!name" a name that is not valid UTF-8.
QList<DirEntry> entries(const QStringList &names)
{
    // Both marks are stripped before the name is stored: "a/" gives a directory named "a", "!bad"
    // an entry named "bad" with validName false.
    QList<DirEntry> out;
    for (QString s : names) {
        DirEntry e;
        e.validName = !s.startsWith(QLatin1Char('!'));
        if (!e.validName)
            s.remove(0, 1);
        e.isDir = s.endsWith(QLatin1Char('/'));
        if (e.isDir)
            s.chop(1);
        e.name = s;
        out.append(e);
    }
    return out;
}
} // namespace

class TestOrderFile : public QObject
{
    Q_OBJECT

private slots:
    void readOrder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << QByteArray("c\na\nb\n") << QStringList{"c", "a", "b"};
        QTest::newRow("no final line end") << QByteArray("c\na") << QStringList{"c", "a"};
        // The byte order mark goes, "  c " and "\ta" are trimmed to "c" and "a", and the blank
        // last line yields no name.
        QTest::newRow("windows ends, blanks, bom")
            << QByteArray("\xEF\xBB\xBF  c \r\n\ta\r\n\r\n") << QStringList{"c", "a"};
        QTest::newRow("index files ignored")
            << QByteArray("index.order\nx\nindex.name\n") << QStringList{"x"};
        QTest::newRow("non-ascii") << QByteArray("Книга.fb2\n") << QStringList{QStringLiteral("Книга.fb2")};
        // The bytes FF and FE each turn into one replacement character, so the first name is two
        // of them followed by "z", and "y" is still read.
        QTest::newRow("invalid utf-8 does not stop the rest")
            << QByteArray("\xFF\xFEz\ny\n") << QStringList{QStringLiteral("\uFFFD\uFFFDz"), "y"};
        // The 10 MiB line is dropped whole, not cut into pieces that would show up as names, and
        // reading goes on with the line after it.
        QTest::newRow("huge line skipped") << "a\n" + QByteArray(10 * 1024 * 1024, 'x') + "\nok\n" << QStringList{"a", "ok"};
    }

    void readOrder()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        writeRaw(dir.filePath(QStringLiteral("index.order")), content);
        QTEST(OrderFile::readOrder(dir.path()), "names");
    }

    // Millions of short lines, or of blank ones, would otherwise be kept
    // whole at every listing of the directory.
    void manyLinesAreBounded()
    {
        QTemporaryDir dir;
        // The file has 300001 lines, and the result stops at 100000 names. Repeated names count
        // towards that limit, since readOrder does not merge duplicates; "last" lies beyond it.
        writeRaw(dir.filePath(QStringLiteral("index.order")), QByteArray("a\n").repeated(300000) + "last\n");
        const QStringList names = OrderFile::readOrder(dir.path());
        QCOMPARE(names.size(), 100000);
        QCOMPARE(names.first(), QStringLiteral("a"));
        QVERIFY(!names.contains(QStringLiteral("last")));

        // Blank lines do not count towards the limit: over 20 million of them come before "x", and
        // it is still found.
        writeRaw(dir.filePath(QStringLiteral("index.order")), QByteArray(20 * 1024 * 1024, '\n') + "x\n");
        QCOMPARE(OrderFile::readOrder(dir.path()), QStringList {QStringLiteral("x")});
    }

    void missingOrderFileIsEmpty()
    {
        QTemporaryDir dir;
        QVERIFY(OrderFile::readOrder(dir.path()).isEmpty());
        // A directory that does not exist gives the same empty list as one without an order file.
        QVERIFY(OrderFile::readOrder(dir.filePath(QStringLiteral("gone"))).isEmpty());
    }

    // One placement for the panel and the scan; the filter here is the
    // panel's: no ".", no "*.tmp" file unless the order file names it.
    void arrange_data()
    {
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("arranged");
        const QStringList dots {"./", "../"};
        // Upper case sorts before lower case, because "B" is 0x42 and "a" is 0x61. The parent
        // entry ".." leads the list.
        QTest::newRow("directories first, by character codes")
            << dots + QStringList {"b.fb2", "a/", "C.fb2", "B/"} << QStringList()
            << QStringList {"..", "B", "a", "C.fb2", "b.fb2"};
        // The unlisted directory "z" comes first, then the listed "b.fb2" and "a" in the order of
        // the file, whether file or directory, then the unlisted "c.txt". "missing.epub" matches
        // no entry, and the second "b.fb2" does not place the entry twice.
        QTest::newRow("ordered between directories and files")
            << dots + QStringList {"a/", "b.fb2", "c.txt", "z/"}
            << QStringList {"b.fb2", "a", "missing.epub", "b.fb2"}
            << QStringList {"..", "z", "b.fb2", "a", "c.txt"};
        QTest::newRow("dot entries never placed") << dots + QStringList {"x.fb2"}
                                                  << QStringList {"..", ".", "x.fb2"}
                                                  << QStringList {"..", "x.fb2"};
        // "A.fb2" must not match "a.fb2". If case were ignored, "a.fb2" would be placed first and
        // the result would be reversed.
        QTest::newRow("names match case-sensitively") << QStringList {"a.fb2", "B.fb2"}
                                                      << QStringList {"A.fb2", "B.fb2"}
                                                      << QStringList {"B.fb2", "a.fb2"};
        // "x.tmp" is kept because the order names it, while "y.tmp" falls to the filter.
        QTest::newRow("placed entries are not filtered") << QStringList {"x.tmp", "y.tmp", "z.fb2"}
                                                         << QStringList {"x.tmp"}
                                                         << QStringList {"x.tmp", "z.fb2"};
        // The order contains the same text as the entry, yet validName is false, so it stays among
        // the unlisted files. Had it been placed, it would come before "ok".
        QTest::newRow("an undecodable name is never placed")
            << QStringList {"!bad\\xFF", "ok"} << QStringList {"bad\\xFF", "ok"}
            << QStringList {"ok", "bad\\xFF"};
    }

    void arrange()
    {
        QFETCH(QStringList, listing);
        QFETCH(QStringList, order);
        // The predicate returns true for entries to keep.
        const QList<DirEntry> out = OrderFile::arrange(entries(listing), order, [](const DirEntry &e) {
            return e.name != QLatin1String(".") && !e.name.endsWith(QLatin1String(".tmp"));
        });
        QStringList names;
        for (const DirEntry &e : out)
            names.append(e.name);
        QTEST(names, "arranged");
    }

    // A FIFO would block open() until a writer came; a directory of that
    // name is no order file either. A link is not read through, whatever it
    // points to: the first line of /etc/passwd must not become a
    // collection title.
    void nonRegularFilesAreIgnored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        const QString notRegular = QStringLiteral("is not a regular file; ignored");
        const QString link = QStringLiteral("is a symbolic link; ignored");
        QTest::newRow("fifo") << "fifo" << notRegular;
        QTest::newRow("directory") << "dir" << notRegular;
        QTest::newRow("link to a device") << "device" << link;
        QTest::newRow("link to a regular file") << "file" << link;
        // A link without a target is still reported as a link, so it must not be mistaken for an
        // absent file, which gives no names either.
        QTest::newRow("dangling link") << "dangling" << link;
    }

    void nonRegularFilesAreIgnored()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir d;
        const QString shelf = d.filePath(QStringLiteral("Shelf"));
        const QString order = shelf + QStringLiteral("/index.order");
        const QString name = shelf + QStringLiteral("/index.name");
        QVERIFY(QDir().mkpath(shelf));
        // Set only for the "fifo" rows and null otherwise, which the check at the end relies on.
        // Being declared after d, the traps are destroyed before the temporary directory is.
        std::unique_ptr<FifoTrap> orderTrap, nameTrap;
        if (kind == QLatin1String("fifo")) {
            orderTrap = std::make_unique<FifoTrap>(order);
            nameTrap = std::make_unique<FifoTrap>(name);
            QVERIFY(orderTrap->created() && nameTrap->created());
        } else if (kind == QLatin1String("dir")) {
            QVERIFY(QDir().mkpath(order));
            QVERIFY(QDir().mkpath(name));
        } else {
            // For "dangling" this path is never created. For "file" it holds text that would be
            // valid as an order and as a title, so following the link would show in the results.
            QString target = d.filePath(QStringLiteral("elsewhere"));
            if (kind == QLatin1String("device"))
                target = QStringLiteral("/dev/zero");
            else if (kind == QLatin1String("file"))
                writeRaw(target, "Secret title\nx\n");
            QVERIFY(QFile::link(target, order));
            QVERIFY(QFile::link(target, name));
        }
        QString ignored;
        QVERIFY(OrderFile::readOrder(shelf, &ignored).isEmpty());
        // The message is the full path, a space and the reason, so it tells which of the two files
        // was ignored.
        QCOMPARE(ignored, order + QLatin1Char(' ') + why);
        ignored.clear();
        // An ignored index.name counts as none, and the title falls back to the name of the
        // directory.
        QCOMPARE(OrderFile::collectionName(shelf, &ignored), QStringLiteral("Shelf"));
        QCOMPARE(ignored, name + QLatin1Char(' ') + why);
        // Checked only after both reads, since either of them could have opened its FIFO.
        if (orderTrap) {
            QVERIFY(!orderTrap->sprung());
            QVERIFY(!nameTrap->sprung());
        }
    }

    void collectionName()
    {
        QTemporaryDir dir;
        const QString sub = dir.filePath(QStringLiteral("My_Books"));
        QVERIFY(QDir().mkpath(sub));
        QCOMPARE(OrderFile::collectionName(sub), QStringLiteral("My_Books"));
        // An empty index.name acts like an absent one: the directory name is used, with its
        // underscore left as it is.
        writeRaw(sub + QStringLiteral("/index.name"), QByteArray());
        QCOMPARE(OrderFile::collectionName(sub), QStringLiteral("My_Books"));
        writeRaw(sub + QStringLiteral("/index.name"), QByteArray("  Фантастика \nsecond"));
        QCOMPARE(OrderFile::collectionName(sub), QStringLiteral("Фантастика"));
        // A file with content whose first line is blank gives an empty title. There is no fallback
        // to the directory name, and the second line is not tried.
        writeRaw(sub + QStringLiteral("/index.name"), QByteArray("   \nsecond"));
        QCOMPARE(OrderFile::collectionName(sub), QString());
    }

    void writeIsExactAndAtomic()
    {
        QTemporaryDir dir;
        // Each name is written as UTF-8 and ended by a single line feed, the last one included;
        // "ä" becomes the bytes C3 A4.
        QVERIFY(OrderFile::writeOrder(dir.path(), {QStringLiteral("c"), QStringLiteral("ä")}));
        QFile f(dir.filePath(QStringLiteral("index.order")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("c\n\xC3\xA4\n"));
        f.close();

        // The name is stored as given, with its spaces and without a line end. Trimming happens on
        // reading, in collectionName.
        QVERIFY(OrderFile::writeName(dir.path(), QStringLiteral(" Name ")));
        QFile n(dir.filePath(QStringLiteral("index.name")));
        QVERIFY(n.open(QIODevice::ReadOnly));
        QCOMPARE(n.readAll(), QByteArray(" Name "));

        QString error;
        QVERIFY(!OrderFile::writeOrder(dir.filePath(QStringLiteral("missing")), {QStringLiteral("x")}, &error));
        QVERIFY(!error.isEmpty());
        // Nothing but the two files is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A renamed entry keeps its place; a file without the old name is not
    // touched (nor made when missing).
    void renameEntry_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no order file
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("keeps its place") << QByteArray("c\nb\na\n") << "b" << "z" << QByteArray("c\nz\na\n");
        // The two names differ only in case, so the line must be replaced in place and compared
        // case-sensitively.
        QTest::newRow("case only") << QByteArray("x.fb2\nbook.fb2\n") << "book.fb2" << "Book.FB2"
                                   << QByteArray("x.fb2\nBook.FB2\n");
        // The renamed entry takes the place of "old", the third line, and the earlier "new" is
        // removed so that the name is listed once.
        QTest::newRow("older line of the new name gives way")
            << QByteArray("new\na\nold\n") << "old" << "new" << QByteArray("a\nnew\n");
        // The Windows line ends and the blank line survive, which shows that the file was not
        // parsed and written again.
        QTest::newRow("not listed: file untouched")
            << QByteArray("a\r\n\r\nb\r\n") << "c" << "d" << QByteArray("a\r\n\r\nb\r\n");
        QTest::newRow("no order file") << QByteArray() << "a" << "b" << QByteArray();
    }
    void renameEntry()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("index.order"));
        if (!content.isEmpty())
            writeRaw(path, content);
        // Success is expected in every row, also where there is nothing to rename or no order file
        // at all.
        QVERIFY(OrderFile::renameEntry(dir.path(), from, to));
        QFile f(path);
        QCOMPARE(f.exists(), !after.isEmpty());
        if (f.exists()) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), after);
        }
    }

    void fullCardKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString mnt = dir.filePath(QStringLiteral("card"));
        QVERIFY(QDir().mkpath(mnt));
        // Mounting usually needs privileges, so a refusal skips the test instead of failing it.
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mnt})
            != 0)
            QSKIP("mounting a small tmpfs is not allowed here");
        // Set up only once the mount has succeeded. It also runs when a failed check returns
        // early, and before dir is destroyed, so the directory is no longer a mount point when it
        // is removed.
        auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mnt}); });

        QVERIFY(OrderFile::writeOrder(mnt, {QStringLiteral("old")}));
        // Fill the card to the last byte.
        {
            QFile filler(mnt + QStringLiteral("/filler"));
            // Unbuffered, so that a full disk shows at once in the result of write() instead of
            // being hidden by a buffer.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
            // The block loop ends at the first short or failed write; single bytes then use up
            // whatever space is left.
            while (filler.write("x", 1) == 1) {
            }
        }
        QString error;
        QVERIFY(!OrderFile::writeOrder(mnt, {QStringLiteral("new"), QStringLiteral("names")}, &error));
        QVERIFY(!error.isEmpty());
        // The failed write must leave the earlier content readable, neither emptied nor half
        // replaced.
        QCOMPARE(OrderFile::readOrder(mnt), QStringList{QStringLiteral("old")});
    }
};

// Runs the tests with a core application only, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOrderFile)
#include "tst_orderfile.moc"
