// Copy, move and delete on a real FAT file system, as the reader has:
// names it refuses, times kept to two seconds, a full card, a read-only one.
// The image is made by mkfs.vfat and mounted through FUSE by fusefat.

#include "core/settings.h"
#include "fileops/deleter.h"
#include "fileops/inplace.h"
#include "fileops/transfer.h"
#include "fixtures.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QDateTime kOld(QDate(2020, 6, 7), QTime(8, 9, 11), Qt::UTC);

bool run(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// A FAT image of `kilobytes`, mounted while the object lives.
class FatMount
{
public:
    FatMount(const QString &image, bool writable)
    {
        const QStringList args = {QStringLiteral("-o"),
            writable ? QStringLiteral("rw+") : QStringLiteral("ro"), image, m_dir.path()};
        m_mounted = run(QStringLiteral("fusefat"), args, &m_error);
    }
    ~FatMount()
    {
        if (m_mounted)
            run(QStringLiteral("fusermount"), {"-u", m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

bool makeImage(const QString &image, int kilobytes)
{
    QFile f(image);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(kilobytes) * 1024))
        return false;
    f.close();
    return run(QStringLiteral("mkfs.vfat"), {image});
}

struct Run
{
    ScriptedPrompt prompt;
    RecordingLogSink log;
    RememberedAnswers answers;
    QStringList done;

    bool transfer(const QString &from, const QStringList &names, const QString &to, bool move = false)
    {
        Transfer::Options o;
        o.move = move;
        return Transfer(prompt, log, answers, o).run(from, names, to, [this](const QString &n) {
            done << n;
        });
    }
    QString text() const { return log.text.join(QString()); }
};

} // namespace

class TestFileOpsFat : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    std::unique_ptr<FatMount> m_fat;
    QString m_card;

private slots:
    void initTestCase()
    {
        for (const char *tool : {"fusefat", "fusermount", "mkfs.vfat"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
                && QStandardPaths::findExecutable(QString::fromLatin1(tool), {"/sbin", "/usr/sbin"})
                       .isEmpty())
                QSKIP(qPrintable(
                    QStringLiteral("%1 is not installed (packages fusefat, dosfstools)").arg(tool)));
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            QSKIP("FUSE is not available here (no /dev/fuse)");
        QVERIFY(makeImage(m_work.filePath("card.img"), 16 * 1024));
        m_fat = std::make_unique<FatMount>(m_work.filePath("card.img"), true);
        if (!m_fat->mounted())
            QSKIP(qPrintable(QStringLiteral("FUSE mounting is not allowed here: %1").arg(m_fat->error())));
        m_card = m_fat->path();
    }
    void init()
    {
        settings() = Settings();
        settings().html_report = false;
        for (const QString &name : QDir(m_card).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QFileInfo(m_card + "/" + name).isDir() ? (void)QDir(m_card + "/" + name).removeRecursively()
                                                   : (void)QFile::remove(m_card + "/" + name);
    }
    void cleanupTestCase() { m_fat.reset(); }

    // Good names arrive with their times; names FAT cannot hold are refused
    // with the reason, and the run goes on.
    void copyTreeWithNamesFatRefuses()
    {
        const QString src = m_work.filePath("tree");
        QVERIFY(writeFile(src + "/books/a.fb2", "a", kOld));
        QVERIFY(writeFile(src + "/books/what?.fb2", "q"));
        QVERIFY(writeFile(src + "/books/end.", "dot"));
        QVERIFY(writeFile(src + "/books/deep/b.fb2", QByteArray(3 * 1024 * 1024, 'b'), kOld));
        QVERIFY(writeFile(src + "/bad:dir/x", "x"));
        Run r;
        QVERIFY(!r.transfer(src, {"books", "bad:dir"}, m_card));
        QCOMPARE(treeOf(m_card), (QStringList {"books/", "books/a.fb2", "books/deep/", "books/deep/b.fb2"}));
        QCOMPARE(readFile(m_card + "/books/deep/b.fb2"), QByteArray(3 * 1024 * 1024, 'b'));
        // FAT keeps times to two seconds.
        QVERIFY(qAbs(mtimeOf(m_card + "/books/a.fb2").secsTo(kOld)) <= 2);
        QVERIFY(qAbs(mtimeOf(m_card + "/books/deep/b.fb2").secsTo(kOld)) <= 2);
        const QString log = r.text();
        QVERIFY2(log.contains(QStringLiteral(
                     "what?.fb2 ...FAIL\n      name not allowed on this storage: \u201c?\u201d\n")),
            qPrintable(log));
        QVERIFY(log.contains(
            QStringLiteral("end. ...     FAIL\n      name not allowed on this storage: a dot at the end\n")));
        QVERIFY(log.contains(
            QStringLiteral("name not allowed on this storage: \u201c:\u201d\n<Dir: %1/bad:dir - FAIL\n")
                .arg(src)));
        QVERIFY(r.done.isEmpty());
    }

    // F7 and F4 give the same reason as a copy for a name FAT cannot hold.
    void makeDirectoryAndRenameSayWhy_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why"); // empty: done
        QTest::newRow("F7, colon") << false << "a:b" << "name not allowed on this storage: \u201c:\u201d";
        QTest::newRow("F7, dot at the end") << false << "dir." << "name not allowed on this storage: a dot at the end";
        QTest::newRow("F7, good name") << false << "shelf" << QString();
        QTest::newRow("F4, question mark") << true << "what?.fb2" << "name not allowed on this storage: \u201c?\u201d";
        QTest::newRow("F4, good name") << true << "b.fb2" << QString();
    }

    void makeDirectoryAndRenameSayWhy()
    {
        QFETCH(bool, rename);
        QFETCH(QString, name);
        QFETCH(QString, why);
        QVERIFY(writeFile(m_card + "/a.fb2", "a"));
        QString reason;
        const bool done = rename ? InPlace::renameEntry(m_card, "a.fb2", name, &reason)
                                 : InPlace::makeDirectory(m_card, name, &reason);
        QCOMPARE(done, why.isEmpty());
        QCOMPARE(reason, why);
        QCOMPARE(treeOf(m_card),
            done ? (rename ? QStringList {name} : QStringList {"a.fb2", name + "/"}) : QStringList {"a.fb2"});
    }

    // FAT ignores case, and its FUSE driver gives each spelling an inode of
    // its own: a change of case alone still renames. (Only files: that
    // driver loses a folder's contents on any rename of the folder.)
    void renameCaseOnly_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("lower to mixed") << "book.fb2" << "Book.FB2";
        QTest::newRow("upper to lower") << "README.TXT" << "readme.txt";
    }
    void renameCaseOnly()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QVERIFY(writeFile(m_card + "/" + from, "book"));
        QVERIFY(writeFile(m_card + "/" + from + "-other", "o"));
        QVERIFY(InPlace::renameEntry(m_card, from, to));
        QCOMPARE(QDir(m_card).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                     QDir::Name | QDir::IgnoreCase),
            (QStringList {to, from + "-other"}));
        QCOMPARE(readFile(m_card + "/" + to), QByteArray("book"));
    }

    // Overwriting on FAT goes through a temporary name; a differently cased
    // name is the same file there, so it is asked about.
    void overwriteOnFat()
    {
        QVERIFY(writeFile(m_card + "/book.fb2", "old"));
        const QString src = m_work.filePath("over");
        QVERIFY(writeFile(src + "/BOOK.FB2", "new"));
        Run r;
        r.prompt.answers.enqueue(int(UserPrompt::Yes));
        QVERIFY(r.transfer(src, {"BOOK.FB2"}, m_card));
        QCOMPARE(r.prompt.boxes.size(), 1);
        QCOMPARE(QDir(m_card).entryList(QDir::Files).size(), 1);
        QCOMPARE(readFile(m_card + "/book.fb2"), QByteArray("new"));
    }

    // From the computer onto the card a move copies, then removes; on the
    // card itself it renames.
    void moveOntoAndWithinFat()
    {
        const QString src = m_work.filePath("moving");
        QVERIFY(writeFile(src + "/m/one.fb2", "1", kOld));
        QVERIFY(writeFile(src + "/two.fb2", "2"));
        Run r;
        QVERIFY(r.transfer(src, {"m", "two.fb2"}, m_card, true));
        QCOMPARE(treeOf(src), QStringList());
        QCOMPARE(treeOf(m_card), (QStringList {"m/", "m/one.fb2", "two.fb2"}));
        QVERIFY(qAbs(mtimeOf(m_card + "/m/one.fb2").secsTo(kOld)) <= 2);

        QVERIFY(QDir(m_card).mkdir("sub"));
        Run within;
        QVERIFY(within.transfer(m_card, {"m", "two.fb2"}, m_card + "/sub", true));
        QCOMPARE(treeOf(m_card), (QStringList {"sub/", "sub/m/", "sub/m/one.fb2", "sub/two.fb2"}));
        QCOMPARE(readFile(m_card + "/sub/m/one.fb2"), QByteArray("1"));
    }

    // A full card fails the copy; the file it was to replace is intact.
    void fullCardKeepsTheOldFile()
    {
        QVERIFY(makeImage(m_work.filePath("small.img"), 1024));
        FatMount small(m_work.filePath("small.img"), true);
        QVERIFY2(small.mounted(), qPrintable(small.error()));
        QVERIFY(writeFile(small.path() + "/big.fb2", "old"));
        const QString src = m_work.filePath("full");
        QVERIFY(writeFile(src + "/big.fb2", QByteArray(2 * 1024 * 1024, 'x')));
        QVERIFY(writeFile(src + "/small.fb2", "s"));
        Run r;
        r.prompt.answers.enqueue(int(UserPrompt::Yes));
        QVERIFY(!r.transfer(src, {"big.fb2", "small.fb2"}, small.path()));
        QCOMPARE(readFile(small.path() + "/big.fb2"), QByteArray("old"));
        QCOMPARE(treeOf(small.path()), (QStringList {"big.fb2", "small.fb2"}));
        // Said before the copy starts, with the room there is.
        const QRegularExpression reason(QStringLiteral(
            "big\\.fb2 \\.\\.\\.  FAIL\n      needs 2\\.00 MiB, only [0-9.,]+ [KM]iB free\n"));
        QVERIFY2(r.text().contains(reason), qPrintable(r.text()));
        QCOMPARE(r.done, QStringList {"small.fb2"});
    }

    // Nothing can be removed from a read-only card: every line says so and
    // nothing is reported gone.
    void deleteOnReadOnlyCard()
    {
        QVERIFY(makeImage(m_work.filePath("ro.img"), 1024));
        {
            FatMount rw(m_work.filePath("ro.img"), true);
            QVERIFY(rw.mounted());
            QVERIFY(writeFile(rw.path() + "/dir/f.fb2", "f"));
            QVERIFY(writeFile(rw.path() + "/g.fb2", "g"));
        }
        FatMount ro(m_work.filePath("ro.img"), false);
        QVERIFY2(ro.mounted(), qPrintable(ro.error()));
        Run r;
        r.prompt.answers.enqueue(int(UserPrompt::Yes));
        QVERIFY(!Deleter(r.prompt, r.log, r.answers).run(ro.path(), {"dir", "g.fb2"}, [&](const QString &n) {
            r.done << n;
        }));
        QVERIFY(r.done.isEmpty());
        QCOMPARE(treeOf(ro.path()), (QStringList {"dir/", "dir/f.fb2", "g.fb2"}));
        QVERIFY2(r.text().contains(QStringLiteral("File: %1/dir/f.fb2 ... FAIL\n").arg(ro.path())),
            qPrintable(r.text()));
        QVERIFY(r.text().contains(QStringLiteral("<Dir: %1/dir - FAIL\n").arg(ro.path())));
    }
};

QTEST_GUILESS_MAIN(TestFileOpsFat)
#include "tst_fileops_fat.moc"
