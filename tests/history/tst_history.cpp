// The history of the reader's databases: a copy before each write, pruning,
// equal copies kept once, damaged copies, and restore.

#include "../collections/collectionfixture.h"

#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "core/settings.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/databasesave.h"
#include "readerdb/history/historydescribe.h"
#include "readerdb/history/historyrestore.h"
#include "readerdb/history/historystore.h"
#include "readerdb/history/statetransfer.h"
#include "readerdb/history/storagekey.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

namespace {

// Builds a copy that exists only in memory: an id, a date and one file entry whose size is what
// counts against the size bound. Nothing is put on disk, so it suits HistoryPrune::toRemove(),
// which decides from these values alone, and not calls that open the kept file.
HistoryCopy copyOf(const QString &id, const QDateTime &date, qint64 size)
{
    HistoryCopy c;
    c.id = id;
    c.date = date;
    c.files.append({QStringLiteral("media.xml"), QStringLiteral("database/cache/media.xml"), size, QByteArray()});
    return c;
}

// init() deletes the folder at this path before each test, and unwritableHistoryDoesNotBlock()
// puts a plain file there instead, so it has to be the path that a default HistoryStore and
// saveDatabase() use.
QString historyRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/shelfwise/history");
}

// A PRS-650 internal memory with two books, one of them read.
void makeReader(ReaderTree &tree)
{
    tree.writeFile(QStringLiteral("database/media/books/a.fb2"), ReaderTree::fb2(QStringLiteral("A"), QStringLiteral("One")));
    tree.writeFile(QStringLiteral("database/media/books/b.fb2"), ReaderTree::fb2(QStringLiteral("B"), QStringLiteral("Two")));
    ReaderTree::Record a(QStringLiteral("database/media/books/a.fb2"), 10, QStringLiteral("A"), QStringLiteral("One"));
    // Only the first book has a page. That is the one piece of reading state here, which is why
    // the tests below expect two books but only one with state.
    a.extra.insert(QStringLiteral("page"), QStringLiteral("12"));
    ReaderTree::Record b(QStringLiteral("database/media/books/b.fb2"), 11, QStringLiteral("B"), QStringLiteral("Two"));
    tree.writeDatabase({a, b}, 20);
}

// One update and its save, as the window's OK does.
bool updateAndSave(Storage &s, ScriptedPrompt &prompt, RecordingLogSink &log)
{
    // Loading comes first because the steps after it work on s.media. Any step that fails ends the
    // run with false, so a failed update is never saved.
    if (!s.load())
        return false;
    // saveDatabase() is given no log of its own. What it says about the history reaches the tests
    // through the log set here.
    s.media->setLog(&log);
    if (!updateCollections(*s.media, log))
        return false;
    return saveDatabase(*s.media, prompt);
}

} // namespace

