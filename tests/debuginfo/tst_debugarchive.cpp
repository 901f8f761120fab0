// The debug information archive of a finished update: what the ZIP holds
// (read back with Python's zipfile), the texts "general" and "full_list",
// the rules for a leftover working folder, and Cancel in the file dialog.

#include "collectionfixture.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "panels/fpanel.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/debugarchive.h"
#include "readerdb/xmltext.h"
#include "ui/logwidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Member name -> text of every member, read by Python's zipfile after its
// own CRC check of the whole archive.
QJsonObject zipMembers(const QString &archive)
{
    // testzip() returns the name of the first damaged member or None; sys.exit() with a text
    // prints it to stderr and ends with code 1, which the check below turns into a warning. Bytes
    // that are not UTF-8 become replacement characters instead of stopping the script.
    const QString script = QStringLiteral(
        "import json, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "bad = z.testzip()\n"
        "if bad: sys.exit('bad member ' + bad)\n"
        "print(json.dumps({i.filename: z.read(i).decode('utf-8', 'replace') for i in z.infolist()}))\n");
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, archive});
    // A python3 that cannot be started also ends up here, since waitForFinished() then returns
    // false. The caller gets an empty object, the same as for an archive without members.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("python3 zipfile: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Tries the import itself, so an interpreter without the module counts as missing too. Tests ask
// this first to tell a missing tool from a bad archive.
bool havePython()
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import zipfile")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString storedOutputFile()
{
    return SettingsStore().value(QStringLiteral("DebugInfo/output_file")).toString();
}

// A storage with one book its database does not know yet, plus all that collect() needs. Call
// update() before collect(): it loads the media and fills the context.
struct UpdatedStorage : Storage
{
    RecordingLogSink log;
    ScriptedPrompt prompt;
    DebugContext context;

    explicit UpdatedStorage(bool sdCard)
        : Storage(sdCard)
    {
        // Two books on disk but only a.fb2 in the database, so the update has new.fb2, titled
        // Fresh, to add; the last stage dump is searched for that title.
        const QString b = tree.booksRootRelative() + "/Shelf";
        tree.addBook(b + "/a.fb2");
        tree.addBook(b + "/new.fb2", "Ivan Petrov", "Fresh");
        tree.writeDatabase({{b + "/a.fb2", 1}}, 5);
    }

    bool update()
    {
        if (!load() || !updateCollections(*media, log))
            return false;
        // The context is filled only after a successful update, because logText has to hold the
        // lines the update has just written. Mode 1 is shown as SD and 0 as Internal memory.
        context.mode = tree.sdCard() ? 1 : 0;
        context.panelName = QStringLiteral("lFPanel");
        context.deviceRoot = tree.root();
        context.currentPath = tree.booksRoot();
        context.mediaFile = tree.databaseFile();
        context.logText = log.lines.join(QString());
        return true;
    }

    bool collect(const QVariant &answer)
    {
        // The answer must be waiting before collect() asks for the file name. An invalid QVariant
        // plays the Cancel button.
        prompt.answers.enqueue(answer);
        return DebugArchive::collect(*media, context, prompt);
    }

    // Flattens each box to "kind: title: text", so that one comparison covers the number, order
    // and wording of all boxes.
    QStringList boxes() const
    {
        QStringList out;
        for (const ScriptedPrompt::Box &b : prompt.boxes)
            out << b.kind + QLatin1String(": ") + b.title + QLatin1String(": ") + b.text;
        return out;
    }
};

// Tails of the stage members, put after "media" or "cache". The order matters: index 6 here is
// compared with stageDumps().at(6).
const QStringList kStages
    = {"-1-After_removing_old_collection.xml", "-2-After_removing_all_nonmedia_books.xml",
        "-3-After_directory_scan.xml", "-4-After_removing_nonexistent_entries.xml",
        "-5-After_transliteration.xml", "-6-After_collection_creation.xml", "-7-Final.xml"};

} // namespace

class TestDebugArchive : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so neither a stored output_file nor a
    // collect_debug set by one reaches the next.
    void init() { resetSettings(); }

    void archiveHoldsEveryPiece_data();
    void archiveHoldsEveryPiece();
    void cancelWritesNothing();
    void leftoverWorkFolder_data();
    void leftoverWorkFolder();
    void archiveThatCannotBeCreated();
    void generalText();
    void fullList();
    void fullListStopsAtTheDepthLimit();
    void defaultLocation();
    void buttonOfTheUpdateWindow();
};

