// Writing the database back: backup, atomic write, boxes, re-reading, and
// the text form of the document.

#include "collectionfixture.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "readerdb/collectionupdate.h"
#include "readerdb/xmlsave.h"
#include "readerdb/xmltext.h"

#include <QDir>
#include <QProcess>
#include <QStringDecoder>
#include <QtTest>

class TestXmlSave : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSettings(); }

    void saveKeepsBackup_data();
    void saveKeepsBackup();
    void backupCannotBeRemoved();
    void fullCardLeavesOriginal();
    void editedTextWritten();
    void cancelRereads_data();
    void cancelRereads();
    void textForm();
    void legacyEncodingKept();
};

namespace {

// A storage under a directory whose name has a space, with one new book.
struct UpdatedStorage : Storage
{
    explicit UpdatedStorage(bool sdCard)
        : Storage(sdCard)
    {
    }

    bool prepare()
    {
        const QString b = tree.booksRootRelative() + "/Shelf";
        tree.addBook(b + "/a.fb2");
        tree.addBook(b + "/new.fb2");
        tree.writeDatabase({{b + "/a.fb2", 1}}, 5);
        if (!load())
            return false;
        RecordingLogSink log;
        return updateCollections(*media, log);
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestXmlSave::saveKeepsBackup_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::newRow("media.xml") << false;
    QTest::newRow("cache.xml") << true;
}

void TestXmlSave::saveKeepsBackup()
{
    QFETCH(bool, sdCard);
    UpdatedStorage s(sdCard);
    QVERIFY(s.prepare());
    const QString file = s.tree.databaseFile();
    const QByteArray original = readAll(file);

    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(readAll(file + ".bak"), original);
    const QByteArray first = readAll(file);
    QCOMPARE(first, XmlText::toBytes(s.media->doc()));
    QCOMPARE(prompt.boxes.size(), 1);
    QCOMPARE(prompt.boxes.first().kind, QStringLiteral("information"));
    QCOMPARE(prompt.boxes.first().title, QStringLiteral("OK"));
    QString shown = file;
    shown.replace(' ', "&nbsp;");
    QCOMPARE(prompt.boxes.first().text,
        QStringLiteral(
            "File  <b><font color=#0000ff>%1</font> <font color=#008000><br>saved successfully</font></b>")
            .arg(shown));

    // Reload what was written: the new book is a database record now.
    QVERIFY(s.load());
    QVERIFY(booksByPath(s.media->doc(), s.tree).contains(s.tree.booksRootRelative() + "/Shelf/new.fb2"));
    QCOMPARE(collectionsOf(s.media->doc(), s.tree).value("Shelf").size(), 2);

    // The next save backs up the file as it was just before.
    RecordingLogSink log;
    QVERIFY(updateCollections(*s.media, log));
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(readAll(file + ".bak"), first);
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).size(), 2);
}

void TestXmlSave::backupCannotBeRemoved()
{
    UpdatedStorage s(false);
    QVERIFY(s.prepare());
    const QString file = s.tree.databaseFile();
    const QByteArray original = readAll(file);
    QVERIFY(QDir().mkpath(file + ".bak/inside"));

    ScriptedPrompt prompt;
    QVERIFY(!saveXml(*s.media, prompt));
    QCOMPARE(prompt.kinds(), QStringList({"critical"}));
    QCOMPARE(prompt.titles(), QStringList({"Can't remove file"}));
    QVERIFY(prompt.boxes.first().text.startsWith(
        QStringLiteral("Can't remove<b><font color=#0000ff>%1.bak</font><b>: ").arg(file)));
    QCOMPARE(readAll(file), original);
}

void TestXmlSave::fullCardLeavesOriginal()
{
    // A small tmpfs stands for a full card; needs the right to mount.
    QTemporaryDir mountPoint;
    const int rc = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", mountPoint.path()});
    if (rc != 0)
        QSKIP("cannot mount a tmpfs here");
    struct Unmount
    {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount {mountPoint.path()};

    ReaderTree tree(mountPoint.path(), false);
    const QString b = tree.booksRootRelative();
    QList<ReaderTree::Record> records;
    for (int i = 0; i < 40; ++i) {
        const QString path = QStringLiteral("%1/S/b%2.txt").arg(b).arg(i);
        tree.addBook(path);
        if (i < 5)
            records.append({path, i + 1});
    }
    tree.writeDatabase(records, 100);
    BookInfoCache cache;
    QList<BookInfo> list;
    Media media(cache, list);
    QString error;
    QVERIFY2(
        media.loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error), qPrintable(error));
    RecordingLogSink log;
    QVERIFY(updateCollections(media, log));
    const QByteArray original = readAll(tree.databaseFile());
    QVERIFY(XmlText::toBytes(media.doc()).size() > original.size() + 4096);

    // Fill the card, then leave room for the backup only.
    int n = 0;
    for (;; ++n) {
        QFile f(mountPoint.path() + QStringLiteral("/fill%1").arg(n));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(4096, 'x')) != 4096 || !f.flush())
            break;
    }
    const int pages = int((original.size() + 4095) / 4096);
    for (int i = 0; i < pages && n - 1 - i >= 0; ++i)
        QFile::remove(mountPoint.path() + QStringLiteral("/fill%1").arg(n - 1 - i));
    QFile::remove(mountPoint.path() + QStringLiteral("/fill%1").arg(n));

    ScriptedPrompt prompt;
    QVERIFY(!saveXml(media, prompt));
    QCOMPARE(prompt.titles(), QStringList({"Can't flush file"}));
    QCOMPARE(readAll(tree.databaseFile()), original);
    QCOMPARE(readAll(tree.databaseFile() + ".bak"), original);
    // No half-written temporary left beside it.
    QCOMPARE(QDir(QFileInfo(tree.databaseFile()).absolutePath()).entryList(QDir::Files),
        QStringList({"media.xml", "media.xml.bak"}));
}

