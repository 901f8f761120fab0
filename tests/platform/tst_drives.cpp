/*
 * Checks which drives are offered for browsing, which of them are searched for a reader, and how
 * the space of a volume is reported. Folders added with addExtraDrive stay in state shared by the
 * whole process and affect both drives() and searchDrives(), so they are cleared after each test.
 * The program expects to start with SHELFWISE_TEST_OWN_DRIVES switched on; one test changes the
 * variable and puts it back when it ends.
 */
#include "platform/drives.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TestDrives : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this by name after each test function, also after a failed one, so an added
    // folder cannot change the counts in the next test.
    void cleanup() { Platform::clearExtraDrives(); }

    void listsRootAndNoKernelInternals()
    {
        const QList<DriveInfo> drives = Platform::drives();
        QVERIFY(!drives.isEmpty());
        QCOMPARE(drives.first().root, QStringLiteral("/"));
        for (const DriveInfo &d : drives) {
            // Each root ends in a slash, so that comparing it as a prefix cannot take "/media/ab"
            // for part of "/media/a".
            QVERIFY2(d.root.endsWith(QLatin1Char('/')), qPrintable(d.root));
            for (const char *hidden : {"/proc", "/sys", "/dev", "/snap"})
                QVERIFY2(!d.root.startsWith(QLatin1String(hidden)), qPrintable(d.root));
        }
    }

    void extraDrivesComeLastAndNameThemselves()
    {
        QTemporaryDir dir;
        const QString reader = dir.filePath(QStringLiteral("my reader"));
        // The nested folders give driveText a path well below the drive's root to resolve.
        QVERIFY(QDir().mkpath(reader + QStringLiteral("/database/cache")));
        Platform::addExtraDrive(reader);
        const QList<DriveInfo> drives = Platform::drives();
        // The root gains a slash while the text stays as the user gave it.
        QCOMPARE(drives.last().root, reader + QLatin1Char('/'));
        QCOMPARE(drives.last().text, reader);
        QCOMPARE(Platform::driveText(reader + QStringLiteral("/database/cache")), reader);
    }

    // A directory given by the user is where the reader is searched: the
    // mounted drives (another reader among them) are left out of the search,
    // though still offered for browsing.
    void searchLooksOnlyWhereTheUserSaid()
    {
        QTemporaryDir a, b;
        Platform::addExtraDrive(a.path());
        // The trailing slash is deliberate: the text expected below is b.path() without it, so
        // both spellings name a drive in the same way.
        Platform::addExtraDrive(b.path() + "/");
        QStringList searched;
        for (const DriveInfo &d : Platform::searchDrives())
            searched << d.text;
        QCOMPARE(searched, (QStringList {a.path(), b.path()}));
        // The root directory is listed besides the two added folders, which makes at least three.
        QVERIFY(Platform::drives().size() > 2);
    }

    // The test environment's switch: the search sees the folders a test
    // names and nothing else. Unset, as for every user, the search is the
    // mounted volumes again.
    void testSwitchLimitsTheSearchToAddedFolders()
    {
        QVERIFY(Platform::searchOnlyAddedDrives());
        // With the switch on and nothing added, the search has to stay empty and not fall back to
        // the mounted drives.
        QVERIFY(Platform::searchDrives().isEmpty());
        QTemporaryDir a;
        Platform::addExtraDrive(a.path());
        QCOMPARE(Platform::searchDrives().size(), 1);
        // An added folder would by itself narrow the search to that folder, so it has to go before
        // the sizes of the two lists can be equal.
        Platform::clearExtraDrives();

        const QByteArray saved = qgetenv("SHELFWISE_TEST_OWN_DRIVES");
        // Restores the variable even when a check in the loop fails and returns, since later tests
        // run in the same process.
        const auto restore = qScopeGuard([&] { qputenv("SHELFWISE_TEST_OWN_DRIVES", saved); });
        // The empty entry stands for an unset variable and "0" for one that is set but off; both
        // must give the same result.
        for (const char *off : {"", "0"}) {
            if (*off)
                qputenv("SHELFWISE_TEST_OWN_DRIVES", off);
            else
                qunsetenv("SHELFWISE_TEST_OWN_DRIVES");
            QVERIFY(!Platform::searchOnlyAddedDrives());
            QCOMPARE(Platform::searchDrives().size(), Platform::drives().size());
            QVERIFY(!Platform::searchDrives().isEmpty());
        }
    }

    void volumeSpaceOfExistingAndMissingPaths()
    {
        QTemporaryDir dir;
        const VolumeSpace s = Platform::volumeSpace(dir.path());
        QVERIFY(s.ok);
        QVERIFY(s.totalBytes > 0);
        QVERIFY(s.freeBytes >= 0 && s.freeBytes <= s.totalBytes);
        // A path that does not exist is reported as not ok, even though its nearest existing
        // parent lies on a readable volume.
        QVERIFY(!Platform::volumeSpace(dir.filePath(QStringLiteral("no/such/dir"))).ok);
    }

    void systemDriveIsHome() { QCOMPARE(Platform::systemDrive(), QDir::homePath()); }
};

QTEST_GUILESS_MAIN(TestDrives)
#include "tst_drives.moc"
