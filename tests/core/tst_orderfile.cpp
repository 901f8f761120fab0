#include "core/orderfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void writeRaw(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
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
        QTest::newRow("windows ends, blanks, bom")
            << QByteArray("\xEF\xBB\xBF  c \r\n\ta\r\n\r\n") << QStringList{"c", "a"};
        QTest::newRow("index files ignored")
            << QByteArray("index.order\nx\nindex.name\n") << QStringList{"x"};
        QTest::newRow("non-ascii") << QByteArray("Книга.fb2\n") << QStringList{QStringLiteral("Книга.fb2")};
        QTest::newRow("invalid utf-8 does not stop the rest")
            << QByteArray("\xFF\xFEz\ny\n") << QStringList{QStringLiteral("\uFFFD\uFFFDz"), "y"};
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
        writeRaw(dir.filePath(QStringLiteral("index.order")), QByteArray("a\n").repeated(300000) + "last\n");
        const QStringList names = OrderFile::readOrder(dir.path());
        QCOMPARE(names.size(), 100000);
        QCOMPARE(names.first(), QStringLiteral("a"));
        QVERIFY(!names.contains(QStringLiteral("last")));

        writeRaw(dir.filePath(QStringLiteral("index.order")), QByteArray(20 * 1024 * 1024, '\n') + "x\n");
        QCOMPARE(OrderFile::readOrder(dir.path()), QStringList {QStringLiteral("x")});
    }

    void missingOrderFileIsEmpty()
    {
        QTemporaryDir dir;
        QVERIFY(OrderFile::readOrder(dir.path()).isEmpty());
        QVERIFY(OrderFile::readOrder(dir.filePath(QStringLiteral("gone"))).isEmpty());
    }

    void collectionName()
    {
        QTemporaryDir dir;
        const QString sub = dir.filePath(QStringLiteral("My_Books"));
        QVERIFY(QDir().mkpath(sub));
        QCOMPARE(OrderFile::collectionName(sub), QStringLiteral("My_Books"));
        writeRaw(sub + QStringLiteral("/index.name"), QByteArray());
        QCOMPARE(OrderFile::collectionName(sub), QStringLiteral("My_Books"));
        writeRaw(sub + QStringLiteral("/index.name"), QByteArray("  Фантастика \nsecond"));
        QCOMPARE(OrderFile::collectionName(sub), QStringLiteral("Фантастика"));
        writeRaw(sub + QStringLiteral("/index.name"), QByteArray("   \nsecond"));
        QCOMPARE(OrderFile::collectionName(sub), QString());
    }

    void writeIsExactAndAtomic()
    {
        QTemporaryDir dir;
        QVERIFY(OrderFile::writeOrder(dir.path(), {QStringLiteral("c"), QStringLiteral("ä")}));
        QFile f(dir.filePath(QStringLiteral("index.order")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("c\n\xC3\xA4\n"));
        f.close();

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

    void fullCardKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString mnt = dir.filePath(QStringLiteral("card"));
        QVERIFY(QDir().mkpath(mnt));
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mnt})
            != 0)
            QSKIP("mounting a small tmpfs is not allowed here");
        auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mnt}); });

        QVERIFY(OrderFile::writeOrder(mnt, {QStringLiteral("old")}));
        // Fill the card to the last byte.
        {
            QFile filler(mnt + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
            while (filler.write("x", 1) == 1) {
            }
        }
        QString error;
        QVERIFY(!OrderFile::writeOrder(mnt, {QStringLiteral("new"), QStringLiteral("names")}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(OrderFile::readOrder(mnt), QStringList{QStringLiteral("old")});
    }
};

QTEST_GUILESS_MAIN(TestOrderFile)
#include "tst_orderfile.moc"
