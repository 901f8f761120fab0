// The platform's directory listing: kinds of entries, names that are not
// UTF-8, and failures told apart from empty directories.

#include "platform/dirlist.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class TestDirList : public QObject
{
    Q_OBJECT

private slots:
    void entriesAndKinds()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("sub")), dir.filePath(QStringLiteral("dirlink"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("filelink"))));
        // The target "nowhere" is never created, so this link has nothing to resolve to.
        QVERIFY(
            QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("dangling"))));
        // Qt cannot name it, so neither make nor remove it.
        const QByteArray bad = QFile::encodeName(dir.path()) + "/caf\xE9";
        // The raw system call takes the bytes as they are, so the name reaches the disk with its
        // lone E9 byte.
        const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Declared after dir, so it runs before dir's destructor: the file is gone when the
        // temporary directory is removed. It also runs when a failed check leaves the function
        // early.
        const auto cleanup = qScopeGuard([&] { ::unlink(bad.constData()); });

        const DirListing listing = Platform::readDirectory(dir.path());
        QVERIFY(listing.ok());
        // Collecting into a map sorted by name makes the comparison independent of the order in
        // which the directory is read.
        QMap<QString, QString> kinds; // name -> d(ir) / l(ink) / v(alid name)
        for (const DirEntry &e : listing.entries)
            kinds.insert(
                e.name, QString(e.isDir ? "d" : "-") + (e.isLink ? "l" : "-") + (e.validName ? "v" : "-"));
        // isDir follows links: dirlink is both directory and link ("dlv"), while dangling, with no
        // target, is a link only ("-lv"). The undecodable name appears escaped and loses its "v".
        QMap<QString, QString> expected {{".", "d-v"}, {"..", "d-v"}, {"sub", "d-v"}, {"dirlink", "dlv"},
            {"filelink", "-lv"}, {"dangling", "-lv"}, {"caf\\xE9", "---"}, {"file", "--v"}};
        QCOMPARE(kinds, expected);
    }

    void displayNames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("a.fb2") << "a.fb2" << true;
        QTest::newRow("cyrillic") << QByteArray("Книга") << QStringLiteral("Книга") << true;
        // E9 would open a three-byte sequence, but "." cannot continue it, so only that byte is
        // escaped and ".fb2" stays readable.
        QTest::newRow("latin-1 byte") << QByteArray("caf\xE9.fb2") << "caf\\xE9.fb2" << false;
        QTest::newRow("cut sequence at the end") << QByteArray("\xD0") << "\\xD0" << false;
        // Loosely decoded, C0 AF would give "/", which a file name cannot contain. Each byte is
        // escaped separately instead.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << "\\xC0\\xAF" << false;
        // ED A0 80 has the shape of a three-byte sequence but encodes U+D800, half of a surrogate
        // pair, which UTF-8 does not allow.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << "\\xED\\xA0\\x80" << false;
        QTest::newRow("valid around bad") << QByteArray("Я\xFFЯ") << QStringLiteral("Я\\xFFЯ") << false;
    }

    void displayNames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        // Starting from the opposite of the expected value makes the test fail if displayFileName
        // leaves the flag unwritten.
        bool got = !valid;
        QTEST(Platform::displayFileName(bytes, &got), "shown");
        QCOMPARE(got, valid);
    }

    void failuresAreReported()
    {
        QTemporaryDir dir;
        DirListing missing = Platform::readDirectory(dir.filePath(QStringLiteral("gone")));
        QCOMPARE(missing.status, DirListing::Missing);
        // This is the system's own message for the error, so a caller can show the reason as well
        // as test the status.
        QCOMPARE(missing.error, QStringLiteral("No such file or directory"));
        QVERIFY(missing.entries.isEmpty());

        QFile(dir.filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
        // The path exists but is no directory, so it must come back as Failed and not as Missing.
        const DirListing file = Platform::readDirectory(dir.filePath(QStringLiteral("plain")));
        QCOMPARE(file.status, DirListing::Failed);
        QCOMPARE(file.error, QStringLiteral("Not a directory"));
    }
};

QTEST_GUILESS_MAIN(TestDirList)
#include "tst_dirlist.moc"
