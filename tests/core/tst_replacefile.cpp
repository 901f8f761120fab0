// Writing a file in place of whatever has its name: the new file replaces a
// link there, and what the link points to is never written.

#include "core/replacefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// An unreadable or absent file comes back as the text "<missing>", so a comparison can tell it
// from an empty file. In the dangling row this is the value expected of the outside file both
// before and after the write.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// The local QFile closes, and so flushes, when the helper returns, so the data is in place before
// the code under test looks at it.
void writeRaw(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

class TestReplaceFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesWhateverStandsThere_data()
    {
        // What stands at the target's name: "" nothing, "file", "link" to
        // the outside file, "dangling" link to a missing outside file.
        QTest::addColumn<QString>("standing");
        // A null string equals none of the names compared in the test, so nothing is created at
        // the target.
        QTest::newRow("nothing") << QString();
        QTest::newRow("regular file") << QStringLiteral("file");
        QTest::newRow("link to a file elsewhere") << QStringLiteral("link");
        QTest::newRow("dangling link") << QStringLiteral("dangling");
    }

    void replacesWhateverStandsThere()
    {
        QFETCH(QString, standing);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("book"));
        QDir(dir.path()).mkdir(QStringLiteral("elsewhere"));
        // The target gets a directory of its own, apart from the outside file, so that the listing
        // at the end can be compared with one exact name.
        const QString target = dir.filePath(QStringLiteral("book/index.order"));
        const QString outside = dir.filePath(QStringLiteral("elsewhere/passwd"));
        if (standing == QLatin1String("file"))
            writeRaw(target, "old\n");
        if (standing == QLatin1String("link") || standing == QLatin1String("dangling")) {
            if (standing == QLatin1String("link"))
                writeRaw(outside, "root:x:0:0\n");
            // The link is made at the target and points to the outside file. In the dangling row
            // that file was never written, so a write that followed the link would create it.
            QVERIFY(QFile::link(outside, target));
        }
        const QByteArray outsideBefore = readAll(outside);

        QString error;
        QVERIFY2(ReplacingFile::write(target, "new\n", &error), qPrintable(error));

        QCOMPARE(readAll(target), QByteArray("new\n"));
        // Reading the target follows links, so the right contents alone would not show that the
        // link itself was replaced.
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(readAll(outside), outsideBefore);
        // No work file is left beside it.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("book"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {QStringLiteral("index.order")});
    }

    void keepsPermissionsOfTheFileReplaced()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("media.xml"));
        writeRaw(target, "old");
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(ReplacingFile::write(target, "new"));
        // The mask takes in the read bits of group and others, so a replacement opened up to them
        // fails. Other flags, such as those Qt reports for the current user, are dropped before
        // comparing.
        const QFile::Permissions looked = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QCOMPARE(QFileInfo(target).permissions() & looked, QFile::ReadOwner | QFile::WriteOwner);
    }

    void failureKeepsTheOldFileAndLeavesNothing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("sub"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub"))); // a directory cannot be replaced by a file
        // With an entry inside, the directory cannot be removed as an empty one to make way for
        // the file.
        QVERIFY(QDir(dir.filePath(QStringLiteral("sub"))).mkdir(QStringLiteral("inside")));
        QString error;
        QVERIFY(!ReplacingFile::write(target, "new", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {QStringLiteral("sub")});
    }
};

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "tst_replacefile.moc"
