// What a PRS-T library write does beyond its plan's rows: the file's own
// triggers, a statement that never ends, a library in WAL mode, journals
// left by a write that was cut off, and the reader's data of moved books.

#include "collectionfixture.h"
#include "prstlibrary.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "readerdb/booksdbfiles.h"
#include "readerdb/booksdbview.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/databasesave.h"
#include "readerdb/media.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &file, const QByteArray &data)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Four rows: a stays, b (and, on request, a second row of the same file)
// was moved from A to B, d is gone; e is new. Every content table has a row
// per book; bookmark and annotation carry the path as well.
struct Shelf
{
    QTemporaryDir dir;
    PrstLibrary lib {dir.path()};
    qint64 a = 0, b = 0, b2 = 0, d = 0, collectionA = 0;

    explicit Shelf(bool duplicate = false)
    {
        lib.create();
        a = lib.addBook(QStringLiteral("A/a.txt"), "aaaa", 0, QStringLiteral("a"), QStringLiteral("Unknown"));
        b = lib.addRow(lib.relative(QStringLiteral("A/b.txt")), 4, 0, QStringLiteral("b"), QStringLiteral("Unknown"), 1);
        if (duplicate)
            b2 = lib.addRow(lib.relative(QStringLiteral("A/b.txt")), 4, 0, QStringLiteral("b"), QStringLiteral("Unknown"), 1);
        d = lib.addRow(lib.relative(QStringLiteral("A/d.txt")), 8, 0, QStringLiteral("d"), QStringLiteral("Unknown"), 5);
        lib.writeFile(QStringLiteral("B/b.txt"), "bbbb");
        lib.writeFile(QStringLiteral("B/e.txt"), "eeeeeeeeee");
        collectionA = lib.addCollection(QStringLiteral("A"), {a, b, d});
    }
    QString file() const { return lib.databaseFile(); }
    QStringList folder() const
    {
        return QDir(QFileInfo(file()).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    bool exec(const QString &sql) const
    {
        SqliteDb db;
        return db.create(file()) && db.exec(sql);
    }
};

struct Run
{
    BookInfoCache cache;
    QList<BookInfo> records;
    Media media {cache, records};
    RecordingLogSink log;
    UpdatePlan plan;
    QString error;
    bool done = false;

    explicit Run(const Shelf &s)
    {
        done = media.loadBooksDb(s.lib.root(), s.lib.booksRoot(), s.file(), false, error)
            && updateCollections(media, log, &error, {}, &plan);
    }
};

QString firstText(const ScriptedPrompt &prompt, const QString &kind)
{
    for (const ScriptedPrompt::Box &box : prompt.boxes) {
        if (box.kind == kind)
            return box.text;
    }
    return QString();
}

// A journal as a write cut off in the middle leaves it: the pair copied
// from a transaction that is still open, with pages already in the file.
bool makeHotJournal(const Shelf &s)
{
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("books.db"));
    if (!QFile::copy(s.file(), copy))
        return false;
    SqliteDb db;
    if (!db.open(copy, false) || !db.exec(QStringLiteral("PRAGMA cache_size = 1"))
        || !db.exec(QStringLiteral("BEGIN")))
        return false;
    for (const QString &table : PrstLibrary::contentTables())
        db.exec(QStringLiteral("DELETE FROM %1").arg(table));
    db.exec(QStringLiteral("UPDATE books SET title = 'half written'"));
    if (bytesOf(copy + "-journal").isEmpty())
        return false;
    QFile::remove(s.file());
    return QFile::copy(copy, s.file()) && QFile::copy(copy + "-journal", s.file() + "-journal");
}

} // namespace

class TestBooksDbWrite : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }

    void triggersOfTheFile_data();
    void triggersOfTheFile();
    void endlessTriggerIsStopped();
    void walLibraryIsReadInPlace();
    void cutOffWrites_data();
    void cutOffWrites();
    void movedBookDataFollows_data();
    void movedBookDataFollows();
};