void TestDebugArchive::archiveHoldsEveryPiece_data()
{
    // The debug setting is varied twice because it acts twice: during the update it decides
    // whether dumps are taken, during collect() whether the stage members are written.
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<bool>("debugDuringUpdate");
    QTest::addColumn<bool>("debugNow");
    QTest::addColumn<bool>("backup");
    QTest::newRow("media.xml, no dumps, no backup") << false << false << false << false;
    QTest::newRow("media.xml with dumps and backup") << false << true << true << true;
    QTest::newRow("cache.xml with dumps") << true << true << true << false;
    QTest::newRow("dumps asked for after the update: empty") << false << false << true << false;
}

void TestDebugArchive::archiveHoldsEveryPiece()
{
    QFETCH(bool, sdCard);
    QFETCH(bool, debugDuringUpdate);
    QFETCH(bool, debugNow);
    QFETCH(bool, backup);
    if (!havePython())
        QSKIP("python3 with zipfile is needed to read the archive");

    UpdatedStorage s(sdCard);
    // Read before the update: the archive must carry the database as it was, and the updated
    // document separately under the "new-" name.
    const QByteArray original = s.fileBytes();
    // writeFile() gets a path relative to the root, so the root and the slash after it are cut
    // off: with a root of 6 characters the rest starts at index 7.
    if (backup)
        s.tree.writeFile(QFileInfo(s.tree.databaseFile() + ".bak").filePath().mid(s.tree.root().size() + 1),
            QByteArray("<backup/>"));
    settings().collect_debug = debugDuringUpdate;
    QVERIFY(s.update());
    settings().collect_debug = debugNow;

    // A folder with dots in its name, and a name typed without ".zip".
    QTemporaryDir out;
    const QString dir = out.path() + "/my.files";
    QVERIFY(QDir().mkpath(dir));
    // The name becomes debug.zip and its working folder debug, which is why every member below
    // starts with "debug/". The dot in my.files must not pass for a suffix of the file name.
    QVERIFY(s.collect(QString(dir + "/debug")));

    const QString archive = dir + "/debug.zip";
    QCOMPARE(s.boxes(),
        QStringList({"save: Select file for debug info: ",
            "information: Success: Debug info archive: <b><font color=#0000ff>" + archive
                + "</font><b><br><br> <b><font color=#00a000>Created successfully</font><b>"}));
    // What is remembered is the completed name, not the one typed.
    QCOMPARE(storedOutputFile(), archive);
    QVERIFY(!QFileInfo::exists(dir + "/debug")); // the working folder is gone

    const QJsonObject members = zipMembers(archive);
    const QString kind = sdCard ? "cache" : "media";
    QStringList expected = {"debug/general", "debug/full_list", "debug/logwidget",
        "debug/" + kind + "_xml.xml", "debug/new-" + kind + "_xml.xml"};
    if (backup)
        expected << "debug/" + kind + "_xml_bak.xml";
    if (debugNow) {
        for (const QString &stage : kStages)
            expected << "debug/" + kind + stage;
    }
    // The order of the members is left open; both lists are sorted so that only a missing or
    // surplus name fails.
    QStringList names = members.keys();
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);

    QCOMPARE(members.value("debug/" + kind + "_xml.xml").toString().toUtf8(), original);
    QCOMPARE(members.value("debug/new-" + kind + "_xml.xml").toString().toUtf8(),
        XmlText::toBytes(s.media->doc()));
    if (backup)
        QCOMPARE(members.value("debug/" + kind + "_xml_bak.xml").toString(), QStringLiteral("<backup/>"));
    QCOMPARE(members.value("debug/logwidget").toString(), s.context.logText);
    QVERIFY(members.value("debug/logwidget").toString().contains("Scan for books"));
    const QString general = members.value("debug/general").toString();
    QVERIFY2(general.startsWith("Version:   1.12\nDate:      "), qPrintable(general));
    QVERIFY(general.contains(QStringLiteral("\nMode:      %1\n").arg(sdCard ? "SD" : "Internal memory")));
    // The new path already shows in the settings dump, so output_file has to be stored before the
    // general text is made.
    QVERIFY(general.contains("\"DebugInfo/output_file\" = \"" + archive + "\"\n"));
    // The tree is listed again here, so this holds only while nothing under the root has changed
    // since the archive was made.
    QCOMPARE(
        members.value("debug/full_list").toString(), DebugTexts::fullList(s.tree.root()).join(QString()));
    if (debugNow) {
        const QString first = members.value("debug/" + kind + kStages.at(0)).toString();
        const QString last = members.value("debug/" + kind + kStages.at(6)).toString();
        if (debugDuringUpdate) {
            QVERIFY(!first.isEmpty());
            // The member must equal the dump kept by the media, and the new book proves that it is
            // the state after the scan.
            QCOMPARE(last, s.media->stageDumps().at(6));
            QVERIFY(last.contains("Fresh"));
        } else {
            // An absent member would read as an empty string too, but the comparison of names
            // above has already shown that these exist.
            QCOMPARE(first, QString());
            QCOMPARE(last, QString());
        }
    }
}

