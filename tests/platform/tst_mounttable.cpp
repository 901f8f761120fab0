// Reading the kernel's mount table: mount ids and mount points, with the
// escapes the kernel writes into paths.

#include "platform/mounttable.h"

#include <QTest>

// Feeds mount table text to Platform::parseMountInfo and compares the mount id and the decoded
// mount point of each entry with the expected ones. The rows of parse_data go through parse one
// line at a time, and an empty id there marks a line that must give no entry. A last test passes
// several lines at once, good and bad.
class TestMountTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("mountPoint");
        QTest::newRow("root") << QByteArray("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw") << "22" << "/";
        // In the bytes parsed, \040 is octal for 32, a space, and \011 is octal for 9, a tab. The
        // kernel escapes them because a space separates the fields.
        QTest::newRow("space and tab")
            << QByteArray("45 27 0:40 / /media/Sony\\040Reader\\011x rw - vfat /dev/sdb1 rw") << "45"
            << "/media/Sony Reader\tx";
        QTest::newRow("backslash") << QByteArray("46 27 0:41 / /mnt/a\\134b rw - tmpfs tmpfs rw") << "46"
                                   << "/mnt/a\\b";
        QTest::newRow("UTF-8 name") << QByteArray("47 27 0:42 / /media/\xd0\x9a\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0 rw - vfat x rw")
                                    << "47" << QString::fromUtf8("/media/Книга");
        QTest::newRow("no id") << QByteArray("x 27 0:42 / /mnt rw - vfat x rw") << "" << "";
        QTest::newRow("too short") << QByteArray("48 27 0:42 /") << "" << "";
        QTest::newRow("relative point") << QByteArray("49 27 0:42 / mnt rw - vfat x rw") << "" << "";
        // Two digits do not make an escape, so the text stays as it is and the line still gives an
        // entry.
        QTest::newRow("unfinished escape") << QByteArray("50 27 0:42 / /mnt/a\\04 rw - vfat x rw") << "50"
                                           << "/mnt/a\\04";
    }

    void parse()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, id);
        QFETCH(QString, mountPoint);
        const QList<MountEntry> entries = Platform::parseMountInfo(line + "\n");
        if (id.isEmpty()) {
            QVERIFY(entries.isEmpty());
            return;
        }
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().id, id);
        QCOMPARE(entries.first().mountPoint, mountPoint);
    }

    void severalLinesInOrder()
    {
        // The blank line and the garbage are skipped without ending the parse, so /mnt/r lands at
        // index 1.
        const QList<MountEntry> entries = Platform::parseMountInfo(
            "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n\ngarbage\n45 22 0:40 / /mnt/r rw - tmpfs tmpfs rw\n");
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).mountPoint, QStringLiteral("/mnt/r"));
    }
};

QTEST_MAIN(TestMountTable)
#include "tst_mounttable.moc"
