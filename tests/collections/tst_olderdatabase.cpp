// A media.xml written by the programs of the older readers binds the
// reader's namespace to "xs1" instead of "cache": the same records, read and
// updated as the PRS-650's own file, written back in their own form.

#include "collectionfixture.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "readerdb/collectionupdate.h"
#include "readerdb/xmlsave.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray xs1Form(QByteArray cacheForm)
{
    return cacheForm.replace("cache:", "xs1:").replace("xmlns:cache=", "xmlns:xs1=");
}

QByteArray withoutStamp(QByteArray bytes)
{
    return QString::fromUtf8(bytes).remove(QRegularExpression(QStringLiteral("<!-- Created [^>]*-->"))).toUtf8();
}

// Kept, moved, deleted and new books, and the collections of an earlier update.
void fill(Storage &s, bool xs1)
{
    const QString b = s.tree.booksRootRelative();
    s.tree.addBook(b + "/Fiction/kept.fb2", "Kept Author", "Kept");
    s.tree.addBook(b + "/Other/moved.fb2", "Moved Author", "Moved");
    s.tree.addBook(b + "/Other/new.fb2", "New Author", "New");
    QList<ReaderTree::Record> records {ReaderTree::Record(b + "/Fiction/kept.fb2", 2, "Kept Author", "Kept"),
        ReaderTree::Record(b + "/Fiction/moved.fb2", 3, "Moved Author", "Moved"),
        ReaderTree::Record(b + "/Fiction/gone.fb2", 4, "Gone Author", "Gone")};
    records[1].extra.insert("size", QString::number(QFileInfo(s.tree.path(b + "/Other/moved.fb2")).size()));
    s.tree.writeDatabase(records, 10,
        "<cache:playlist title=\"Fiction\" sourceid=\"0\" id=\"5\"><cache:item id=\"2\"/><cache:item id=\"3\"/>"
        "<cache:item id=\"4\"/></cache:playlist>\n");
    if (xs1) {
        const QString file = s.tree.databaseFile();
        const QByteArray bytes = xs1Form(readAll(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}

} // namespace

class TestOlderDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }
    void xs1ReadAndWrittenLikeCache();
};

void TestOlderDatabase::xs1ReadAndWrittenLikeCache()
{
    Storage cache(false), xs1(false);
    fill(cache, false);
    fill(xs1, true);
    QVERIFY(readAll(xs1.tree.databaseFile()).contains("<xs1:text "));
    QVERIFY(cache.load() && xs1.load());
    QCOMPARE(xs1.cache.size(), 3);

    RecordingLogSink log;
    UpdatePlan cachePlan, xs1Plan;
    QVERIFY(updateCollections(*cache.media, log, nullptr, {}, &cachePlan));
    QVERIFY(updateCollections(*xs1.media, log, nullptr, {}, &xs1Plan));
    // Only the new book is added: the known ones keep their records.
    QCOMPARE(xs1Plan.added.size(), 1);
    QVERIFY(xs1Plan.added.first().path.endsWith("/Other/new.fb2"));
    QCOMPARE(xs1Plan.moved.size(), 1);
    QCOMPARE(xs1Plan.moved.first().id, 3);
    QCOMPARE(xs1Plan.removed.size(), 1);
    QCOMPARE(xs1Plan.removed.first().id, 4);
    QCOMPARE(xs1Plan.collectionsRemoved.size(), 0);
    QCOMPARE(xs1Plan.toText(), cachePlan.toText());

    ScriptedPrompt prompt;
    QVERIFY(saveXml(*cache.media, prompt));
    QVERIFY(saveXml(*xs1.media, prompt));
    const QByteArray written = readAll(xs1.tree.databaseFile());
    QVERIFY(!written.contains("cache:"));
    QVERIFY(written.contains("<xs1:text "));
    QVERIFY(written.contains("<xs1:playlist "));
    // Everything else as the "cache" form is written.
    QCOMPARE(withoutStamp(written), withoutStamp(xs1Form(readAll(cache.tree.databaseFile()))));

    // A second update finds the file as it left it.
    UpdatePlan second;
    QVERIFY(updateCollections(*xs1.media, log, nullptr, {}, &second));
    QVERIFY(second.added.isEmpty());
    QVERIFY(second.moved.isEmpty());
    QVERIFY(second.removed.isEmpty());
    QVERIFY(second.collectionsMade.isEmpty());
    QVERIFY(second.collectionsChanged.isEmpty());
    QVERIFY(second.collectionsRemoved.isEmpty());
    QVERIFY(saveXml(*xs1.media, prompt));
    QCOMPARE(withoutStamp(readAll(xs1.tree.databaseFile())), withoutStamp(written));
}

QTEST_GUILESS_MAIN(TestOlderDatabase)
#include "tst_olderdatabase.moc"