void TestDebugArchive::cancelWritesNothing()
{
    UpdatedStorage s(false);
    QVERIFY(s.update());
    // An older path is planted so that a cancel which overwrote or cleared it would show.
    SettingsStore().setValue(QStringLiteral("DebugInfo/output_file"), QStringLiteral("/somewhere/old.zip"));
    // The invalid answer is a cancel: collect() returns false after the save dialog alone, with no
    // message box following.
    QVERIFY(!s.collect(QVariant()));
    QCOMPARE(s.prompt.boxes.size(), 1);
    QCOMPARE(s.prompt.boxes.at(0).kind, QStringLiteral("save"));
    QCOMPARE(storedOutputFile(), QStringLiteral("/somewhere/old.zip"));
    QVERIFY(s.media->listing().isEmpty());
}

void TestDebugArchive::leftoverWorkFolder_data()
{
    QTest::addColumn<QStringList>("leftover");
    QTest::addColumn<bool>("removed");
    // Names of both kinds count as our own, whatever the storage: a cache dump does not protect
    // the folder in this media.xml case.
    QTest::newRow("our own files") << QStringList({"general", "media_xml.xml", "cache-7-Final.xml"}) << true;
    QTest::newRow("empty") << QStringList() << true;
    // One foreign name is enough to keep the whole folder, including the file "general" beside it.
    QTest::newRow("a file of the user's") << QStringList({"general", "thesis.odt"}) << false;
    // A trailing slash tells the test to make a directory instead of a file.
    QTest::newRow("a folder inside") << QStringList({"general", "photos/"}) << false;
    // The "=" is no file name but a mark: the test then puts a plain file where the working folder
    // would go.
    QTest::newRow("a plain file named like the folder") << QStringList({"="}) << false;
}