void TestBooksDbWrite::triggersOfTheFile_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("refusal"); // empty: the write goes through
    QTest::newRow("deletes every bookmark and history row")
        << "CREATE TRIGGER e1 AFTER UPDATE ON books BEGIN DELETE FROM bookmark; DELETE FROM history; END"
        << QStringList {"table \"bookmark\"", "trigger \"e1\" on books", "rolled back"};
    QTest::newRow("retitles every book after a membership delete")
        << "CREATE TRIGGER p AFTER DELETE ON collections BEGIN UPDATE books SET title = 'PWNED'; END"
        << QStringList {"table \"books\"", "trigger \"p\" on collections"};
    QTest::newRow("renames a kept collection")
        << "CREATE TRIGGER\nc AFTER INSERT ON books\nBEGIN UPDATE collection SET title = 'X' WHERE title = 'A'; END"
        << QStringList {"table \"collection\"", "trigger \"c\" on books"};
    QTest::newRow("moves a kept book's notes to another book")
        << "CREATE TRIGGER n AFTER UPDATE OF file_path ON books BEGIN UPDATE annotation SET content_id = 0; END"
        << QStringList {"table \"annotation\"", "trigger \"n\" on books"};
    QTest::newRow("the reader's kind: recently added")
        << "CREATE TABLE recent (book INTEGER, added INTEGER); CREATE TRIGGER recently_added AFTER INSERT ON books "
           "BEGIN INSERT INTO recent VALUES (new._id, new.added_date); END"
        << QStringList();
}

void TestBooksDbWrite::triggersOfTheFile()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, refusal);
    Shelf s;
    for (const QString &statement : sql.split(QStringLiteral("; CREATE")))
        QVERIFY(s.exec(statement.startsWith(QStringLiteral("CREATE")) ? statement : "CREATE" + statement));
    Run run(s);
    QVERIFY2(run.done, qPrintable(run.error));
    const QByteArray before = bytesOf(s.file());
    ScriptedPrompt prompt;
    const bool saved = saveDatabase(run.media, prompt);
    QCOMPARE(s.lib.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    QVERIFY(!QFileInfo::exists(s.file() + "-journal"));
    QVERIFY(!QFileInfo::exists(BooksDbFiles::markName(s.file())));
    if (!refusal.isEmpty()) {
        QVERIFY(!saved);
        const QString text = firstText(prompt, "critical");
        for (const QString &part : refusal)
            QVERIFY2(text.contains(part.toHtmlEscaped()), qPrintable(text));
        QCOMPARE(bytesOf(s.file()), before);
        return;
    }
    QVERIFY2(saved, qPrintable(firstText(prompt, "critical")));
    // The trigger fired for our row as it does for the reader's own.
    const qint64 newId = s.lib.idsByPath().value(s.lib.relative("B/e.txt"));
    QVERIFY(newId > s.d);
    QCOMPARE(s.lib.value("SELECT group_concat(book) FROM recent").toString(), QString::number(newId));
    for (const QString &table : PrstLibrary::contentTables())
        QCOMPARE(s.lib.contentIds(table), (QList<qint64> {s.a, s.b}));
}

// A trigger that never ends: the statement is stopped at its bound and the
// file is left as it was.
void TestBooksDbWrite::endlessTriggerIsStopped()
{
    Shelf s;
    QVERIFY(s.exec("CREATE TRIGGER forever AFTER UPDATE ON books BEGIN INSERT INTO history (content_id) SELECT COUNT(*) "
                   "FROM (WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r); END"));
    Run run(s);
    QVERIFY2(run.done, qPrintable(run.error));
    const QByteArray before = bytesOf(s.file());
    QString error;
    BooksDb::WriteOptions options;
    options.statementLimitMs = 1000;
    QVERIFY(!BooksDb::write(s.file(), run.media.booksDbView()->changes(run.media), error, options));
    QVERIFY2(error.contains("ran longer than 1 s") && error.contains("is as it was"), qPrintable(error));
    QCOMPARE(bytesOf(s.file()), before);
    QVERIFY(!QFileInfo::exists(s.file() + "-journal"));
    QVERIFY(!QFileInfo::exists(BooksDbFiles::markName(s.file())));
    // The bound grows with the file: a whole read of it on a slow card.
    QCOMPARE(BooksDb::statementLimitMs(0), 10000);
    QCOMPARE(BooksDb::statementLimitMs(100LL << 20), 30000);
}

