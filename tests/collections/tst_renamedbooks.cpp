// A book renamed or moved without new metadata keeps its record: by the
// journal of the program's own renames and moves, or, renamed outside the
// program, by its size and file time.

#include "collectionfixture.h"
#include "prstlibrary.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "books/getbookinfo.h"
#include "fileops/inplace.h"
#include "fileops/transfer.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/databasesave.h"
#include "readerdb/movejournal.h"

#include <QtTest>

namespace {

using Entries = QList<MoveJournal::Entry>;

// A fixed time in the form the records use. The test's files are written while it runs, so their
// own times do not match it.
const QString kOtherDate = QStringLiteral("Sat, 01 Jan 2011 10:00:00 GMT");

// The file's modification time, written as a record's date attribute has it, so a record made with
// it agrees with the file.
QString dateOf(const QString &file)
{
    return formatBookDate(QFileInfo(file).lastModified());
}

} // namespace

class TestRenamedBooks : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }

    void follow_data();
    void follow();
    void journalFile();
    void renamedTxtKeepsItsRecord_data();
    void renamedTxtKeepsItsRecord();
    void prstRenamedOutside();
};

// Each row has the journal's entries from oldest to newest, the path a record names, and where
// that file is now. An empty result means the file is gone because another took its place.
void TestRenamedBooks::follow_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing moved") << Entries {} << "b/a.txt"
                                   << "b/a.txt";
    QTest::newRow("renamed") << Entries {{"b/a.txt", "b/1-a.txt"}} << "b/a.txt"
                             << "b/1-a.txt";
    // The result of one entry is looked up in the next: b/a.txt becomes b/x.txt, and that becomes
    // c/y.txt.
    QTest::newRow("renamed twice") << Entries {{"b/a.txt", "b/x.txt"}, {"b/x.txt", "c/y.txt"}} << "b/a.txt"
                                   << "c/y.txt";
    QTest::newRow("its folder renamed") << Entries {{"b/Old", "b/New"}} << "b/Old/a.txt"
                                        << "b/New/a.txt";
    // A folder matches as a whole path part. A bare prefix test would turn this path into
    // b/Newer/a.txt.
    QTest::newRow("a folder of a longer name is another") << Entries {{"b/Old", "b/New"}} << "b/Older/a.txt"
                                                          << "b/Older/a.txt";
    // The first entry takes the file to b/c.txt, and the second puts b/b.txt there, so the file
    // asked for no longer exists.
    QTest::newRow("another file moved onto it later")
        << Entries {{"b/a.txt", "b/c.txt"}, {"b/b.txt", "b/c.txt"}} << "b/a.txt"
        << "";
    // By the second entry the file is already at b/c.txt, so what arrives at b/a.txt is another
    // file and does not affect it.
    QTest::newRow("its old name taken by another, it stays moved")
        << Entries {{"b/a.txt", "b/c.txt"}, {"b/b.txt", "b/a.txt"}} << "b/a.txt"
        << "b/c.txt";
}

void TestRenamedBooks::follow()
{
    QFETCH(Entries, entries);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(MoveJournal::follow(entries, path), expected);
}

// The recorder writes only moves within one reader storage; a line cut off
// by a crash is not read; the entries an update used go, later ones stay.
void TestRenamedBooks::journalFile()
{
    Storage s(false);
    Storage card(true);
    const QString b = s.tree.booksRootRelative();
    s.tree.writeDatabase({}, 10);
    card.tree.writeDatabase({}, 500);
    s.tree.writeFile(b + "/x.txt", "x");
    // The journal goes by the canonical path of the storage. A temporary folder may be reached
    // through a symbolic link, and the plain path would then not compare equal.
    const QString root = QFileInfo(s.tree.root()).canonicalFilePath();
    QCOMPARE(MoveJournal::storageOf(s.tree.path(b)), root);
    QDir().mkpath(s.tree.path(b + "/Sub"));
    // A folder further down belongs to the same storage.
    QCOMPARE(MoveJournal::storageOf(s.tree.path(b + "/Sub")), root);

    MoveJournalRecorder recorder;
    // Full paths go in, and the entry read back below has them relative to the storage. The
    // recorder is just told of the move; the test does not move the file.
    recorder.moved(s.tree.path(b + "/x.txt"), s.tree.path(b + "/Sub/y.txt"));
    recorder.moved(s.tree.path(b + "/y.txt"), card.tree.path("y.txt")); // to another storage
    QTemporaryDir elsewhere;
    recorder.moved(elsewhere.filePath("a.txt"), elsewhere.filePath("b.txt")); // not a reader
    const Entries one {{b + "/x.txt", b + "/Sub/y.txt"}};
    QCOMPARE(MoveJournal::read(root), one);
    // The move between storages left no trace in the target's journal either.
    QVERIFY(MoveJournal::read(QFileInfo(card.tree.root()).canonicalFilePath()).isEmpty());

    MoveJournal::append(root, {b + "/Sub/y.txt", b + "/z.txt"});
    {
        // Imitates a write that broke off: a last line without its closing quote, bracket and line
        // end. The two whole entries before it must still be read.
        QFile f(MoveJournal::fileOf(root));
        QVERIFY(f.open(QIODevice::Append));
        f.write("[\"cut off");
    }
    QCOMPARE(MoveJournal::read(root).size(), 2);
    // Takes out just the entries passed in, so a move recorded after an update began would wait
    // for the next one.
    QVERIFY(MoveJournal::remove(root, one));
    QCOMPARE(MoveJournal::read(root), (Entries {{b + "/Sub/y.txt", b + "/z.txt"}}));
    QVERIFY(MoveJournal::remove(root, MoveJournal::read(root)));
    // With no entry left the file itself goes, even though a broken line had been in it.
    QVERIFY(!QFileInfo::exists(MoveJournal::fileOf(root)));
}