void TestXmlSave::editedTextWritten()
{
    UpdatedStorage s(false);
    QVERIFY(s.prepare());
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                        "<xdbLite nextID=\"1\"><records title=\"Жизнь\"/></xdbLite>\n");
    s.media->editedText() = text;
    s.media->setTextEdited(true);
    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    const QByteArray bytes = readAll(s.tree.databaseFile());
    QVERIFY(bytes.contains("\xc6\xe8\xe7\xed\xfc")); // Жизнь in windows-1251
    QCOMPARE(QStringDecoder("windows-1251").decode(bytes), text);

    // Not edited: the document is written, whatever the text holds.
    s.media->setTextEdited(false);
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(readAll(s.tree.databaseFile()), XmlText::toBytes(s.media->doc()));
}

void TestXmlSave::cancelRereads_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<QString>("kind");
    QTest::newRow("media.xml") << false << "Media";
    QTest::newRow("cache.xml") << true << "Cache";
}

void TestXmlSave::cancelRereads()
{
    QFETCH(bool, sdCard);
    QFETCH(QString, kind);
    UpdatedStorage s(sdCard);
    QVERIFY(s.prepare());
    const QByteArray original = readAll(s.tree.databaseFile());
    QVERIFY(!elementsNamed(s.media->doc(), s.tree.collectionElement()).isEmpty());

    ScriptedPrompt prompt;
    QVERIFY(cancelXml(*s.media, prompt));
    QVERIFY(prompt.boxes.isEmpty());
    QVERIFY(elementsNamed(s.media->doc(), s.tree.collectionElement()).isEmpty());
    QCOMPARE(elementsNamed(s.media->doc(), s.tree.bookElement()).size(), 1);
    QCOMPARE(s.cache.size(), 1);
    QCOMPARE(readAll(s.tree.databaseFile()), original);

    // The storage went away: a warning, and the Media is no longer loaded.
    QDir(s.tree.root()).removeRecursively();
    QVERIFY(!cancelXml(*s.media, prompt));
    QCOMPARE(prompt.kinds(), QStringList({"warning"}));
    QCOMPARE(prompt.titles(), QStringList({kind + " file error"}));
    QVERIFY(prompt.boxes.first().text.startsWith(
        QStringLiteral("<b>%1 file error:</b><br><font color=#ff0000><b>Can't open file ").arg(kind)));
    QVERIFY(!s.media->isLoaded());
}

void TestXmlSave::textForm()
{
    QDomDocument doc;
    QVERIFY(
        doc.setContent(QByteArray("<?xml version='1.0' encoding='UTF-8'?>\n<!-- c -->\n"
                                  "<r z=\"1\" a=\"x&quot;&lt;&amp;&#xa;q\" m=\"\"><e>t &amp; &lt; &gt;</e>"
                                  "<n><k/></n><![CDATA[a<b]]></r>"),
            false));
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<!-- c -->\n"
                                            "<r a=\"x&quot;&lt;&amp;&#xa;q\" m=\"\" z=\"1\">\n"
                                            "    <e>t &amp; &lt; ></e>\n"
                                            "    <n>\n"
                                            "        <k/>\n"
                                            "    </n><![CDATA[a<b]]></r>\n");
    QCOMPARE(XmlText::toText(doc), expected);
    // The text parses back to the same document.
    QDomDocument again;
    QVERIFY(again.setContent(XmlText::toText(doc).toUtf8(), false));
    QCOMPARE(XmlText::toText(again), expected);
}

void TestXmlSave::legacyEncodingKept()
{
    QByteArray data = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<cache nextID=\"1\">"
                      "<text path=\"a\" author=\"\xc6\xf3\xea\xee\xe2\" title=\"&#x6f22;\"/></cache>\n";
    QDomDocument doc;
    QVERIFY(doc.setContent(data, false));
    QCOMPARE(XmlText::declaredEncoding(doc), QStringLiteral("windows-1251"));
    const QByteArray out = XmlText::toBytes(doc);
    QVERIFY(out.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"));
    QVERIFY(out.contains("author=\"\xc6\xf3\xea\xee\xe2\""));
    QVERIFY(out.contains("title=\"&#x6f22;\"")); // not in windows-1251
    QDomDocument again;
    QVERIFY(again.setContent(out, false));
    QCOMPARE(again.documentElement().firstChildElement().attribute("author"), QStringLiteral("Жуков"));
    QCOMPARE(again.documentElement().firstChildElement().attribute("title"), QString(QChar(0x6f22)));
}

QTEST_GUILESS_MAIN(TestXmlSave)
#include "tst_xmlsave.moc"