// Tests the history from its parts up to whole updates: the pruning rule on made-up copies, a
// store in a temporary folder, then saves, restores and the return of reading state on a small
// reader tree. The later tests share the history folder on disk and find their copies in it by the
// key that StorageKey::forRoot() makes from the tree's root.
class TestHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. The tests count copies
    // exactly, so one left by an earlier run would break them.
    void init()
    {
        resetSettings();
        QDir(historyRoot()).removeRecursively();
    }

    // Copies are named by their place in the lists, c0 being the newest. A row gives each copy's
    // age and size, the three limits, and the ids that should go.
    void pruning_data()
    {
        QTest::addColumn<QList<int>>("agesInDays"); // newest first
        QTest::addColumn<QList<int>>("sizesMb");
        QTest::addColumn<int>("keepCount");
        QTest::addColumn<int>("keepDays");
        QTest::addColumn<int>("maxMb");
        QTest::addColumn<QStringList>("removed");
        // c0 and c1 are within the count of 2. c2 and c3 are past it and, at 300 and 400 days,
        // also older than 90 days, so both limits let them go.
        QTest::newRow("count: old copies past the last two go") << QList<int> {100, 200, 300, 400} << QList<int> {1, 1, 1, 1}
                                                       << 2 << 90 << 200 << QStringList {QStringLiteral("c2"), QStringLiteral("c3")};
        // c2 is past the count as well, but at 3 days it is younger than 90 and stays. Only c3, at
        // 100 days, fails both.
        QTest::newRow("age: young copies past the count stay") << QList<int> {1, 2, 3, 100} << QList<int> {1, 1, 1, 1} << 2
                                                      << 90 << 200 << QStringList {QStringLiteral("c3")};
        // Count and age would keep all four. Sizes add up from the newest: 3, then 6, and c2 would
        // make 9, over the bound of 7.
        QTest::newRow("size: the oldest beyond the bound go") << QList<int> {1, 2, 3, 4} << QList<int> {3, 3, 3, 3} << 30
                                                     << 90 << 7 << QStringList {QStringLiteral("c2"), QStringLiteral("c3")};
        QTest::newRow("the newest stays even when too large and old") << QList<int> {500} << QList<int> {50} << 1 << 1 << 7
                                                             << QStringList {};
        // c0 stays although 8 is over 7, and its size still counts. c1 would fit alone, but 8 + 1
        // is past the bound.
        QTest::newRow("a newest copy past the size pushes every other out") << QList<int> {1, 2} << QList<int> {8, 1} << 30
                                                                    << 90 << 7 << QStringList {QStringLiteral("c1")};
    }
    void pruning()
    {
        QFETCH(QList<int>, agesInDays);
        QFETCH(QList<int>, sizesMb);
        QFETCH(int, keepCount);
        QFETCH(int, keepDays);
        QFETCH(int, maxMb);
        QFETCH(QStringList, removed);
        // One moment serves both for the copies' dates and as the "now" given to toRemove(), so
        // the ages are exact however long the test takes.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<HistoryCopy> copies;
        // Sizes are widened to 64 bits before the shift by 20 turns megabytes into bytes: 3
        // becomes 3145728.
        for (int i = 0; i < agesInDays.size(); ++i)
            copies.append(copyOf(QStringLiteral("c%1").arg(i), now.addDays(-agesInDays.at(i)), qint64(sizesMb.at(i)) << 20));
        HistoryLimits limits;
        limits.keepCount = keepCount;
        limits.keepDays = keepDays;
        limits.maxBytes = qint64(maxMb) << 20;
        // The order is compared too: the ids come back newest first, as in the input.
        QCOMPARE(HistoryPrune::toRemove(copies, limits, now), removed);
    }

    // Kept on disk: equal copies once, pruning by count, damaged ones listed.
    void keepPrunesAndListsDamage()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("media.xml"));
        HistoryStore store(dir.filePath(QStringLiteral("history")));
        HistoryLimits limits;
        limits.keepCount = 2;
        // With no days of grace, a copy past the count goes even when it is only seconds old.
        // Otherwise nothing in this test would be pruned.
        limits.keepDays = 0;
        const QDateTime t0 = QDateTime::currentDateTimeUtc();
        const auto write = [&](const QByteArray &bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        // The time is passed in as an offset from t0, so the copies get distinct dates in a known
        // order without any waiting.
        const auto keep = [&](int second) {
            return store.keep(QStringLiteral("s"), dir.path(), QStringLiteral("media.xml"),
                {{file, QStringLiteral("media.xml")}}, QStringLiteral("test"), limits, t0.addSecs(second));
        };
        write("one");
        QCOMPARE(keep(0).outcome, HistoryStore::KeepResult::Kept);
        // The file still holds "one", so a later time alone does not make a new copy.
        QCOMPARE(keep(1).outcome, HistoryStore::KeepResult::Identical);
        write("two");
        QCOMPARE(keep(2).outcome, HistoryStore::KeepResult::Kept);
        write("three");
        const HistoryStore::KeepResult third = keep(3);
        QCOMPARE(third.outcome, HistoryStore::KeepResult::Kept);
        // The store now has "one", "two" and "three" against a limit of 2, so the oldest, "one",
        // is dropped in the same call.
        QCOMPARE(third.pruned.size(), 1);
        QList<HistoryCopy> list = store.copies(QStringLiteral("s"));
        QCOMPARE(list.size(), 2);
        // copies() lists the newest first; the checks here and in restore() rely on that.
        QCOMPARE(list.first().id, third.copy.id);
        QCOMPARE(list.first().files.first().size, 5);
        // "three" is not a database: the look inside says so, and restore refuses it.
        HistoryDescribe::describe(list.first());
        QVERIFY(list.first().damaged);
        QVERIFY(!HistoryRestore::plan(list.first(), dir.path(), false).canWrite());
        // A copy whose file was changed after it was kept is damaged too.
        QFile kept(list.last().databaseFile());
        QVERIFY(kept.open(QIODevice::Append));
        kept.write("x");
        kept.close();
        QVERIFY(!HistoryDescribe::load(list.last()).ok());
    }

    // A write keeps the file as it was; a write that changes nothing adds no copy.
    void everyWriteKeepsTheFileBefore()
    {
        Storage s(false);
        makeReader(s.tree);
        // Read before the update, since the copy in the history must match the file as it was and
        // not as it is after the save.
        const QByteArray original = s.fileBytes();
        ScriptedPrompt prompt;
        RecordingLogSink log;
        QVERIFY(updateAndSave(s, prompt, log));
        const QString key = StorageKey::forRoot(s.tree.root());
        HistoryStore store;
        QList<HistoryCopy> list = HistoryDescribe::describedCopies(store, key);
        QCOMPARE(list.size(), 1);
        QFile kept(list.first().databaseFile());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), original);
        QCOMPARE(list.first().books, 2);
        QCOMPARE(list.first().withState, 1);
        QVERIFY(log.lines.join(QString()).contains(QStringLiteral("kept in the history")));
        // Two more saves of the same document: the file before each is the
        // same, and is kept once.
        QVERIFY(saveDatabase(*s.media, prompt));
        QVERIFY(saveDatabase(*s.media, prompt));
        // The first save kept the original. The second kept the file which that save wrote, and
        // the third found the same bytes again, so there are two copies and not three.
        QCOMPARE(store.copies(key).size(), 2);
        QVERIFY(log.lines.join(QString()).contains(QStringLiteral("already holds")));
    }

    // Keeping a copy is a help and not a condition: when the history folder cannot be made, the
    // save still succeeds and the log says that no copy was kept.
    void unwritableHistoryDoesNotBlock()
    {
        Storage s(false);
        makeReader(s.tree);
        // A file where the folder should be: as good as a read-only home, even for root.
        QDir().mkpath(QFileInfo(historyRoot()).path());
        QFile blocker(historyRoot());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ScriptedPrompt prompt;
        RecordingLogSink log;
        const bool saved = updateAndSave(s, prompt, log);
        // Removed before the first check, because a failing QVERIFY leaves the function at once,
        // and removeRecursively() in init() clears a folder but not a plain file.
        QFile::remove(historyRoot());
        QVERIFY(saved);
        QVERIFY(s.fileBytes().contains("shelfwise"));
        QVERIFY2(log.lines.join(QString()).contains(QStringLiteral("No copy of")), qPrintable(log.lines.join(QString())));
    }

    // Restore gives back the bytes, keeps the file it replaces, and leaves out
    // records whose file is gone.
    void restore()
    {
        Storage s(false);
        makeReader(s.tree);
        const QByteArray original = s.fileBytes();
        ScriptedPrompt prompt;
        RecordingLogSink log;
        QVERIFY(updateAndSave(s, prompt, log));
        const QByteArray written = s.fileBytes();
        // Without a difference between the two, the comparison after the restore would prove
        // nothing.
        QVERIFY(written != original);
        const QString key = StorageKey::forRoot(s.tree.root());
        HistoryStore store;
        // Held by value for the whole test. Each restore adds a newer copy, so asking the store
        // for its first one later would give another.
        const HistoryCopy first = store.copies(key).first();

        // plan() only works out what would be written and what is refused or left out; write()
        // then carries it out. The last argument allows a copy from another storage.
        RestorePlan plan = HistoryRestore::plan(first, s.tree.root(), false);
        QVERIFY2(plan.canWrite(), qPrintable(plan.refusal));
        QVERIFY(plan.leftOut.isEmpty());
        QString error;
        QVERIFY2(HistoryRestore::write(plan, store, error), qPrintable(error));
        QCOMPARE(s.fileBytes(), original);
        // The replaced file is the newest copy now: the restore can be undone.
        QFile undo(store.copies(key).first().databaseFile());
        QVERIFY(undo.open(QIODevice::ReadOnly));
        QCOMPARE(undo.readAll(), written);
        QCOMPARE(store.copies(key).first().reason, QStringLiteral("restore"));

        // A book deleted since: its record stays out, listed.
        QVERIFY(QFile::remove(s.tree.path(QStringLiteral("database/media/books/b.fb2"))));
        // The plan is made again because it is planning that looks for the book files; the earlier
        // plan still counts b.fb2 as present.
        plan = HistoryRestore::plan(first, s.tree.root(), false);
        QCOMPARE(plan.leftOut, QStringList {QStringLiteral("database/media/books/b.fb2")});
        QVERIFY(plan.toText().contains(QStringLiteral("left out")));
        QVERIFY2(HistoryRestore::write(plan, store, error), qPrintable(error));
        QVERIFY(s.load());
        QCOMPARE(s.media->elements(Media::BookElement).size(), 1);
        QCOMPARE(s.media->elements(Media::BookElement).first().attribute(QStringLiteral("page")), QStringLiteral("12"));

        // Another storage's copy is refused unless named.
        HistoryCopy other = first;
        // Only the storage name changes, so a refusal can come from nothing else.
        other.storage = QStringLiteral("uuid-0000-0000");
        QVERIFY(!HistoryRestore::plan(other, s.tree.root(), false).canWrite());
        const RestorePlan forced = HistoryRestore::plan(other, s.tree.root(), true);
        QVERIFY(forced.canWrite());
        QVERIFY(forced.toText().contains(QStringLiteral("--force-storage")));
    }

    // The window's way: asked before the update, the plan in its log, brought
    // back by OK; "No" leaves the rebuilt database as it is.
    void windowBringsStateBack_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(UserPrompt::Yes);
        QTest::newRow("no") << int(UserPrompt::No);
    }
    void windowBringsStateBack()
    {
        QFETCH(int, answer);
        Storage s(false);
        makeReader(s.tree);
        ScriptedPrompt prompt;
        RecordingLogSink log;
        // This save puts the database with page 12 into the history, where the step below finds it
        // once the reader's file has been replaced.
        QVERIFY(updateAndSave(s, prompt, log));
        // Made anew by the reader: same paths, new ids, no page.
        s.tree.writeDatabase({ReaderTree::Record(QStringLiteral("database/media/books/a.fb2"), 50, QStringLiteral("A"), QStringLiteral("One")),
                                 ReaderTree::Record(QStringLiteral("database/media/books/b.fb2"), 51, QStringLiteral("B"), QStringLiteral("Two"))},
            60);
        QVERIFY(s.load());
        ScriptedPrompt asked;
        asked.answers.enqueue(answer);
        RecordingLogSink updateLog;
        s.media->setLog(&updateLog);
        // The same object must see both sides of the update: before() asks the question, and
        // after(), which gets no prompt, acts on the answer.
        StateTransfer::Step step;
        step.before(*s.media, asked);
        QCOMPARE(asked.kinds(), QStringList {QStringLiteral("question")});
        QVERIFY2(asked.boxes.first().text.contains(QStringLiteral("the reading state of 1 books can be brought back")),
            qPrintable(asked.boxes.first().text));
        QVERIFY(updateCollections(*s.media, updateLog));
        // Declining is not a failure: after() returns true for both rows.
        QVERIFY(step.after(*s.media, updateLog));
        // The book had id 10 in the kept copy and has 50 now, so the state is matched by path and
        // not by id.
        QCOMPARE(updateLog.lines.join(QString()).contains(QStringLiteral("state brought back - database/media/books/a.fb2 (id 50): position")),
            answer == UserPrompt::Yes);
        QVERIFY(saveDatabase(*s.media, asked));
        // Loaded again, so that the checks below see what was saved and not what was left in
        // memory.
        QVERIFY(s.load());
        for (const XmlElement &b : s.media->elements(Media::BookElement)) {
            if (b.attribute(QStringLiteral("path")) != QLatin1String("database/media/books/a.fb2"))
                continue;
            // Only the state returns; the new id stays, whatever the answer.
            QCOMPARE(b.attribute(QStringLiteral("id")), QStringLiteral("50"));
            QCOMPARE(b.attribute(QStringLiteral("page")), answer == UserPrompt::Yes ? QStringLiteral("12") : QString());
        }
    }

    void storageKeys()
    {
        QCOMPARE(StorageKey::fromParts(QStringLiteral("1A2B-3C4D"), QString(), QStringLiteral("/media/x")),
            QStringLiteral("uuid-1A2B-3C4D"));
        // The same volume seen at another mount point: the same key.
        QCOMPARE(StorageKey::fromParts(QStringLiteral("1A2B-3C4D"), QStringLiteral("."), QStringLiteral("/mnt/y")),
            QStringLiteral("uuid-1A2B-3C4D"));
        // Two folders of one disk are two storages.
        QVERIFY(StorageKey::fromParts(QStringLiteral("u"), QStringLiteral("a"), QStringLiteral("/a"))
            != StorageKey::fromParts(QStringLiteral("u"), QStringLiteral("b"), QStringLiteral("/b")));
        // A UUID cannot climb out of the history folder.
        QCOMPARE(StorageKey::fromParts(QStringLiteral("../x"), QString(), QString()), QStringLiteral("uuid-x"));
        // Folders get different keys even when they lie on the same disk, while another spelling
        // of the same folder, with "/." at the end, gives the same key.
        QTemporaryDir a, b;
        QVERIFY(StorageKey::forRoot(a.path()) != StorageKey::forRoot(b.path()));
        QCOMPARE(StorageKey::forRoot(a.path()), StorageKey::forRoot(a.path() + QStringLiteral("/.")));
    }
};

// Runs without a GUI, so no display is needed; the questions a window would ask are answered by
// ScriptedPrompt.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