void TestRenamedBooks::renamedTxtKeepsItsRecord_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("kept");
    // Five ways of renaming for each kind of storage. "kept" says whether the record must survive
    // under its old id or be dropped as that of a missing book.
    for (bool sd : {false, true}) {
        const char *kind = sd ? "cache.xml, " : "media.xml, ";
        QTest::addRow("%srenamed by the program (F4)", kind) << sd << "f4" << true;
        QTest::addRow("%smoved by the program (F6), its record's size stale", kind) << sd << "f6" << true;
        QTest::addRow("%srenamed outside, same size and time", kind) << sd << "outside" << true;
        QTest::addRow("%srenamed outside, other time", kind) << sd << "outside, other time" << false;
        // Two files then fit the missing record equally well, and the update must not pick one.
        QTest::addRow("%srenamed outside, a copy of the same time", kind) << sd << "outside, twin" << false;
    }
}

void TestRenamedBooks::renamedTxtKeepsItsRecord()
{
    QFETCH(bool, sdCard);
    QFETCH(QString, how);
    QFETCH(bool, kept);
    Storage s(sdCard);
    const QString shelf = s.tree.booksRootRelative() + "/Shelf";
    s.tree.writeFile(shelf + "/notes.txt", "my notes");
    s.tree.writeFile(shelf + "/other.txt", "other text");
    const qint32 id = sdCard ? 508 : 8;
    ReaderTree::Record notes(shelf + "/notes.txt", id, "Unknown", "notes");
    // "my notes" is 8 bytes long. The 999 makes the size useless for the F6 row, so the journal
    // has to be what finds the book.
    notes.extra.insert("size", how == "f6" ? "999" : "8");
    // Only the journal knows these books: their records name another time.
    const bool byJournal = how == "f4" || how == "f6";
    notes.extra.insert("date",
        byJournal || how == "outside, other time" ? kOtherDate : dateOf(s.tree.path(shelf + "/notes.txt")));
    // This book stays where it is, with a size and date that fit its file, so it must turn up
    // neither as moved nor as removed.
    ReaderTree::Record other(shelf + "/other.txt", id + 1, "Unknown", "other");
    other.extra.insert("size", "10");
    other.extra.insert("date", dateOf(s.tree.path(shelf + "/other.txt")));
    s.tree.writeDatabase({notes, other}, sdCard ? 500 : 20);
    // The database is loaded before the files change, so the records still hold the old paths when
    // the update runs.
    QVERIFY(s.load());

    QString now = shelf + "/renamed-notes.txt";
    MoveJournalRecorder recorder;
    if (how == "f4") {
        QVERIFY(
            InPlace::renameEntry(s.tree.path(shelf), "notes.txt", "renamed-notes.txt", nullptr, &recorder));
    } else if (how == "f6") {
        now = s.tree.booksRootRelative() + "/Moved/notes.txt";
        QDir().mkpath(s.tree.path(s.tree.booksRootRelative() + "/Moved"));
        ScriptedPrompt prompt;
        RecordingLogSink log;
        RememberedAnswers answers;
        Transfer::Options options;
        // Makes the transfer a move; the journal is written through the recorder given next to it.
        options.move = true;
        options.recorder = &recorder;
        Transfer transfer(prompt, log, answers, options);
        QVERIFY(transfer.run(s.tree.path(shelf), {"notes.txt"},
            s.tree.path(s.tree.booksRootRelative() + "/Moved"), [](const QString &) {}));
    } else {
        // Taken before the rename, as the old path no longer leads to a file afterwards.
        const QDateTime time = QFileInfo(s.tree.path(shelf + "/notes.txt")).lastModified();
        // QFile::rename goes past the recorder, which is what makes this a rename outside the
        // program: the journal must stay empty.
        QVERIFY(QFile::rename(s.tree.path(shelf + "/notes.txt"), s.tree.path(now)));
        if (how == "outside, twin") {
            QVERIFY(QFile::copy(s.tree.path(now), s.tree.path(shelf + "/twin.txt")));
            QFile twin(s.tree.path(shelf + "/twin.txt"));
            QVERIFY(twin.open(QIODevice::ReadWrite));
            // A copy need not have the time of its source, so it is set by hand. Without this the
            // twin could be told apart and the row would not test a tie.
            QVERIFY(twin.setFileTime(time, QFileDevice::FileModificationTime));
        }
    }
    QVERIFY(QFileInfo::exists(s.tree.path(now)));
    const QString root = QFileInfo(s.tree.root()).canonicalFilePath();
    QCOMPARE(MoveJournal::read(root).size(), byJournal ? 1 : 0);

    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(updateCollections(*s.media, log, nullptr, {}, &plan));
    const auto byPath = booksByPath(s.media->doc(), s.tree);
    // The id tells whether the record was carried over: kept rows must have the old one at the new
    // path, the others must not.
    QCOMPARE(byPath.value(now).attribute("id") == QString::number(id), kept);
    QCOMPARE(plan.moved.size(), kept ? 1 : 0);
    QCOMPARE(plan.removed.size(), kept ? 0 : 1);
    if (kept) {
        QCOMPARE(plan.moved.first().to, now);
        // True for a new file name, false where the file just changed its folder, as with F6.
        QCOMPARE(plan.moved.first().renamed, how != "f6");
        QVERIFY(plan.added.isEmpty());
        // Its place in the folder's collection is its new name's.
        QVERIFY(collectionsOf(s.media->doc(), s.tree).value(how == "f6" ? "Moved" : "Shelf").contains(now));
    }

    // Written: the moves are settled, the journal has nothing left.
    ScriptedPrompt prompt;
    QVERIFY(saveDatabase(*s.media, prompt));
    QVERIFY(MoveJournal::read(root).isEmpty());
}

