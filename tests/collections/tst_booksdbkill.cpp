// `shelfwise collections --write` on a PRS-T library of 3,000 books, 300 of
// them moved, killed (SIGKILL) at random moments: the next run must finish
// the job on its own, and the library is never anything but old or new.

#include "commandline.h"
#include "prstlibrary.h"

#include "readerdb/booksdbfiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Books = 3000;
constexpr int Kills = 20;

// Ten folders of 300 books; every tenth row names the folder "old".
void generate(PrstLibrary &lib)
{
    QVERIFY(lib.create());
    SqliteDb db;
    QVERIFY(db.open(lib.databaseFile(), false));
    db.exec(QStringLiteral("BEGIN"));
    SqliteDb::Statement row = db.prepare(QStringLiteral(
        "INSERT INTO books (title, author, source_id, added_date, modified_date, file_path, file_name, file_size, "
        "mime_type, corrupted, prevent_delete) VALUES (?, 'Unknown', 0, 1, 1, ?, ?, 0, 'text/plain', 0, 0)"));
    db.exec(QStringLiteral("INSERT INTO collection (title, source_id) VALUES ('old', 0)"));
    for (int i = 0; i < Books; ++i) {
        const QString name = QStringLiteral("book%1.txt").arg(i);
        const QString dir = QStringLiteral("d%1").arg(i % 10);
        lib.writeFile(dir + QLatin1Char('/') + name, QByteArray());
        const QString recorded = lib.relative((i % 10 == 0 ? QStringLiteral("old") : dir) + QLatin1Char('/') + name);
        row.bind(1, QStringLiteral("book%1").arg(i));
        row.bind(2, recorded);
        row.bind(3, name);
        row.exec();
        row.reset();
        const qint64 id = db.lastInsertId();
        for (const QString &table : PrstLibrary::contentTables()) {
            SqliteDb::Statement c = db.prepare(PrstLibrary::hasPath(table)
                    ? QStringLiteral("INSERT INTO %1 (content_id, note, file_path) VALUES (?, 'n', ?)").arg(table)
                    : QStringLiteral("INSERT INTO %1 (content_id, note) VALUES (?, 'n')").arg(table));
            c.bind(1, id);
            if (PrstLibrary::hasPath(table))
                c.bind(2, recorded);
            c.exec();
        }
        db.exec(QStringLiteral("INSERT INTO collections (collection_id, content_id, added_order) VALUES (1, %1, %2)")
                    .arg(id)
                    .arg(i));
    }
    QVERIFY(db.exec(QStringLiteral("COMMIT")));
}

// The library as SQLite shows it (a hot journal rolled back in a copy).
QString content(const QString &file)
{
    BooksDbFiles::Reader reader;
    if (!reader.open(file))
        return QStringLiteral("unreadable: ") + reader.errorString();
    SqliteDb &db = reader.db();
    if (db.integrityCheck() != QLatin1String("ok"))
        return QStringLiteral("integrity: ") + db.integrityCheck();
    QStringList parts;
    for (const QString &sql :
        {QStringLiteral("SELECT group_concat(_id || ':' || file_path || ':' || title, '|') FROM (SELECT * FROM books "
                        "ORDER BY _id)"),
            QStringLiteral("SELECT group_concat(content_id || ':' || file_path, '|') FROM (SELECT * FROM bookmark ORDER BY _id)"),
            QStringLiteral("SELECT group_concat(title, '|') FROM (SELECT * FROM collection ORDER BY _id)"),
            QStringLiteral("SELECT COUNT(*) FROM collections"), QStringLiteral("SELECT COUNT(*) FROM history")}) {
        SqliteDb::Statement s = db.prepare(sql);
        parts.append(s.step() ? s.text(0) : db.errorString());
    }
    return parts.join(QLatin1Char('\n'));
}

bool restore(const QString &file, const QByteArray &pristine)
{
    const QString dir = QFileInfo(file).path();
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir + QLatin1Char('/') + name);
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(pristine) == pristine.size();
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBooksDbKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWritesRecover();
};

void TestBooksDbKill::killedWritesRecover()
{
    QTemporaryDir dir;
    PrstLibrary lib(dir.path());
    generate(lib);
    const QString file = lib.databaseFile();
    const QByteArray pristine = bytesOf(file);
    const QString before = content(file);
    const QStringList args {QStringLiteral("collections"), QStringLiteral("--device"), dir.path(), QStringLiteral("--write")};
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));

    QElapsedTimer clock;
    clock.start();
    const CommandLineRun whole = runCommandLine(QStringLiteral(SHELFWISE_BINARY), args);
    const qint64 duration = clock.elapsed();
    QVERIFY2(whole.exitCode == 0, qPrintable(whole.err));
    const QString after = content(file);
    QVERIFY(after != before);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int journals = 0, old = 0;
    for (int i = 0; i < Kills; ++i) {
        QVERIFY(restore(file, pristine));
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(SHELFWISE_BINARY), args);
        QVERIFY(run.waitForStarted());
        const int delay = int(random.bounded(quint32(duration)));
        QTest::qSleep(delay);
        run.kill();
        run.waitForFinished();
        const QString where = QStringLiteral("seed %1, kill %2 after %3 ms").arg(seed).arg(i).arg(delay);
        if (QFileInfo::exists(file + QLatin1String("-journal")))
            ++journals;
        const QString now = content(file);
        QVERIFY2(now == before || now == after, qPrintable(where + QStringLiteral(": ") + now.left(200)));
        if (now == before)
            ++old;

        const CommandLineRun next = runCommandLine(QStringLiteral(SHELFWISE_BINARY), args);
        QVERIFY2(next.exitCode == 0, qPrintable(where + QStringLiteral(": ") + next.err));
        QVERIFY(!QFileInfo::exists(file + QLatin1String("-journal")));
        SqliteDb db;
        QVERIFY(db.open(file, true));
        QCOMPARE(db.integrityCheck(), QStringLiteral("ok"));
        db.close();
        QCOMPARE(content(file), after);
    }
    qInfo("%d kills over a write of %lld ms (seed %u): %d left a journal, %d found the old library", Kills, duration,
        seed, journals, old);
}

QTEST_GUILESS_MAIN(TestBooksDbKill)
#include "tst_booksdbkill.moc"