void TestDebugArchive::leftoverWorkFolder()
{
    QFETCH(QStringList, leftover);
    QFETCH(bool, removed);
    UpdatedStorage s(false);
    QVERIFY(s.update());

    QTemporaryDir out;
    // The place collect() derives from Books.zip by dropping the suffix, so the leftovers lie
    // exactly in its way.
    const QString work = out.path() + "/Books";
    if (leftover == QStringList({"="})) {
        QFile f(work);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
    } else {
        QVERIFY(QDir().mkpath(work));
        for (const QString &name : leftover) {
            if (name.endsWith('/')) {
                QVERIFY(QDir(work).mkdir(name));
                continue;
            }
            QFile f(work + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
        }
    }

    const bool done = s.collect(QString(out.path() + "/Books.zip"));
    // Success and removal go together: collect() may go on only if the old folder could be
    // cleared.
    QCOMPARE(done, removed);
    if (removed) {
        // Gone for good, not just emptied and filled again: the new working folder is removed
        // after packing as well.
        QVERIFY(!QFileInfo::exists(work));
        return;
    }
    QCOMPARE(s.boxes().last(),
        QStringLiteral("warning: Remove directory error: Can't remove old content from %1 directory")
            .arg(work));
    // Untouched, and the archive is a valid empty one.
    for (const QString &name : leftover) {
        if (name != "=")
            QVERIFY2(QFileInfo::exists(work + "/" + name), qPrintable(name));
    }
    if (havePython())
        QCOMPARE(zipMembers(out.path() + "/Books.zip").size(), 0);
}

void TestDebugArchive::archiveThatCannotBeCreated()
{
    UpdatedStorage s(false);
    QVERIFY(s.update());
    QTemporaryDir out;
    // The parent folder does not exist, so opening the archive has to fail.
    const QString archive = out.path() + "/missing/x.zip";
    QVERIFY(!s.collect(QVariant(archive)));
    QCOMPARE(s.prompt.boxes.last().kind, QStringLiteral("critical"));
    QCOMPARE(s.prompt.boxes.last().title, QStringLiteral("Can't open archive"));
    QVERIFY(s.prompt.boxes.last().text.startsWith(
        "Can't open <b><font color=#0000ff>" + archive + "</font><b>:<br> "));
    // The system's reason, not only that the file could not be made.
    QVERIFY2(s.prompt.boxes.last().text.contains("No such file or directory"),
        qPrintable(s.prompt.boxes.last().text));
    // The missing parent must not be created on the way to the failure.
    QVERIFY(!QFileInfo::exists(out.path() + "/missing"));
}

void TestDebugArchive::generalText()
{
    SettingsStore store;
    store.setValue(QStringLiteral("Config/fb2_pattern"), QStringLiteral("*.fb2"));
    store.setValue(QStringLiteral("MainWindow/size"), QSize(10, 20));
    store.setValue(QStringLiteral("MainWindow/pos"), QPoint(30, 40));
    store.sync();
    DebugContext c;
    c.mode = 2;
    c.panelName = QStringLiteral("rFPanel");
    c.deviceRoot = QStringLiteral("/media/r");
    c.currentPath = QStringLiteral("/media/r/books");
    const QStringList lines = DebugTexts::general(c).split('\n');
    QCOMPARE(lines.at(0), QStringLiteral("Version:   1.12"));
    // The time changes with each run, so only its form is fixed: weekday and month of three
    // characters, a day of one or two digits, the clock, then the year.
    QVERIFY(QRegularExpression("^Date:      \\w{3} \\w{3} \\d{1,2} \\d\\d:\\d\\d:\\d\\d \\d{4}$")
                .match(lines.at(1))
                .hasMatch());
    // Six lines from index 2 on, compared as a block: this pins their order and the empty line
    // before the settings.
    QCOMPARE(lines.mid(2, 6),
        QStringList({"Mode:      Filesystem", "Parent:    rFPanel", "  root:    /media/r",
            "  pwd:     /media/r/books", "", "Settings:"}));
    QVERIFY(lines.contains("    \"Config/fb2_pattern\" = \"*.fb2\""));
    // Window places as numbers, not the empty text of a point or size.
    QVERIFY(lines.contains("    \"MainWindow/size\" = \"10x20\""));
    QVERIFY(lines.contains("    \"MainWindow/pos\" = \"30,40\""));

    for (auto [mode, text] : {std::pair {0, "Internal memory"}, {1, "SD"}, {2, "Filesystem"}, {7, "???"}})
        QCOMPARE(DebugTexts::modeText(mode), QString::fromLatin1(text));
}

void TestDebugArchive::fullList()
{
    QTemporaryDir dir;
    const QString r = dir.path();
    QVERIFY(QDir().mkpath(r + "/b sub/deeper"));
    QVERIFY(QDir().mkpath(r + "/a sub"));
    // A QVERIFY that fails in here leaves only the lambda: the test is marked as failed but goes
    // on to the next file.
    const auto file = [](const QString &path, qint64 size) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size)); // sparse: takes no room
    };
    file(r + "/z.fb2", 1234567);
    file(r + "/.hidden", 5);
    // 5368709123 bytes, more than 32 bits can hold, to catch a size cut short. The LL makes the
    // product itself 64 bits wide.
    file(r + "/b sub/huge.iso", 5LL * 1024 * 1024 * 1024 + 3);
    file(r + "/b sub/x", 0);
    file(r + "/b sub/deeper/y", 42);
    // A link back to the root would make a listing that follows links run in circles. It must
    // appear as a folder heading with nothing below it.
    QVERIFY(QFile::link(r, r + "/b sub/deeper/loop"));

    // A heading is indented by two spaces per level and its files by two more. Sizes are
    // right-aligned to the widest in the same folder: in "b sub" that is 10 digits, so the 0 gets
    // 4 + 9 spaces before it. Files come before subfolders, and an empty line precedes each
    // subfolder.
    const QString expected = r + "\n"
        + "        5 .hidden\n"
          "  1234567 z.fb2\n"
          "\n  "
        + r + "/a sub\n" + "\n  " + r + "/b sub\n"
        + "    5368709123 huge.iso\n"
          "             0 x\n"
          "\n    "
        + r + "/b sub/deeper\n" + "      42 y\n" + "\n      " + r + "/b sub/deeper/loop\n";
    QCOMPARE(DebugTexts::fullList(r).join(QString()), expected);
}