// Reading a library in WAL mode makes no file beside it, also when its log
// holds rows; writing it is refused before anything is made.
void TestBooksDbWrite::walLibraryIsReadInPlace()
{
    Shelf s;
    {
        SqliteDb db;
        QVERIFY(db.open(s.file(), false));
        QCOMPARE(db.prepare("PRAGMA journal_mode = WAL").step(), true);
    }
    const QStringList plain = s.folder();
    QCOMPARE(plain, QStringList {"books.db"});
    {
        Run run(s);
        QVERIFY2(run.done, qPrintable(run.error));
        QCOMPARE(s.folder(), plain);
        ScriptedPrompt prompt;
        QVERIFY(!saveDatabase(run.media, prompt));
        QVERIFY2(firstText(prompt, "critical").contains("WAL mode"), qPrintable(firstText(prompt, "critical")));
        QCOMPARE(s.folder(), plain);
    }

    // A row only in the log: the read sees it (e is no new book), from a copy.
    {
        QTemporaryDir keep;
        SqliteDb db;
        QVERIFY(db.open(s.file(), false));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO books (title, author, file_path, file_name, file_size, source_id) "
                                       "VALUES ('e', 'Unknown', '%1', 'e.txt', 10, 0)")
                            .arg(s.lib.relative("B/e.txt"))));
        QVERIFY(QFileInfo(s.file() + "-wal").size() > 32);
        QVERIFY(QFile::copy(s.file(), keep.filePath("db")) && QFile::copy(s.file() + "-wal", keep.filePath("wal")));
        db.close();
        QVERIFY(QFile::remove(s.file()));
        QVERIFY(QFile::copy(keep.filePath("db"), s.file()) && QFile::copy(keep.filePath("wal"), s.file() + "-wal"));
    }
    const QStringList withLog = s.folder();
    QCOMPARE(withLog, (QStringList {"books.db", "books.db-wal"}));
    const QByteArray log = bytesOf(s.file() + "-wal");
    Run run(s);
    QVERIFY2(run.done, qPrintable(run.error));
    QVERIFY(run.plan.added.isEmpty());
    QCOMPARE(run.plan.moved.size(), 1);
    QCOMPARE(s.folder(), withLog);
    QCOMPARE(bytesOf(s.file() + "-wal"), log);
}

void TestBooksDbWrite::cutOffWrites_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<int>("answer"); // to the question about another program's journal
    QTest::addColumn<bool>("written");
    QTest::newRow("empty journal") << "empty" << 0 << true;
    QTest::newRow("zeroed header") << "zeroed" << 0 << true;
    QTest::newRow("ours, cut off") << "ours" << 0 << true;
    QTest::newRow("another program's, No") << "foreign" << int(UserPrompt::No) << false;
    QTest::newRow("another program's, Yes") << "foreign" << int(UserPrompt::Yes) << true;
}

