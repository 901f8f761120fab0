/*
 * Drives copying, moving, converting, deleting, renaming and name checks against real temporary
 * directories, then compares the tree, the file bytes, the report text and the questions asked.
 * For transfers and deletions a test builds its tree, queues answers or a cancel point in a Run,
 * calls transfer() or remove(), and reads the outcome from the same Run. Answers and cancel points
 * have to be set before the call, since the operation consumes them while it runs. The settings
 * are global and are put back to their defaults before each test.
 */
#include "core/bookconverter.h"
#include "core/settings.h"
#include "core/workfiles.h"
#include "fifotrap.h"
#include "fileops/deleter.h"
#include "fileops/filecopier.h"
#include "fileops/inplace.h"
#include "fileops/reportlines.h"
#include "fileops/storagenames.h"
#include "fileops/transfer.h"
#include "fixtures.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lies far in the past and has no milliseconds, so a copy that merely got the current time cannot
// match it, and a file system that stores whole seconds still gives it back exactly.
const QDateTime kOld(QDate(2019, 3, 4), QTime(5, 6, 8), Qt::UTC);

// Everything an operation talks to, kept together for one test. Each call builds a new Transfer or
// Deleter but hands it the same prompt, log and answers, so the report text and the names in
// `done` add up when a test makes several calls on one Run.
struct Run
{
    ScriptedPrompt prompt;
    RecordingLogSink log;
    RememberedAnswers answers;
    QStringList done;

    // The callback gathers the names the operation declares finished; a failed entry is missing
    // from `done`. Without options this is a plain copy; the options are taken by value so they
    // can be moved into the Transfer.
    bool transfer(const QString &from, const QStringList &names, const QString &to, Transfer::Options o = {})
    {
        Transfer t(prompt, log, answers, std::move(o));
        return t.run(from, names, to, [this](const QString &n) { done << n; });
    }
    bool remove(const QString &dir, const QStringList &names)
    {
        Deleter d(prompt, log, answers);
        return d.run(dir, names, [this](const QString &n) { done << n; });
    }
    // Pieces are joined with nothing between them, so every line break in an expected text has to
    // come from the report itself.
    QString text() const { return log.text.join(QString()); }
    QStringList questions() const
    {
        QStringList out;
        for (const auto &b : prompt.boxes)
            out << b.text;
        return out;
    }
};

Transfer::Options moving()
{
    Transfer::Options o;
    o.move = true;
    return o;
}