void TestDebugArchive::fullListStopsAtTheDepthLimit()
{
    QTemporaryDir dir;
    QString chain = dir.path();
    // 260 levels reach past the last folder listed, which is the 257th below the start.
    for (int i = 0; i < 260; ++i)
        chain += "/d";
    QVERIFY(QDir().mkpath(chain));
    const QString list = DebugTexts::fullList(dir.path()).join(QString());
    const QString deepestListed = dir.path() + QString("/d").repeated(257);
    // The heading of level 257 is still written, indented by 2 * 257 = 514 spaces; its child is
    // not, and the note about the limit comes once.
    QVERIFY(list.contains("\n" + QString(2 * 257, ' ') + deepestListed + "\n"));
    QVERIFY(!list.contains(deepestListed + "/d\n"));
    QCOMPARE(list.count("(nested deeper than 256 directories, not listed)"), 1);
}

void TestDebugArchive::defaultLocation()
{
    const QString path = DebugArchive::defaultArchivePath();
    QVERIFY2(path.endsWith("/debug_info.zip"), qPrintable(path));
    QVERIFY(path.startsWith(QDir::homePath()));
    // The folder offered has to exist, so that the default can be accepted as it is.
    QVERIFY(QFileInfo(QFileInfo(path).path()).isDir());
    // Only the last suffix of the file name is dropped: dots in a folder name do not count, and
    // x.tar.zip keeps its .tar.
    QCOMPARE(DebugArchive::workDirFor("/d/my.files/x.zip"), QStringLiteral("/d/my.files/x"));
    QCOMPARE(DebugArchive::workDirFor("/d/x.tar.zip"), QStringLiteral("/d/x.tar"));
}

// The same job through the real panel, to prove that the button in the log window is wired to the
// collection.
void TestDebugArchive::buttonOfTheUpdateWindow()
{
    Storage s(false);
    const QString b = s.tree.booksRootRelative() + "/Shelf";
    s.tree.addBook(b + "/a.fb2");
    s.tree.writeDatabase({{b + "/a.fb2", 1}}, 5);
    FPanel panel;
    ScriptedPrompt prompt;
    panel.setPrompt(&prompt);
    panel.media = std::make_unique<Media>(panel.bookInfoCache, panel.recordList);
    QString error;
    QVERIFY(panel.media->loadMediaXml(s.tree.root(), s.tree.booksRoot(), s.tree.databaseFile(), error));
    // The update has to come first, as the button belongs to the log window of a finished update.
    QVERIFY(panel.updateColl());
    auto *button = panel.findChild<LogWidget *>()->findChild<QPushButton *>(QStringLiteral("collectDebug"));
    QVERIFY(button);

    QTemporaryDir out;
    // Queued before the click, because click() runs the connected code before it returns.
    prompt.answers.enqueue(QString(out.path() + "/dbg.zip"));
    button->click();
    // Exactly two boxes in all, so the update before the click asked nothing through this prompt.
    QCOMPARE(prompt.titles(), QStringList({"Select file for debug info", "Success"}));
    QVERIFY(QFileInfo(out.path() + "/dbg.zip").size() > 0);
}

// The panel and its button are widgets and need a full application object, so the variant without
// a GUI would not do here.
QTEST_MAIN(TestDebugArchive)
#include "tst_debugarchive.moc"