// A PRS-T row keeps the file's time plus the library's offset: a TXT
// renamed outside the program is found by its size and that time.
void TestRenamedBooks::prstRenamedOutside()
{
    QTemporaryDir dir;
    PrstLibrary lib(dir.path());
    QVERIFY(lib.create());
    // One hour in milliseconds, added to the file time in all three rows. A comparison that left
    // the offset out would not find the renamed book.
    const qint64 offset = 3600 * 1000;
    const qint64 notes = lib.addBook("Shelf/notes.txt", "my notes", 0, "notes", "Unknown", offset);
    // The three texts are 8, 10 and 11 bytes long, so the size alone sets the renamed book apart
    // even if the files were written at the same moment.
    lib.addBook("Shelf/other.txt", "other text", 0, "other", "Unknown", offset);
    lib.addBook("Shelf/third.txt", "third text!", 0, "third", "Unknown", offset);
    QVERIFY(
        QFile::rename(lib.booksRoot() + "/Shelf/notes.txt", lib.booksRoot() + "/Shelf/renamed-notes.txt"));

    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    QVERIFY2(
        media.loadBooksDb(lib.root(), lib.booksRoot(), lib.databaseFile(), false, error), qPrintable(error));
    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY2(updateCollections(media, log, &error, {}, &plan), qPrintable(error));
    // A rename taken for one book gone and another come would show up in both lists.
    QVERIFY(plan.added.isEmpty() && plan.removed.isEmpty());
    QCOMPARE(plan.moved.size(), 1);
    QCOMPARE(plan.moved.first().id, notes);
    ScriptedPrompt prompt;
    QVERIFY(saveDatabase(media, prompt));
    // Checked in the saved database: the new path must belong to the old id.
    QCOMPARE(lib.idsByPath().value(lib.relative("Shelf/renamed-notes.txt")), notes);
    // The content tables refer to a book by its id, so their rows must still be there under it
    // after the save.
    for (const QString &table : PrstLibrary::contentTables())
        QVERIFY(lib.contentIds(table).contains(notes));
}

QTEST_GUILESS_MAIN(TestRenamedBooks)
#include "tst_renamedbooks.moc"