// Uses lstat so that a link yields its own inode and not that of the file it points to. Returns 0
// when the path cannot be examined.
ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot without that ending then runs once per row, fetching its columns by name. A failed
// QVERIFY or QCOMPARE returns from the slot at once, so cleanup that must happen has to come
// before the checks.
class TestFileOps : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test and every data row, so a setting changed in one cannot
    // leak into the next. With the HTML report off the lines arrive in log.text, which text()
    // joins; a test that wants HTML switches it on itself.
    void init()
    {
        settings() = Settings();
        settings().html_report = false;
    }

    // The archive suffix goes first, in any case, then one extension, then the new one is added:
    // "a.b.fb2.tar.gz" becomes "a.b.fb2", then "a.b", then "a.b.epub". Only one extension is
    // dropped, so the earlier dot survives.
    void conversionTargetName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("lrf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fb2") << "book.fb2" << false << "book.epub";
        QTest::newRow("zipped") << "book.fb2.zip" << false << "book.epub";
        QTest::newRow("zip any case") << "book.FB2.ZIP" << true << "book.lrf";
        QTest::newRow("tar.gz then extension") << "a.b.fb2.tar.gz" << false << "a.b.epub";
        QTest::newRow("tar.bz2") << "x.fb2.tar.bz2" << true << "x.lrf";
        QTest::newRow("tgz") << "x.tgz" << false << "x.epub";
        // With no dot there is nothing to cut, and the whole name is kept in front of the new
        // extension.
        QTest::newRow("no dot keeps its text") << "README" << false << "README.epub";
        QTest::newRow("only archive suffix") << "book.zip" << false << "book.epub";
        QTest::newRow("non-ascii") << QStringLiteral("Книга.fb2") << true << QStringLiteral("Книга.lrf");
    }
    void conversionTargetName()
    {
        QFETCH(QString, name);
        QFETCH(bool, lrf);
        // The leading :: is needed because the test slot has the same name and would hide the free
        // function inside the class.
        QTEST(::conversionTargetName(name, lrf), "expected");
    }

    // A tree with awkward names, a link pointing out of it, kept times; the
    // report lists directories before files and lines up the results.
    void copiesTreesAndFilesAsTheyAre()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("src"), dst = tmp.filePath("dst");
        QVERIFY(writeFile(src + "/outside.txt", "outside"));
        QVERIFY(writeFile(src + "/dir/a b.txt", "ab", kOld));
        QVERIFY(writeFile(src + QStringLiteral("/dir/sub/<&> ünï.fb2"), "odd", kOld));
        // The link text is relative: seen from src/dir/sub it leads to src/outside.txt. That file
        // is not among the names copied, so the copied link will dangle.
        QVERIFY(QFile::link("../../outside.txt", src + "/dir/sub/link"));
        QVERIFY(writeFile(src + "/z.txt", "z", kOld));
        QVERIFY(writeFile(src + "/longer-name.txt", "l"));
        QVERIFY(QDir().mkpath(dst));
        // A read-only source checks two things at once: the copy can still be written and given
        // its old time, and the missing write permission carries over.
        QVERIFY(QFile::setPermissions(src + "/z.txt", QFile::ReadOwner | QFile::ReadGroup));

        Run run;
        QVERIFY(run.transfer(src, {"z.txt", "dir", "longer-name.txt"}, dst));
        // Of the chosen names the directory is handled first although "z.txt" was passed before
        // it; the two files keep the order in which they were given.
        QCOMPARE(run.done, (QStringList {"dir", "z.txt", "longer-name.txt"}));
        QCOMPARE(treeOf(dst),
            (QStringList {"dir/", "dir/a b.txt", "dir/sub/", QStringLiteral("dir/sub/<&> ünï.fb2"),
                "dir/sub/link@", "longer-name.txt", "z.txt"}));
        // symLinkTarget() resolves the link from its own folder, so dst/outside.txt shows that the
        // relative text was copied unchanged. A rewritten link would still lead into src.
        QCOMPARE(
            QFile::symLinkTarget(dst + "/dir/sub/link"), QFileInfo(dst + "/outside.txt").absoluteFilePath());
        QCOMPARE(readFile(dst + QStringLiteral("/dir/sub/<&> ünï.fb2")), QByteArray("odd"));
        QCOMPARE(mtimeOf(dst + "/dir/a b.txt"), kOld);
        QCOMPARE(mtimeOf(dst + "/z.txt"), kOld);
        // The masked value is empty only if the owner's write bit is gone from the copy.
        QCOMPARE(QFileInfo(dst + "/z.txt").permissions() & QFile::WriteOwner, QFile::Permissions());
        QCOMPARE(treeOf(src).size(), 8); // the source is untouched

        const QString log = run.text();
        QVERIFY2(log.startsWith(QStringLiteral("Copying files to %1\n\n>Dir: %2/dir\n").arg(dst, src)),
            qPrintable(log));
        // Putting directories first concerns the chosen names; inside this tree the file "a b.txt"
        // is reported before the subdirectory "sub". Each directory gets an opening line and,
        // after its contents, a closing line with its result, so nested ones close from the inside
        // out.
        QVERIFY(log.contains(QStringLiteral("File: %1/dir/a b.txt ...OK\n>Dir: %1/dir/sub\n").arg(src)));
        // In the last check "longer-name.txt" has 15 characters and "z.txt" has 5, so the shorter
        // line gets 15 - 5 = 10 blanks before its result.
        QVERIFY(log.contains(QStringLiteral("<Dir: %1/dir/sub - OK\n<Dir: %1/dir - OK\n").arg(src)));
        // Files of one level padded to the longest name.
        QVERIFY(log.endsWith(QString(QStringLiteral("File: %1/z.txt ...") + QString(10, QLatin1Char(' '))
            + QStringLiteral("OK\nFile: %1/longer-name.txt ...OK\n"))
                                 .arg(src)));
        // Nothing stood at the target names, so there was nothing to ask.
        QVERIFY(run.prompt.boxes.isEmpty());
    }

    void htmlLinesShowNamesAsTyped()
    {
        settings().html_report = true;
        QTemporaryDir tmp;
        // The name holds a blank, angle brackets and an ampersand, each of which HTML would
        // swallow or read as markup unless replaced.
        QVERIFY(writeFile(tmp.filePath("s/a <b>&c.txt"), "x"));
        QVERIFY(QDir().mkpath(tmp.filePath("d")));
        Run run;
        QVERIFY(run.transfer(tmp.filePath("s"), {"a <b>&c.txt"}, tmp.filePath("d")));
        // The file name is spelled out in its escaped form, while the directory goes through
        // ReportLines::html() because the temporary path differs from run to run.
        const QString html = run.log.html.join(QString());
        QVERIFY2(html.contains(QStringLiteral(
                     "File: <b><font color=#00c0c0>%1/a&nbsp;&lt;b&gt;&amp;c.txt</font></b> ... "
                     "<b><font color=#00ff00>OK</font></b><br>")
                                   .arg(ReportLines::html(tmp.filePath("s")))),
            qPrintable(html));
        // Only one form of the report is produced: with HTML on, nothing goes to the plain text.
        QVERIFY(run.log.text.isEmpty());
    }

    // Each row gives the queued answers, whether asking is switched on, how many boxes must
    // appear, and what the two targets hold afterwards. Targets start as "old1" and "old2",
    // sources as "new1" and "new2".
    void overwriteQuestion_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        const int yes = UserPrompt::Yes, no = UserPrompt::No;
        QTest::newRow("yes, no") << QList<int> {yes, no} << true << 2 << QByteArray("new1")
                                 << QByteArray("old2");
        // An answer for all settles the second file without a box, hence one question for two
        // files.
        QTest::newRow("yes to all") << QList<int> {int(UserPrompt::YesToAll)} << true << 1
                                    << QByteArray("new1") << QByteArray("new2");
        QTest::newRow("no to all") << QList<int> {int(UserPrompt::NoToAll)} << true << 1 << QByteArray("old1")
                                   << QByteArray("old2");
        // Closing the box counts as a no for that file alone: the second file is asked about
        // again, and the run is not cancelled.
        QTest::newRow("box closed") << QList<int> {int(UserPrompt::Cancel), no} << true << 2
                                    << QByteArray("old1") << QByteArray("old2");
        QTest::newRow("not asked when off")
            << QList<int>() << false << 0 << QByteArray("new1") << QByteArray("new2");
    }
    void overwriteQuestion()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, confirm);
        settings().conf_overwrite = confirm;
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d");
        for (int i : {1, 2}) {
            QVERIFY(writeFile(QStringLiteral("%1/f%2").arg(src).arg(i), "new" + QByteArray::number(i)));
            QVERIFY(writeFile(QStringLiteral("%1/f%2").arg(dst).arg(i), "old" + QByteArray::number(i)));
        }
        Run run;
        // One answer is taken per box, in this order, so the first belongs to f1 and the second to
        // f2.
        for (int a : answers)
            run.prompt.answers.enqueue(a);
        const bool all = run.transfer(src, {"f1", "f2"}, dst);
        QTEST(int(run.prompt.boxes.size()), "questions");
        if (!run.prompt.boxes.isEmpty()) {
            QCOMPARE(run.prompt.boxes.first().title, QStringLiteral("Confirmation"));
            QCOMPARE(
                run.prompt.boxes.first().text, QStringLiteral("File %1/f1 exists. Overwrite?").arg(dst));
        }
        QTEST(readFile(dst + "/f1"), "first");
        QTEST(readFile(dst + "/f2"), "second");
        // The result is true only when both files were replaced. A file skipped on the user's own
        // answer also makes the run incomplete, as in the "yes, no" row, where f1 is new and f2
        // old.
        QCOMPARE(all, readFile(dst + "/f2") == "new2" && readFile(dst + "/f1") == "new1");
        QCOMPARE(treeOf(dst), (QStringList {"f1", "f2"})); // no temporary left behind
        if (readFile(dst + "/f2") == "old2")
            QVERIFY(run.text().contains(QStringLiteral("File: %1/f2 ... SKIP\n").arg(src)));

        // The next run asks again.
        if (run.answers.overwrite != Ask) {
            RememberedAnswers fresh;
            QCOMPARE(fresh.overwrite, Ask);
        }
    }

    // A copy that fails after the user agreed to overwrite leaves the old
    // file as it was, and the run goes on with the next entry.
    void failedCopyKeepsTheOldTarget()
    {
        QTemporaryDir tmp;
        const QString dst = tmp.filePath("d");
        QVERIFY(writeFile(dst + "/mem", "precious"));
        QVERIFY(writeFile(tmp.filePath("s/next.txt"), "next"));
        Run run;
        // The user agrees to overwrite, so the old file can survive only because the new content
        // is completed before it takes the target's place.
        run.prompt.answers.enqueue(int(UserPrompt::Yes));
        // Reading this file fails at once with an I/O error.
        QVERIFY(!run.transfer(QStringLiteral("/proc/self"), {"mem"}, dst));
        QCOMPARE(readFile(dst + "/mem"), QByteArray("precious"));
        QVERIFY2(run.text().contains(QStringLiteral("File: /proc/self/mem ...FAIL\n      ")),
            qPrintable(run.text()));
        // The first name does not exist and fails, yet the second is still copied; one failure
        // makes the whole result false without ending the run.
        QVERIFY(run.transfer(tmp.filePath("s"), {"vanished.txt", "next.txt"}, dst) == false);
        // The listing includes hidden entries, so it also shows that neither failure left a work
        // file behind.
        QCOMPARE(treeOf(dst), (QStringList {"mem", "next.txt"}));
        QVERIFY(
            run.text().contains(QStringLiteral("vanished.txt ...FAIL\n      No such file or directory\n")));
        // Both calls used the same Run, so this covers "mem" as well: neither failed entry was
        // reported as done.
        QCOMPARE(run.done, QStringList {"next.txt"});
    }

    // A copy killed in the middle left its work file; the next copy into
    // that folder (or a folder merged into) removes it and says so. Another
    // computer's work file stays: the reader travels.
    void leftoversOfKilledRunsRemoved()
    {
        QTemporaryDir tmp;
        // A work file's name carries the id of the process that made it. Running a short program
        // to its end yields an id that was real but no longer belongs to a running process.
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        // The id has to be read before waiting for the end, because QProcess gives 0 once the
        // program has finished.
        const QString dead = QString::number(gone.processId());
        QVERIFY(gone.waitForFinished());
        const QString host = WorkFiles::hostTag();
        const QString dst = tmp.filePath("d");
        // The name is made of a host tag, a process id and a number. This file and the next carry
        // this computer's tag and differ in place: one lies directly in the target, the other in a
        // folder that the copied "shelf" merges into. The third has another host's tag with the
        // same id.
        const QString top = dst + "/.shelfwise-" + host + "-" + dead + "-3.tmp";
        const QString inner = dst + "/shelf/.shelfwise-" + host + "-" + dead + "-4.tmp";
        const QString foreign = dst + "/.shelfwise-otherpc-" + dead + "-0.tmp";
        for (const QString &path : {top, inner, foreign})
            QVERIFY(writeFile(path, "half a book"));
        QVERIFY(writeFile(tmp.filePath("s/shelf/b.fb2"), "book"));
        QVERIFY(writeFile(tmp.filePath("s/a.fb2"), "book"));
        Run run;
        QVERIFY(run.transfer(tmp.filePath("s"), {"shelf", "a.fb2"}, dst));
        // Only the other host's file is left: a process id says nothing about processes on a
        // different computer. It sorts first because '.' comes before letters.
        QCOMPARE(treeOf(dst),
            (QStringList {QFileInfo(foreign).fileName(), "a.fb2", "shelf/", "shelf/b.fb2"}));
        QVERIFY2(run.text().contains(QStringLiteral("Removed %1, left by an interrupted run\n").arg(top)),
            qPrintable(run.text()));
        QVERIFY(run.text().contains(QStringLiteral("Removed %1, left by an interrupted run\n").arg(inner)));
    }

    void refusesCopyOntoItself()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("d");
        QVERIFY(writeFile(dir + "/book.fb2", "book"));
        QVERIFY(writeFile(dir + "/tree/sub/x", "x"));
        // Copy and move must refuse alike; a move that went ahead could end up removing the only
        // copy.
        for (const Transfer::Options &o : {Transfer::Options(), moving()}) {
            Run run;
            // Agreement to everything is queued on purpose, to show that the refusal does not
            // depend on the user's answer.
            run.prompt.answers.enqueue(int(UserPrompt::YesToAll));
            QVERIFY(!run.transfer(dir, {"book.fb2", "tree"}, dir, o));
            QVERIFY(run.done.isEmpty());
            QCOMPARE(treeOf(dir), (QStringList {"book.fb2", "tree/", "tree/sub/", "tree/sub/x"}));
            QCOMPARE(readFile(dir + "/book.fb2"), QByteArray("book"));
            // The refusal is reported for the file and for the directory separately, so the first
            // one does not stop the run before the second is looked at.
            QVERIFY(run.text().contains(
                QStringLiteral("book.fb2 ...FAIL\n      Source and target are the same file\n")));
            QVERIFY(run.text().contains(
                QStringLiteral("Source and target are the same directory\n<Dir: %1/tree - FAIL").arg(dir)));
        }
        // Into its own subtree, also through another spelling of the path.
        Run run;
        // The target "tree/sub/../sub" is "tree/sub" once resolved, which lies inside the source.
        // Copying there would keep feeding the tree with its own copies.
        QVERIFY(!run.transfer(dir, {"tree"}, dir + "/tree/sub/../sub"));
        QCOMPARE(treeOf(dir), (QStringList {"book.fb2", "tree/", "tree/sub/", "tree/sub/x"}));
        QVERIFY(run.text().contains(QStringLiteral("A directory cannot go into itself")));
    }

    // Within one file system a move renames: the same inodes arrive.
    void moveWithinOneFileSystemRenames()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d");
        QVERIFY(writeFile(src + "/tree/a", "a"));
        QVERIFY(writeFile(src + "/tree/deep/b", "b"));
        QVERIFY(writeFile(src + "/f", "f"));
        QVERIFY(writeFile(dst + "/f", "old"));
        // The inodes are noted before the move, while the source paths still exist. A copy
        // followed by a delete would give the same names and bytes, but not the same inodes.
        const ino_t a = inodeOf(src + "/tree/a"), f = inodeOf(src + "/f");
        Run run;
        // One answer is enough: only "f" already exists in the target, "tree" does not.
        run.prompt.answers.enqueue(int(UserPrompt::Yes));
        QVERIFY(run.transfer(src, {"f", "tree"}, dst, moving()));
        // An empty listing means the directories of the moved tree are gone too, not just its
        // files.
        QCOMPARE(treeOf(src), QStringList());
        QCOMPARE(treeOf(dst), (QStringList {"f", "tree/", "tree/a", "tree/deep/", "tree/deep/b"}));
        QCOMPARE(inodeOf(dst + "/tree/a"), a);
        // Replacing the old "f" is also a rename: the target name now has the source's inode, not
        // that of the file that stood there.
        QCOMPARE(inodeOf(dst + "/f"), f);
        QCOMPARE(readFile(dst + "/f"), QByteArray("f"));
        QVERIFY(run.text().startsWith(QStringLiteral("Moving files to %1\n\n").arg(dst)));
        QCOMPARE(run.done, (QStringList {"tree", "f"}));
    }

    void moveThatCannotRemoveKeepsTheSource()
    {
        if (runningAsRoot())
            QSKIP("root ignores directory permissions; the FAT test covers a source that stays");
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d");
        QVERIFY(writeFile(src + "/tree/a", "a"));
        QVERIFY(QDir().mkpath(dst));
        // Without write permission on the directory its files can be read but not unlinked, so the
        // move can copy "a" and then fails to take the original away.
        QVERIFY(QFile::setPermissions(src + "/tree", QFile::ReadOwner | QFile::ExeOwner));
        Run run;
        QVERIFY(!run.transfer(src, {"tree"}, dst, moving()));
        // Write permission is given back before the first check, because a failed check returns at
        // once and QTemporaryDir could not remove the locked directory.
        QFile::setPermissions(src + "/tree", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readFile(src + "/tree/a"), QByteArray("a"));
        QCOMPARE(readFile(dst + "/tree/a"), QByteArray("a"));
        // The copy counts as OK and the part that failed is added to the same line. The directory
        // closes with FAIL and is not reported as done, although all its contents arrived.
        QVERIFY(run.text().contains(QStringLiteral("File: %1/tree/a ...OK,Not removed\n").arg(src)));
        QVERIFY(run.text().contains(QStringLiteral("<Dir: %1/tree - FAIL\n").arg(src)));
        QVERIFY(run.done.isEmpty());
    }

    void fileReplacesDirectoryOnlyWhenAgreed_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(UserPrompt::Yes);
        QTest::newRow("no") << int(UserPrompt::No);
    }
    void fileReplacesDirectoryOnlyWhenAgreed()
    {
        QFETCH(int, answer);
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d");
        // The same name is a file in the source and a directory with contents in the target, so
        // agreeing means that a whole tree is deleted first.
        QVERIFY(writeFile(src + "/x", "file"));
        QVERIFY(writeFile(dst + "/x/inner/y", "y"));
        Run run;
        run.prompt.answers.enqueue(answer);
        const bool ok = run.transfer(src, {"x"}, dst);
        // Exactly one question, with its own wording: neither the usual overwrite question for
        // files nor one about a non-empty directory follows.
        QCOMPARE(run.questions(),
            QStringList {QStringLiteral("Directory %1/x exists. Overwrite it with a file?").arg(dst)});
        QCOMPARE(ok, answer == UserPrompt::Yes);
        if (ok) {
            QCOMPARE(treeOf(dst), QStringList {"x"});
            // The removal of the old directory is reported in full with the target's paths, and
            // only then comes the line for the file itself with the source's path.
            QVERIFY2(
                run.text().contains(
                    QStringLiteral(">Dir: %1/x\n>Dir: %1/x/inner\nFile: %1/x/inner/y ... OK\n").arg(dst)),
                qPrintable(run.text()));
            QVERIFY(run.text().endsWith(QStringLiteral("\nFile: %1/x ...OK\n").arg(src)));
        } else {
            // A no leaves the old directory with everything in it and marks the file as skipped,
            // which again makes the result false.
            QCOMPARE(treeOf(dst), (QStringList {"x/", "x/inner/", "x/inner/y"}));
            QVERIFY(run.text().endsWith(QStringLiteral("File: %1/x ... SKIP\n").arg(src)));
        }
    }

    // Cancel inside a big file: the partial copy goes, the old target stays.
    void cancelInsideAFile()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d");
        // Five full chunks and 7 bytes, so a cancel after two chunks falls well inside the file.
        QVERIFY(writeFile(src + "/big", QByteArray(5 * FileCopier::chunkSize + 7, 'b')));
        QVERIFY(writeFile(src + "/later", "later"));
        QVERIFY(writeFile(dst + "/big", "old"));
        Run run;
        run.prompt.answers.enqueue(int(UserPrompt::Yes));
        run.log.cancelAfterPumps = 4; // header, opening, two chunks
        QVERIFY(!run.transfer(src, {"big", "later"}, dst));
        // The listing shows both effects of the cancel: no partial work file remains, and "later"
        // was never started.
        QCOMPARE(treeOf(dst), QStringList {"big"});
        QCOMPARE(readFile(dst + "/big"), QByteArray("old"));
        QVERIFY(run.text().endsWith(QStringLiteral(
            "FAIL\n      Cancelled\nCancelled: the entries not listed above were left as they were.\n")));
        QVERIFY(run.done.isEmpty());
        // The progress bar saw the totals and the bytes of the file so far.
        QVERIFY(!run.log.progressReports.isEmpty());
        const LogProgress first = run.log.progressReports.first();
        QCOMPARE(first.filesTotal, 2);
        // The totals cover both files before any byte is copied: the big one's five chunks plus 7
        // bytes, and the 5 bytes of "later".
        QCOMPARE(first.bytesTotal, 5 * FileCopier::chunkSize + 7 + 5);
        QCOMPARE(first.bytesDone, 0);
        const bool inside = std::any_of(
            run.log.progressReports.cbegin(), run.log.progressReports.cend(), [](const LogProgress &p) {
                // The cancel came after two chunks, so a report must show exactly those bytes
                // while the file itself is not yet counted as done.
                return p.filesDone == 0 && p.bytesDone == 2 * FileCopier::chunkSize;
            });
        QVERIFY(inside);
    }

    // Cancel in the middle of a directory: the current file is finished, no
    // closing line, nothing further; the report says the run was cancelled.
    void cancelInsideADirectory()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d");
        for (const char *n : {"a", "b", "c"})
            QVERIFY(writeFile(src + "/tree/" + n, n));
        QVERIFY(writeFile(src + "/after", "x"));
        QVERIFY(QDir().mkpath(dst));
        Run run;
        // The fifth pump belongs to the opening line of "b", so the cancel arrives when that file
        // has been announced but not yet copied.
        run.log.cancelAfterPumps = 5; // header, >Dir, "a" opening and result, "b" opening
        QVERIFY(!run.transfer(src, {"tree", "after"}, dst));
        // "b" still arrives, since its line is already in the report; "c" and "after" are not
        // touched.
        QCOMPARE(treeOf(dst), (QStringList {"tree/", "tree/a", "tree/b"}));
        // A closing line would claim a result for a directory that was only partly copied, so
        // there must be none.
        QVERIFY(!run.text().contains(QStringLiteral("<Dir:")));
        QVERIFY2(run.text().endsWith(
                     QStringLiteral("OK\nCancelled: the entries not listed above were left as they were.\n")),
            qPrintable(run.text()));
        QVERIFY(run.done.isEmpty());
    }

    void noProgressForSmallRuns()
    {
        QTemporaryDir tmp;
        // 1000 bytes are too few to be worth a progress bar; the run must succeed without a single
        // progress report.
        QVERIFY(writeFile(tmp.filePath("s/a"), QByteArray(1000, 'a')));
        QVERIFY(QDir().mkpath(tmp.filePath("d")));
        Run run;
        QVERIFY(run.transfer(tmp.filePath("s"), {"a"}, tmp.filePath("d")));
        QVERIFY(run.log.progressReports.isEmpty());
    }

    void invalidUtf8NameFailsAndNothingIsLost()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d");
        QVERIFY(writeFile(src + "/tree/good", "g"));
        // The bytes 0xff and 0xfe never occur in valid UTF-8, so the name cannot pass through a
        // QString and come back the same. It is therefore put together as raw bytes and opened
        // with fopen.
        const QByteArray bad = QFile::encodeName(src) + "/tree/bad\xff\xfe";
        FILE *f = ::fopen(bad.constData(), "w");
        QVERIFY(f);
        ::fputs("bad", f);
        ::fclose(f);
        QVERIFY(QDir().mkpath(dst));
        Run run;
        // A move is the harder case: having handled "good", it must not clear away the directory
        // that still holds the entry it could not read.
        QVERIFY(!run.transfer(src, {"tree"}, dst, moving()));
        QCOMPARE(readFile(dst + "/tree/good"), QByteArray("g"));
        QCOMPARE(::access(bad.constData(), F_OK), 0); // still where it was
        // The name converted to a QString and back matches nothing on disk, which is why the
        // system reports a missing file although the entry is there.
        QVERIFY(run.text().contains(QStringLiteral("FAIL\n      No such file or directory\n")));
        QVERIFY(run.done.isEmpty());
    }

    // A link standing at the target's name is replaced by the new file;
    // what it points to is neither written nor created.
    void linkAtTheTargetIsReplaced_data()
    {
        QTest::addColumn<bool>("convert");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("copy, link to a file") << false << false;
        QTest::newRow("copy, dangling link") << false << true;
        QTest::newRow("convert, link to a file") << true << false;
        QTest::newRow("convert, dangling link") << true << true;
    }

    void linkAtTheTargetIsReplaced()
    {
        QFETCH(bool, convert);
        QFETCH(bool, dangling);
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d"), outside = tmp.filePath("outside");
        QVERIFY(writeFile(src + "/a.fb2", "A"));
        QVERIFY(QDir().mkpath(dst));
        if (!dangling)
            QVERIFY(writeFile(outside, "precious"));
        // Conversion changes the extension, so the link has to stand at the converted name to be
        // in the way.
        const QString target = dst + (convert ? "/a.epub" : "/a.fb2");
        QVERIFY(QFile::link(outside, target));
        Transfer::Options o;
        o.convert = convert;
        // The converter reports its own result and writes to the path it is given. It opens that
        // path plainly and would follow a link found there, so the link must not be what it
        // receives.
        o.converter = [](const QString &s, const QString &t, LogSink &log) {
            log.report("OK<br>", "OK\n");
            return writeFile(t, "converted " + readFile(s));
        };
        Run run;
        run.prompt.answers.enqueue(int(UserPrompt::Yes));
        QVERIFY2(run.transfer(src, {"a.fb2"}, dst, o), qPrintable(run.text()));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(readFile(target), QByteArray(convert ? "converted A" : "A"));
        // Writing through the dangling link would have created this file; in the other case it
        // would have overwritten the old text.
        if (dangling)
            QVERIFY(!QFileInfo::exists(outside));
        else
            QCOMPARE(readFile(outside), QByteArray("precious"));
    }

    void convertsFb2AndCopiesTheRest()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d");
        QVERIFY(writeFile(src + "/a.fb2", "A"));
        QVERIFY(writeFile(src + "/B.FB2", "B"));
        QVERIFY(writeFile(src + "/c.txt", "C"));
        QVERIFY(writeFile(src + "/old.fb2", "new"));
        QVERIFY(writeFile(src + "/bad.fb2", "bad"));
        // Two targets exist beforehand: one conversion succeeds and replaces its file, the other
        // fails and must leave it alone.
        QVERIFY(writeFile(dst + "/old.epub", "previous"));
        QVERIFY(writeFile(dst + "/bad.epub", "kept"));
        QStringList calls;
        Transfer::Options o;
        o.convert = true;
        // For "bad.fb2" the converter writes some output before it reports failure, as a
        // conversion that breaks off halfway would.
        o.converter = [&](const QString &s, const QString &t, LogSink &log) {
            calls << QFileInfo(s).fileName();
            if (s.endsWith("bad.fb2")) {
                writeFile(t, "partial");
                log.report("FAIL<br>", "FAIL\n");
                return false;
            }
            log.report("OK<br>", "OK\n");
            return writeFile(t, "converted " + readFile(s));
        };
        Run run;
        // One answer for all covers both existing targets, "bad.epub" and "old.epub".
        run.prompt.answers.enqueue(int(UserPrompt::YesToAll));
        QVERIFY(!run.transfer(src, {"a.fb2", "B.FB2", "bad.fb2", "c.txt", "old.fb2"}, dst, o));
        // "B.FB2" is recognised in capitals and "c.txt" never reaches the converter. The failure
        // of "bad.fb2" does not keep "old.fb2" from being converted.
        QCOMPARE(calls, (QStringList {"a.fb2", "B.FB2", "bad.fb2", "old.fb2"}));
        QCOMPARE(treeOf(dst), (QStringList {"B.epub", "a.epub", "bad.epub", "c.txt", "old.epub"}));
        QCOMPARE(readFile(dst + "/a.epub"), QByteArray("converted A"));
        QCOMPARE(readFile(dst + "/c.txt"), QByteArray("C"));
        QCOMPARE(readFile(dst + "/old.epub"), QByteArray("converted new"));
        // The text "partial" is nowhere to be seen, so the converter's output replaces the target
        // only after it has returned true.
        QCOMPARE(readFile(dst + "/bad.epub"), QByteArray("kept"));
        QCOMPARE(treeOf(src).size(), 5); // conversion never removes a source
        QVERIFY(run.text().startsWith(QStringLiteral("Copying and converting files to")));
        // The longest of the names has 7 characters and "a.fb2" has 5, hence two blanks before the
        // result.
        QVERIFY(run.text().contains(QStringLiteral("File: %1/a.fb2 ...  OK\n").arg(src)));
        QCOMPARE(run.done, (QStringList {"a.fb2", "B.FB2", "c.txt", "old.fb2"}));
    }

    // A FIFO named like a book never reaches the converter, which would block
    // on it (a device would never end).
    void conversionRefusesSpecialFiles()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("s"), dst = tmp.filePath("d");
        QVERIFY(QDir().mkpath(src));
        QVERIFY(QDir().mkpath(dst));
        // The name ends in .fb2, so by name alone it would be picked for conversion; only a look
        // at the file type can stop it.
        FifoTrap trap(src + "/pipe.fb2");
        QVERIFY(trap.created());
        int calls = 0;
        Transfer::Options o;
        o.convert = true;
        // Reading the pipe here could wait forever, so the check is that the count stays at zero,
        // not that the converter fails.
        o.converter = [&](const QString &s, const QString &t, LogSink &) {
            ++calls;
            return writeFile(t, readFile(s));
        };
        Run run;
        QVERIFY(!run.transfer(src, {"pipe.fb2"}, dst, o));
        QCOMPARE(calls, 0);
        QVERIFY2(
            run.text().endsWith(QStringLiteral("FAIL\n      Not a regular file\n")), qPrintable(run.text()));
        QCOMPARE(treeOf(dst), QStringList());
        QVERIFY(!trap.sprung());
    }

    // The expected text is empty for a usable name. Otherwise it names the first thing wrong: a
    // forbidden character in curly quotes, a bad last character, or a control character by its
    // hexadecimal code.
    void storageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("plain") << "Книга 1.fb2"
                               << "";
        QTest::newRow("colon") << "a:b.fb2" << QStringLiteral("\u201c:\u201d");
        QTest::newRow("question") << "what?.txt" << QStringLiteral("\u201c?\u201d");
        QTest::newRow("quote") << "say \"hi\"" << QStringLiteral("\u201c\"\u201d");
        // Both '|' and '*' are forbidden; the one further left is reported.
        QTest::newRow("pipe first wins") << "a|b*c" << QStringLiteral("\u201c|\u201d");
        QTest::newRow("backslash") << "a\\b" << QStringLiteral("\u201c\\\u201d");
        QTest::newRow("less") << "<x>" << QStringLiteral("\u201c<\u201d");
        QTest::newRow("trailing dot") << "name."
                                      << "a dot at the end";
        QTest::newRow("trailing blank") << "name "
                                        << "a blank at the end";
        // The tab is code 9, written as 0x09 because it would not be visible in a message.
        QTest::newRow("control") << QStringLiteral("a\tb") << "control character 0x09";
        // A dot is a problem only at the end of a name, not at the start.
        QTest::newRow("hidden is fine") << ".hidden"
                                        << "";
    }
    void storageNames()
    {
        QFETCH(QString, name);
        QTEST(StorageNames::problem(name), "problem");
    }

    // Directories "a" and "b" have contents, "empty" has none and "x" is a file, so at most two
    // questions can come up. The "left" column lists what must still be there; "keep" is never
    // chosen and stays in every row.
    void deleteAsksOnceForAChosenNonEmptyDirectory_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes to each") << true << QList<int> {int(UserPrompt::Yes), int(UserPrompt::Yes)} << 2
                                     << QStringList {"keep"};
        // The no holds for "a" only, which stays complete with its subdirectory, while "b", "x"
        // and "empty" are deleted.
        QTest::newRow("no, then yes") << true << QList<int> {int(UserPrompt::No), int(UserPrompt::Yes)} << 2
                                      << QStringList {"a/", "a/f", "a/sub/", "a/sub/g", "keep"};
        QTest::newRow("yes to all") << true << QList<int> {int(UserPrompt::YesToAll)} << 1
                                    << QStringList {"keep"};
        // Even a no for all spares only the directories with contents: "x" and "empty" are not
        // subject to the question and go.
        QTest::newRow("no to all") << true << QList<int> {int(UserPrompt::NoToAll)} << 1
                                   << QStringList {"a/", "a/f", "a/sub/", "a/sub/g", "b/", "b/h", "keep"};
        QTest::newRow("setting off") << false << QList<int>() << 0 << QStringList {"keep"};
    }
    void deleteAsksOnceForAChosenNonEmptyDirectory()
    {
        QFETCH(bool, confirm);
        QFETCH(QList<int>, answers);
        settings().conf_non_empty_dirs = confirm;
        // The overwrite setting is on in every row, so the row without questions shows that it has
        // no say in deleting.
        settings().conf_overwrite = true;
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("p");
        QVERIFY(writeFile(dir + "/a/f", "f"));
        QVERIFY(writeFile(dir + "/a/sub/g", "g"));
        QVERIFY(writeFile(dir + "/b/h", "h"));
        QVERIFY(writeFile(dir + "/keep", "k"));
        QVERIFY(writeFile(dir + "/x", "x"));
        QVERIFY(QDir().mkpath(dir + "/empty"));
        Run run;
        for (int a : answers)
            run.prompt.answers.enqueue(a);
        run.remove(dir, {"a", "x", "b", "empty"});
        QTEST(int(run.prompt.boxes.size()), "questions");
        // Directories are asked about in the order given, so "a" comes first. Its subdirectory
        // "sub" is not empty either but gets no question of its own; the answer for the chosen
        // directory covers all below it.
        if (confirm)
            QCOMPARE(run.prompt.boxes.first().text,
                QStringLiteral("Directory %1/a is not empty. Delete anyway ?").arg(dir));
        QTEST(treeOf(dir), "left");
    }

    void deleteReportLines()
    {
        settings().conf_non_empty_dirs = false;
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("p");
        QVERIFY(writeFile(dir + "/t/one", "1"));
        QVERIFY(writeFile(dir + "/t/three", "3"));
        QVERIFY(writeFile(dir + "/f", "f"));
        Run run;
        QVERIFY(run.remove(dir, {"f", "t"}));
        // The whole report is compared, so any extra line would show. In "t" the longest name is
        // "three" with 5 characters; "one" has 3 and gets two more blanks, three in place of one.
        // "f" is on another level and is not padded to match.
        QCOMPARE(run.text(),
            QStringLiteral("Remove files from %1\n"
                           ">Dir: %1/t\n"
                           "File: %1/t/one ...   OK\n"
                           "File: %1/t/three ... OK\n"
                           "<Dir: %1/t - OK\n"
                           "File: %1/f ... OK\n")
                .arg(dir));
        // As with copying, the directory is handled before the file, although "f" was passed
        // first.
        QCOMPARE(run.done, (QStringList {"t", "f"}));
        QCOMPARE(treeOf(dir), QStringList());
    }

    // Cancel between files: what was not reached stays, and the report says so.
    void deleteCancelledBetweenFiles()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("p");
        for (const char *n : {"a", "b", "c"})
            QVERIFY(writeFile(dir + "/" + n, n));
        Run run;
        // The cancel falls on the opening line of "a". That file is still deleted and its line
        // completed, so the report never leaves an entry undecided.
        run.log.cancelAfterPumps = 2; // header, "a" opening
        QVERIFY(!run.remove(dir, {"a", "b", "c"}));
        QCOMPARE(treeOf(dir), (QStringList {"b", "c"}));
        // "b" and "c" have no lines at all, which is what the closing sentence relies on when it
        // speaks of entries not listed.
        QCOMPARE(run.text(),
            QStringLiteral("Remove files from %1\n"
                           "File: %1/a ... OK\n"
                           "Cancelled: the entries not listed above were left as they were.\n")
                .arg(dir));
    }

    // A link to a directory is removed as a link: what it points to stays.
    void deleteNeverFollowsLinks()
    {
        QTemporaryDir tmp;
        QVERIFY(writeFile(tmp.filePath("elsewhere/precious"), "p"));
        QVERIFY(QDir().mkpath(tmp.filePath("p/tree")));
        // A link can turn up in two places: inside a chosen tree and as a chosen entry itself.
        // Both lead to the same directory outside.
        QVERIFY(QFile::link(tmp.filePath("elsewhere"), tmp.filePath("p/tree/link")));
        QVERIFY(QFile::link(tmp.filePath("elsewhere"), tmp.filePath("p/top")));
        Run run;
        run.prompt.answers.enqueue(int(UserPrompt::Yes));
        QVERIFY(run.remove(tmp.filePath("p"), {"top", "tree"}));
        QCOMPARE(treeOf(tmp.filePath("p")), QStringList());
        // Had either link been followed, this file would have been deleted with it.
        QCOMPARE(readFile(tmp.filePath("elsewhere/precious")), QByteArray("p"));
    }

    void deleteFailureKeepsDirectoryLinesHonest()
    {
        if (runningAsRoot())
            QSKIP("root ignores directory permissions; the FAT test deletes on a read-only mount");
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("p");
        QVERIFY(writeFile(dir + "/top/locked/f", "f"));
        // The file's own permissions do not matter for deleting it; the missing write permission
        // on its directory is what makes the removal fail.
        QVERIFY(QFile::setPermissions(dir + "/top/locked", QFile::ReadOwner | QFile::ExeOwner));
        Run run;
        run.prompt.answers.enqueue(int(UserPrompt::Yes));
        QVERIFY(!run.remove(dir, {"top"}));
        // Done before the checks, so the temporary directory can be cleared even when one of them
        // fails.
        QFile::setPermissions(dir + "/top/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The failure passes upwards: "top" could be written to, but it still holds "locked" and
        // so cannot be removed or reported as OK.
        QVERIFY(run.text().contains(
            QStringLiteral("<Dir: %1/top/locked - FAIL\n<Dir: %1/top - FAIL\n").arg(dir)));
        QVERIFY(run.done.isEmpty());
    }

    void makeDirectory()
    {
        QTemporaryDir tmp;
        QVERIFY(InPlace::makeDirectory(tmp.path(), QStringLiteral("new dir")));
        QVERIFY(QFileInfo(tmp.filePath("new dir")).isDir());
        // A directory that is already there counts as a failure, so true means that this call made
        // it.
        QVERIFY(!InPlace::makeDirectory(tmp.path(), QStringLiteral("new dir")));
        QVERIFY(!InPlace::makeDirectory(tmp.path(), QString()));
        QVERIFY(writeFile(tmp.filePath("file"), "f"));
        QVERIFY(!InPlace::makeDirectory(tmp.path(), QStringLiteral("file")));
        // A name may contain a slash when the directory in front of it exists, as "new dir" does
        // by now.
        QVERIFY(InPlace::makeDirectory(tmp.path(), QStringLiteral("new dir/inner")));
        QVERIFY(QFileInfo(tmp.filePath("new dir/inner")).isDir());
    }

    // The refused rows cover names that change nothing, are taken, are empty or lead out of the
    // directory. "case only" must work, since no other entry has that spelling.
    void renameEntry_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("plain") << "b.txt" << true;
        QTest::newRow("same name") << "a.txt" << false;
        QTest::newRow("existing") << "other" << false;
        QTest::newRow("empty") << "" << false;
        // Nothing stands at sub/a.txt, so it is the slash that is refused and not a name already
        // in use.
        QTest::newRow("into a directory") << "sub/a.txt" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("case only") << "A.txt" << true;
    }
    void renameEntry()
    {
        QFETCH(QString, to);
        QFETCH(bool, renamed);
        QTemporaryDir tmp;
        QVERIFY(writeFile(tmp.filePath("a.txt"), "a"));
        QVERIFY(writeFile(tmp.filePath("other"), "o"));
        QVERIFY(QDir().mkpath(tmp.filePath("sub")));
        QCOMPARE(InPlace::renameEntry(tmp.path(), "a.txt", to), renamed);
        // These checks hold for every row: "other" is never overwritten, the contents "a" are
        // found under the new name or, if refused, the old one, and the three entries stay three.
        QCOMPARE(readFile(tmp.filePath("other")), QByteArray("o"));
        QCOMPARE(readFile(tmp.filePath(renamed ? to : "a.txt")), QByteArray("a"));
        QCOMPARE(treeOf(tmp.path()).size(), 3);
    }

    // Where case counts, another spelling is another file: it is not replaced.
    void renameOntoOtherSpelling()
    {
        QTemporaryDir tmp;
        // Both spellings are created as separate files, so the temporary directory has to be on a
        // file system that tells upper and lower case apart.
        QVERIFY(writeFile(tmp.filePath("a.txt"), "a"));
        QVERIFY(writeFile(tmp.filePath("A.txt"), "A"));
        QVERIFY(!InPlace::renameEntry(tmp.path(), "a.txt", "A.txt"));
        QCOMPARE(treeOf(tmp.path()), (QStringList {"A.txt", "a.txt"}));
        QCOMPARE(readFile(tmp.filePath("A.txt")), QByteArray("A"));
    }
};

// The tests need no display, so the generated main() makes only a QCoreApplication. The include
// after it brings in the meta-object code, which the build generates from this source because the
// Q_OBJECT class is declared here and not in a header.
QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