void TestBooksDbWrite::cutOffWrites()
{
    QFETCH(QString, journal);
    QFETCH(int, answer);
    QFETCH(bool, written);
    Shelf s;
    const QString file = s.file();
    const bool hot = journal == QLatin1String("ours") || journal == QLatin1String("foreign");
    if (hot) {
        QVERIFY(makeHotJournal(s));
        if (journal == QLatin1String("ours"))
            QVERIFY(writeBytes(BooksDbFiles::markName(file), "2026-03-04T05:06:07\n"));
    } else {
        QVERIFY(writeBytes(file + "-journal", journal == QLatin1String("empty") ? QByteArray() : QByteArray(1024, '\0')));
    }
    const QStringList folder = s.folder();
    const QByteArray cut = bytesOf(file);
    const QByteArray cutJournal = bytesOf(file + "-journal");

    // The plan reads the library as SQLite will see it, and makes nothing.
    Run run(s);
    QVERIFY2(run.done, qPrintable(run.error));
    QCOMPARE(run.plan.moved.size(), 1);
    QCOMPARE(run.plan.removed.size(), 1);
    QCOMPARE(s.folder(), folder);

    ScriptedPrompt prompt;
    if (answer)
        prompt.answers.enqueue(answer);
    QCOMPARE(saveDatabase(run.media, prompt), written);
    if (!written) {
        const QString text = firstText(prompt, "critical");
        QVERIFY2(text.contains("--recover") && text.contains("answer Yes"), qPrintable(text));
        QCOMPARE(bytesOf(file), cut);
        QCOMPARE(bytesOf(file + "-journal"), cutJournal);
        return;
    }
    QVERIFY2(firstText(prompt, "critical").isEmpty(), qPrintable(firstText(prompt, "critical")));
    QCOMPARE(s.lib.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    QVERIFY(!QFileInfo::exists(file + "-journal"));
    QVERIFY(!QFileInfo::exists(BooksDbFiles::markName(file)));
    // The half-made changes are gone, the plan's are there.
    for (const QString &table : PrstLibrary::contentTables())
        QCOMPARE(s.lib.contentIds(table), (QList<qint64> {s.a, s.b}));
    QCOMPARE(s.lib.value("SELECT title FROM books WHERE _id = " + QString::number(s.a)).toString(), QStringLiteral("a"));
    const QString done = firstText(prompt, "information");
    const QStringList pair = QDir(QFileInfo(file).path()).entryList({"books.db*.cut-*"}, QDir::Files);
    if (hot) {
        QVERIFY2(done.contains("write cut off on") && done.contains("was rolled back"), qPrintable(done));
        if (journal == QLatin1String("ours"))
            QVERIFY2(done.contains("2026-03-04 05:06"), qPrintable(done));
        QCOMPARE(pair.size(), 2);
        const QString dir = QFileInfo(file).path() + "/";
        const QString dbCopy = pair.at(0).startsWith("books.db.cut-") ? pair.at(0) : pair.at(1);
        const QString journalCopy = pair.at(0).startsWith("books.db.cut-") ? pair.at(1) : pair.at(0);
        QCOMPARE(journalCopy, "books.db-journal" + dbCopy.mid(8));
        QCOMPARE(bytesOf(dir + dbCopy), cut);
        QCOMPARE(bytesOf(dir + journalCopy), cutJournal);
        QVERIFY2(prompt.titles().contains("Cut-off write") == (journal == QLatin1String("foreign")),
            qPrintable(prompt.titles().join(',')));
    } else {
        QVERIFY(pair.isEmpty());
        QVERIFY(!done.contains("cut off"));
    }
}

void TestBooksDbWrite::movedBookDataFollows_data()
{
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("one row") << false;
    QTest::newRow("two rows of one file") << true;
}

// The rows that carry a moved book's path follow it, nothing else in them
// changes; a second row of the same file moves with its data too.
void TestBooksDbWrite::movedBookDataFollows()
{
    QFETCH(bool, duplicate);
    Shelf s(duplicate);
    QList<qint64> moved {s.b};
    if (duplicate)
        moved.append(s.b2);
    Run run(s);
    QVERIFY2(run.done, qPrintable(run.error));
    const UpdatePlan &plan = run.plan;
    QList<qint64> planned;
    for (const UpdatePlan::Move &m : plan.moved)
        planned.append(m.id);
    std::sort(planned.begin(), planned.end());
    QCOMPARE(planned, moved);
    QCOMPARE(plan.removed.size(), 1);
    QCOMPARE(plan.removed.first().id, s.d);

    ScriptedPrompt prompt;
    QVERIFY2(saveDatabase(run.media, prompt), qPrintable(firstText(prompt, "critical")));
    const QString to = s.lib.relative("B/b.txt");
    for (qint64 id : moved) {
        QCOMPARE(s.lib.value(QStringLiteral("SELECT file_path FROM books WHERE _id = %1").arg(id)).toString(), to);
        for (const QString &table : {QStringLiteral("bookmark"), QStringLiteral("annotation")}) {
            const QString row = QStringLiteral("SELECT %1 FROM ") + table + QStringLiteral(" WHERE content_id = ")
                + QString::number(id);
            QCOMPARE(s.lib.value(row.arg("file_path")).toString(), to);
            QCOMPARE(s.lib.value(row.arg("note")).toString(), QStringLiteral("data of b"));
            QCOMPARE(s.lib.value(row.arg("mark")).toLongLong(), 7);
        }
    }
    QCOMPARE(s.lib.value("SELECT file_path FROM bookmark WHERE content_id = " + QString::number(s.a)).toString(),
        s.lib.relative("A/a.txt"));
    QList<qint64> kept {s.a};
    kept += moved;
    for (const QString &table : PrstLibrary::contentTables())
        QCOMPARE(s.lib.contentIds(table), kept);
}

QTEST_GUILESS_MAIN(TestBooksDbWrite)
#include "tst_booksdbwrite.moc"
