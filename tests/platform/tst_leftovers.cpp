// Work files of interrupted runs: named after host and process, and removed
// only when they are this host's and their process is gone.

#include "core/workfiles.h"
#include "platform/leftovers.h"
#include "processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A failed open is recorded as a failure of the running test, but QVERIFY returns only from this
// helper, so the caller carries on.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

class TestLeftovers : public QObject
{
    Q_OBJECT

private slots:
    void namesCarryHostAndProcess()
    {
        const qint64 self = QCoreApplication::applicationPid();
        const QString host = WorkFiles::hostTag();
        // Dashes separate the parts of a work file's name, so the host tag must not contain one or
        // the owner could not be read back.
        QVERIFY(!host.contains(QLatin1Char('-')));
        // Names are built by the same functions the program uses and then parsed again. The two
        // templates still end in XXXXXX, which is replaced by hand with sample characters to look
        // like a finished name.
        for (const QString &path : {WorkFiles::filePath(QStringLiteral("/r"), QStringLiteral(".tmp")),
                 WorkFiles::filePath(QStringLiteral("/r"), QStringLiteral(".epub")),
                 WorkFiles::templatePath(QStringLiteral("/r"), QStringLiteral("convert"), true)
                     .replace(QStringLiteral("XXXXXX"), QStringLiteral("a1B2c3")),
                 WorkFiles::templatePath(QStringLiteral("/t"), QStringLiteral("epub"), false)
                     .replace(QStringLiteral("XXXXXX"), QStringLiteral("zzzzzz"))}) {
            // owner() is given the bare file name, so the directory has to be cut off first.
            const WorkFiles::Owner o = WorkFiles::owner(QFileInfo(path).fileName());
            QVERIFY2(o.valid, qPrintable(path));
            QCOMPARE(o.host, host);
            QCOMPARE(o.pid, self);
        }
        // A host whose name has dashes elsewhere is never read as this one.
        QVERIFY(!WorkFiles::owner(QStringLiteral(".shelfwise-a-1-1234-5.tmp")).valid);
        // None of these carries a complete owner: ".shelfwise-12-3.tmp", for instance, has two
        // parts where host, process and counter are needed.
        for (const char *other : {"book.tmp", ".shelfwise-12-3.tmp", "shelfwise-epub-abcdef", "index.order"})
            QVERIFY2(!WorkFiles::owner(QLatin1String(other)).valid, other);
    }

    void removesOnlyThisHostsDeadWork_data()
    {
        QTest::addColumn<QString>("name"); // "%H" this host, "%D" a dead process, "%S" this process
        QTest::addColumn<QString>("kind"); // file, dir, or link (to a directory outside)
        QTest::addColumn<bool>("removed");
        QTest::newRow("copy of a dead run") << ".shelfwise-%H-%D-0.tmp" << "file" << true;
        QTest::newRow("converted book of a dead run") << ".shelfwise-%H-%D-7.epub" << "file" << true;
        QTest::newRow("staging folder of a dead run") << ".shelfwise-convert-%H-%D-Ab12Cd" << "dir" << true;
        QTest::newRow("epub work folder of a dead run") << "shelfwise-epub-%H-%D-Ab12Cd" << "dir" << true;
        QTest::newRow("link named as work: the link goes, not its target")
            << "shelfwise-lrf-%H-%D-Ab12Cd" << "link" << true;
        QTest::newRow("this process's work") << ".shelfwise-%H-%S-0.tmp" << "file" << false;
        // Process 1 runs as long as the system does, so it serves as a live process other than
        // this one.
        QTest::newRow("a live process's work") << ".shelfwise-%H-1-0.tmp" << "file" << false;
        // The process number is a dead one here too, so the foreign host alone must keep the file:
        // a number says nothing about processes on another machine.
        QTest::newRow("another host's work") << ".shelfwise-otherhost-%D-0.tmp" << "file" << false;
        QTest::newRow("user's file") << "notes.tmp" << "file" << false;
    }

    void removesOnlyThisHostsDeadWork()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        name.replace(QLatin1String("%H"), WorkFiles::hostTag());
        // The dead process's number is known only at run time, which is why the data rows hold
        // placeholders.
        name.replace(QLatin1String("%D"), QString::number(endedProcessId()));
        name.replace(QLatin1String("%S"), QString::number(QCoreApplication::applicationPid()));
        // The second directory is the target of the link row. Its file "precious" would disappear
        // if removal followed the link.
        QTemporaryDir dir, outside;
        const QString path = dir.filePath(name);
        touch(outside.filePath(QStringLiteral("precious")));
        if (kind == QLatin1String("file")) {
            touch(path);
        } else if (kind == QLatin1String("dir")) {
            // A nested, non-empty folder makes sure the whole tree is removed, as a plain rmdir
            // would fail on it.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/sub")));
            touch(path + QStringLiteral("/sub/part.xhtml"));
        } else {
            QVERIFY(QFile::link(outside.path(), path));
        }
        // An ordinary book beside the work file has to survive in every row.
        touch(dir.filePath(QStringLiteral("book.fb2")));

        const QStringList gone = Platform::removeLeftovers(dir.path());
        // The result lists exactly the full paths removed, so a file that is kept must give an
        // empty list.
        QCOMPARE(gone, removed ? QStringList {path} : QStringList());
        // exists() follows links and is false for one whose target is gone; asking isSymLink() too
        // means a link left behind still counts as present.
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("book.fb2"))));
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("precious"))));
    }
};

QTEST_GUILESS_MAIN(TestLeftovers)
#include "tst_leftovers.moc"
