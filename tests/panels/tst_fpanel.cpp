// Listing, navigation, colours and free-space text of a file panel, driven
// without a main window.

#include "core/settings.h"
#include "core/workfiles.h"
#include "fifotrap.h"
#include "processes.h"
#include "panels/fpanel.h"
#include "panels/pathcombo.h"
#include "scriptedprompt.h"

#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Without data the file is created empty. It is closed on return, so a listing made right
// afterwards sees it complete.
void makeFile(const QString &path, const QByteArray &data = QByteArray())
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

// The texts come in display order with ".." included, so a position in this list is also the row
// in the panel.
QStringList texts(const FPanel &panel)
{
    QStringList out;
    for (int row = 0; row < panel.count(); ++row)
        out << panel.item(row)->text();
    return out;
}

// A panel with the controls it would get from the window, and a scripted prompt.
struct Fixture
{
    ScriptedPrompt prompt;
    QLabel title, freeSpace, nameLabel;
    PathCombo combo;
    QPushButton root, up, revert;
    QLineEdit name;
    QPushButton fkey1, fkey2;
    // Declared last on purpose: members are destroyed in reverse order, so the panel goes first,
    // while the prompt and the controls it was given still exist.
    FPanel panel;

    Fixture()
    {
        // The combo has to be editable, since tests type paths into it.
        combo.setEditable(true);
        PanelControls c;
        c.titleLabel = &title;
        c.freeLabel = &freeSpace;
        c.pathCombo = &combo;
        c.rootButton = &root;
        c.upButton = &up;
        c.revertButton = &revert;
        c.nameLabel = &nameLabel;
        c.nameEdit = &name;
        c.functionKeyButtons = {&fkey1, &fkey2};
        // The prompt is set before any folder is entered, so a question goes to the script and
        // does not open a box that would wait for a user.
        panel.setPrompt(&prompt);
        panel.wire(c);
    }
};

} // namespace

// Each test builds a temporary folder and a Fixture, acts on the panel directly or through its
// controls, and then compares the listing, the texts and the questions recorded by the prompt. The
// settings are the one thing shared between tests, which is why init() sets them back.
class TestFPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function and each data row. Several tests change the
    // global settings, such as hide patterns and colours, and without the reset these would reach
    // the next test. The rules are compiled after the reset so that they match the default values.
    void init()
    {
        settings().resetSettingsToDefaults();
        settings().compileRules();
    }

    // Entries named in index.order stand in its order, folders and files mixed; the folders it
    // does not name come before them and the files it does not name after. Here b.fb2 and a are
    // placed, the second b.fb2 and the two names without an entry are dropped, z goes in front and
    // c.txt to the end.
    void orderFilePlacement()
    {
        QTemporaryDir tmp;
        const QString d = tmp.path();
        QDir(d).mkdir(QStringLiteral("a"));
        QDir(d).mkdir(QStringLiteral("z"));
        makeFile(d + QStringLiteral("/b.fb2"));
        makeFile(d + QStringLiteral("/c.txt"));
        makeFile(d + QStringLiteral("/index.order"), "b.fb2\na\nindex.name\nmissing.epub\nb.fb2\n");

        Fixture f;
        QVERIFY(f.panel.cd(d));
        QCOMPARE(texts(f.panel), QStringList({"..", "z", "b.fb2", "a", "c.txt"}));
        // The panel stores the canonical path, so tests that compare paths have to resolve the
        // temporary folder first.
        QCOMPARE(f.panel.currentPath, QDir(d).canonicalPath());
        QCOMPARE(f.panel.currentRow(), 0);
        // Row 3 is the folder that the order file put behind a book; it must still be known as a
        // folder there.
        auto *a = f.panel.panelItem(3);
        QVERIFY(a);
        QVERIFY(a->isDir());
        QCOMPARE(a->fileInfo().fileName(), QStringLiteral("a"));
        QVERIFY(f.prompt.boxes.isEmpty());
    }

    // Each row is the raw content of an order file for the same folder. In each result d comes
    // right after "..", because no row names it, and files left unnamed follow the named ones in
    // name order.
    void orderFileForms_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QStringList>("expected");
        // Entries: directory d, files x, y, w.
        QTest::newRow("crlf, blanks, bom")
            << QByteArray("\xEF\xBB\xBFy\r\n  x  \r\n") << QStringList {"..", "d", "y", "x", "w"};
        // Only y is taken from the file; the lines for the folder itself and its parent neither
        // move ".." nor add an entry.
        QTest::newRow("dot entries ignored")
            << QByteArray(".\n..\ny\n") << QStringList {"..", "d", "y", "w", "x"};
        // The two broken lines are skipped one by one, and the good ones after them still count:
        // y, then x, with w left over.
        QTest::newRow("invalid utf-8 line")
            << QByteArray("\xff\xfe\x80zz\ny\n\xc3\x28\nx\n") << QStringList {"..", "d", "y", "x", "w"};
        // The overlong line names no entry, yet reading goes on behind it, so y is still placed
        // first.
        QTest::newRow("10 MB line") << QByteArray(10 * 1024 * 1024, 'q') + "\ny\n"
                                    << QStringList {"..", "d", "y", "w", "x"};
        // The last line counts without a line end: x comes before w and y.
        QTest::newRow("no line end at all") << QByteArray("x") << QStringList {"..", "d", "x", "w", "y"};
        // The length is given because a plain literal would end at the NUL byte. The line as a
        // whole names no entry, so it must not be cut down to "y", and the files keep their name
        // order.
        QTest::newRow("nul bytes") << QByteArray("y\0x\n", 4) << QStringList {"..", "d", "w", "x", "y"};
    }

    // The files are created in an order that is not alphabetical, so a sorted result cannot come
    // from the order of creation.
    void orderFileForms()
    {
        QFETCH(QByteArray, order);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        const QString d = tmp.path();
        QDir(d).mkdir(QStringLiteral("d"));
        for (const char *n : {"x", "y", "w"})
            makeFile(d + QLatin1Char('/') + QLatin1String(n));
        makeFile(d + QStringLiteral("/index.order"), order);
        Fixture f;
        QVERIFY(f.panel.cd(d));
        QCOMPARE(texts(f.panel), expected);
    }

    // Folders and files are hidden by one rule, the hide patterns, unless
    // the user shows hidden entries (Ctrl+H); entries named in the order file
    // are always listed.
    void hiddenFiles_data()
    {
        // Patterns are separated by commas. The file index.name is present in each row and
        // expected in none, whether or not hidden entries are shown.
        QTest::addColumn<QString>("hide");
        QTest::addColumn<bool>("showHidden");
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QStringList>("expected");
        // Entries: .dot, x.tmp, X.TMP, keep.fb2, index.name, directory .git.
        QTest::newRow("defaults") << QStringLiteral(".*,*.tmp") << false << QByteArray()
                                  << QStringList {"..", "keep.fb2"};
        // With hidden entries shown the patterns have no effect, and .git, .dot and both .tmp
        // files appear.
        QTest::newRow("defaults, hidden shown") << QStringLiteral(".*,*.tmp") << true << QByteArray()
                                                << QStringList {"..", ".git", ".dot", "keep.fb2", "X.TMP", "x.tmp"};
        // Blanks around a pattern are not part of it, so the result is that of the defaults.
        QTest::newRow("blanks after the commas") << QStringLiteral(" .*, *.tmp ") << false << QByteArray()
                                                 << QStringList {"..", "keep.fb2"};
        // Being named in the order file outweighs the patterns. The folder .git also stands third
        // here, behind two files, because the order file puts it there.
        QTest::newRow("ordered entries are not hidden")
            << QStringLiteral(".*,*.tmp") << false << QByteArray("x.tmp\n.dot\n.git\n")
            << QStringList {"..", "x.tmp", ".dot", ".git", "keep.fb2"};
        // An empty setting hides nothing; a leading dot has no meaning of its own without a
        // pattern for it.
        QTest::newRow("nothing hidden") << QString() << false << QByteArray()
                                        << QStringList {"..", ".git", ".dot", "keep.fb2", "X.TMP", "x.tmp"};
        // The stray commas leave empty parts. Only *.fb2 has an effect, and only keep.fb2 goes.
        QTest::newRow("empty parts dropped") << QStringLiteral(",,*.fb2,") << false << QByteArray()
                                             << QStringList {"..", ".git", ".dot", "X.TMP", "x.tmp"};
        // The pattern hides the folder .git and leaves the file .dot alone.
        QTest::newRow("a folder by the same rule") << QStringLiteral(".g*") << false << QByteArray()
                                                   << QStringList {"..", ".dot", "keep.fb2", "X.TMP", "x.tmp"};
        // Case is ignored: KEEP* takes keep.fb2, and *TM* takes both x.tmp and X.TMP.
        QTest::newRow("prefix and infix, any case")
            << QStringLiteral("KEEP*,*TM*") << false << QByteArray() << QStringList {"..", ".git", ".dot"};
        // The question mark stands for exactly one character, which fits both .tmp files, and the
        // set [.] matches the dot of .dot.
        QTest::newRow("question mark and set")
            << QStringLiteral("?.tmp,[.]dot") << false << QByteArray() << QStringList {"..", ".git", "keep.fb2"};
        // The first part lacks its closing bracket and is passed over. The part behind the comma
        // still works and hides both .tmp files.
        QTest::newRow("invalid pattern hides nothing") << QStringLiteral("[abc,*.TMP") << false << QByteArray()
                                                       << QStringList {"..", ".git", ".dot", "keep.fb2"};
    }

    void hiddenFiles()
    {
        QFETCH(QString, hide);
        QFETCH(bool, showHidden);
        QFETCH(QByteArray, order);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        const QString d = tmp.path();
        QDir(d).mkdir(QStringLiteral(".git"));
        for (const char *n : {".dot", "x.tmp", "X.TMP", "keep.fb2", "index.name"})
            makeFile(d + QLatin1Char('/') + QLatin1String(n));
        // Rows with an empty order have no index.order at all.
        if (!order.isEmpty())
            makeFile(d + QStringLiteral("/index.order"), order);
        // The settings are changed before cd(), because the listing made there is what applies
        // them.
        settings().hide_files = hide;
        settings().show_hidden = showHidden;
        Fixture f;
        QVERIFY(f.panel.cd(d));
        QCOMPARE(texts(f.panel), expected);
    }

    // The computer's folders are listed as file managers list them: folders
    // first, case ignored, numbers in names by their value. On the reader the
    // listing keeps the order the collections are built in.
    void nameOrder_data()
    {
        // The mode travels as a plain int and is turned back into a PanelMode in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        // Numbers count by value, so 2 comes before 10 and file2 before file10, and alpha comes
        // before Beta because case is ignored.
        QTest::newRow("computer") << int(Filesystem)
                                  << QStringList {"..", "2 Essays", "10 Poems", "alpha", "Beta", "a.txt", "B.txt",
                                         "file2.fb2", "file10.fb2"};
        // Plain character order: "10" comes before "2" because '1' is less than '2', and capitals
        // come before small letters, so Beta precedes alpha.
        QTest::newRow("reader") << int(InternalMemory)
                                << QStringList {"..", "10 Poems", "2 Essays", "Beta", "alpha", "B.txt", "a.txt",
                                       "file10.fb2", "file2.fb2"};
    }

    void nameOrder()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        const QString d = tmp.path();
        for (const char *n : {"Beta", "alpha", "10 Poems", "2 Essays"})
            QDir(d).mkdir(QLatin1String(n));
        for (const char *n : {"file10.fb2", "file2.fb2", "B.txt", "a.txt"})
            makeFile(d + QLatin1Char('/') + QLatin1String(n));
        Fixture f;
        // The mode decides the sorting, so it is set before the folder is listed.
        f.panel.mode = PanelMode(mode);
        QVERIFY(f.panel.cd(d));
        QCOMPARE(texts(f.panel), expected);
    }

    // Work files (a copy or save under way, or one killed halfway) are never
    // shown; those of a process of this host that is gone are removed as the
    // folder is listed. Another host's work is its own business.
    void workFilesNeverShown()
    {
        // The name of a work file carries the host and the process that made it, and these decide
        // what happens to it. The test covers an ended process of this host, this running process,
        // and another host.
        QTemporaryDir tmp;
        const QDir d(tmp.path());
        const QString host = WorkFiles::hostTag();
        const QString dead = QString::number(endedProcessId());
        const QString self = QString::number(QCoreApplication::applicationPid());
        const QString killedCopy = QStringLiteral(".shelfwise-%1-%2-0.tmp").arg(host, dead);
        const QString killedStaging = QStringLiteral(".shelfwise-convert-%1-%2-Ab12Cd").arg(host, dead);
        const QString liveCopy = QStringLiteral(".shelfwise-%1-%2-1.epub").arg(host, self);
        const QString liveStaging = QStringLiteral(".shelfwise-convert-%1-%2-Zz99Yy").arg(host, self);
        // It uses the same ended process number as the files to be removed, so only the different
        // host name keeps it from being deleted.
        const QString foreign = QStringLiteral(".shelfwise-elsewhere-%1-0.tmp").arg(dead);
        for (const QString &name : {killedCopy, liveCopy, foreign, QStringLiteral("keep.fb2")})
            makeFile(d.filePath(name));
        // The staging folders are not empty, so removing the dead one has to take its content
        // along.
        for (const QString &name : {killedStaging, liveStaging})
            QVERIFY(d.mkpath(name + QStringLiteral("/sub")));
        // Without patterns the default ".*" cannot be what hides these names; they have to be left
        // out by a rule of their own.
        settings().hide_files.clear();
        Fixture f;
        QVERIFY(f.panel.cd(d.path()));
        QCOMPARE(texts(f.panel), QStringList({"..", "keep.fb2"}));
        // Merely listing the folder removed the leftovers of the ended process, the file as well
        // as the folder.
        QVERIFY(!d.exists(killedCopy));
        QVERIFY(!d.exists(killedStaging));
        // These are kept on disk although the panel does not show them.
        for (const QString &name : {liveCopy, liveStaging, foreign})
            QVERIFY2(d.exists(name), qPrintable(name));
    }

    // The tip is there at once, made without waiting for the PDF probe, and must survive the
    // probe's later answer. entered() is called directly with a model index, so no mouse movement
    // is needed.
    void toolTips()
    {
        QTemporaryDir tmp;
        makeFile(tmp.path() + QStringLiteral("/manual.pdf"), "%PDF-1.4\n");
        // A folder with a book's extension, to show that the name alone does not bring up a tip.
        QDir(tmp.path()).mkdir(QStringLiteral("dir.pdf"));
        Fixture f;
        QVERIFY(f.panel.cd(tmp.path()));
        const QStringList names = texts(f.panel);
        f.panel.entered(f.panel.model()->index(names.indexOf(QStringLiteral("manual.pdf")), 0));
        QCOMPARE(f.panel.toolTip(), QStringLiteral("Unknown\nmanual"));
        // The PDF probe's answer comes later, and the panel keeps it.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.panel.bookInfoCache.contains(f.panel.currentPath + QStringLiteral("/manual.pdf")), 20000);
        // The file is only a header line, so the probe has nothing better to offer and the text
        // stays as it was.
        QCOMPARE(f.panel.toolTip(), QStringLiteral("Unknown\nmanual"));
        // A directory, and no entry at all, clear the tip.
        f.panel.entered(f.panel.model()->index(names.indexOf(QStringLiteral("dir.pdf")), 0));
        QCOMPARE(f.panel.toolTip(), QString());
        // The tip is brought back first, so that the clearing by an invalid index can be seen.
        f.panel.entered(f.panel.model()->index(names.indexOf(QStringLiteral("manual.pdf")), 0));
        f.panel.entered(QModelIndex());
        QCOMPARE(f.panel.toolTip(), QString());
    }

    // The root has no parent, so the listing has no ".." and both buttons that lead upwards are
    // off. They must come on again once the panel is anywhere else.
    void fileSystemRoot()
    {
        Fixture f;
        QVERIFY(f.panel.cd(QStringLiteral("/")));
        const QStringList names = texts(f.panel);
        QVERIFY(!names.contains(QStringLiteral(".")));
        QVERIFY(!names.contains(QStringLiteral("..")));
        QVERIFY(f.panel.isRoot());
        QVERIFY(!f.root.isEnabled());
        QVERIFY(!f.up.isEnabled());
        QVERIFY(f.panel.cd(QStringLiteral("/tmp")));
        QVERIFY(f.root.isEnabled());
        QVERIFY(f.up.isEnabled());
    }

    // Once deviceRoot is set, cd() stays at or below it unless it is forced. A refusal returns
    // false, leaves the current path as it was and asks nothing.
    void cdRefusals()
    {
        QTemporaryDir tmp;
        const QString d = QDir(tmp.path()).canonicalPath();
        QDir(d).mkpath(QStringLiteral("dev/books"));
        // The path of device2 begins with the characters of the path of dev, so a plain comparison
        // of beginnings would wrongly take it for a folder inside the device.
        QDir(d).mkpath(QStringLiteral("device2"));
        makeFile(d + QStringLiteral("/file.txt"));

        Fixture f;
        QVERIFY(f.panel.cd(d + QStringLiteral("/dev/books")));
        f.panel.deviceRoot = d + QStringLiteral("/dev");
        const QString before = f.panel.currentPath;

        // A file, a missing path, a sibling whose name merely starts like the
        // device root, and the device root's parent: all refused silently.
        QVERIFY(!f.panel.cd(d + QStringLiteral("/file.txt")));
        QVERIFY(!f.panel.cd(d + QStringLiteral("/missing")));
        QVERIFY(!f.panel.cd(d + QStringLiteral("/device2")));
        QVERIFY(!f.panel.cd(d));
        QCOMPARE(f.panel.currentPath, before);
        QVERIFY(f.prompt.boxes.isEmpty());

        // Inside the device, and with force anywhere.
        QVERIFY(f.panel.cd(QStringLiteral("..")));
        // The device root itself still belongs to the device; only what lies above or beside it is
        // refused.
        QCOMPARE(f.panel.currentPath, d + QStringLiteral("/dev"));
        // The second argument lifts the limit of the device root.
        QVERIFY(f.panel.cd(d + QStringLiteral("/device2"), true));
        QCOMPARE(f.panel.currentPath, d + QStringLiteral("/device2"));
    }

    // With unsaved changes each cd() asks first, and each question uses up one scripted answer.
    // The box indices and counts below run through the whole test, so an additional cd() would
    // shift them.
    void cdConfirmation()
    {
        QTemporaryDir tmp;
        const QString d = QDir(tmp.path()).canonicalPath();
        QDir(d).mkdir(QStringLiteral("sub"));
        Fixture f;
        QVERIFY(f.panel.cd(d));
        f.panel.setOrderChanged(true);

        // Cancel: refused, even for the directory already shown.
        f.prompt.answers << UserPrompt::Cancel << UserPrompt::Cancel;
        QVERIFY(!f.panel.cd(QStringLiteral("sub")));
        QVERIFY(!f.panel.cd(d));
        QCOMPARE(f.panel.currentPath, d);
        QVERIFY(f.panel.orderChanged);
        // One question for each refused call, also for the call that names the folder already
        // shown.
        QCOMPARE(f.prompt.boxes.size(), 2);
        QCOMPARE(f.prompt.boxes[0].title, QStringLiteral("cd confirmation"));
        // Only the order differs from the files (there is no index.order yet).
        QCOMPARE(f.prompt.boxes[0].text,
            QStringLiteral("Leaving <b><font color=#0000ff>%1</font></b><br>for <b><font "
                           "color=#0000ff>%1/sub</font></b>.<br><br>The order of the entries is not "
                           "saved.<br>Save the changes before leaving, or discard them?")
                .arg(d));
        // The name typed differs too: the question says so.
        f.name.setText(QStringLiteral("Shelf"));
        f.prompt.answers << UserPrompt::Cancel;
        QVERIFY(!f.panel.cd(QStringLiteral("sub")));
        // The third box, index 2, names both unsaved things, where the first spoke of the order
        // only.
        QVERIFY2(f.prompt.boxes[2].text.contains(QStringLiteral(
                     "The order of the entries and the collection name <b><font color=#0000ff>Shelf</font></b> "
                     "are not saved.")),
            qPrintable(f.prompt.boxes[2].text));

        // Save: both files are written, then the panel moves.
        f.prompt.answers << UserPrompt::Save;
        QVERIFY(f.panel.cd(QStringLiteral("sub")));
        QCOMPARE(f.panel.currentPath, d + QStringLiteral("/sub"));
        QVERIFY(QFile::exists(d + QStringLiteral("/index.order")));
        QFile name(d + QStringLiteral("/index.name"));
        QVERIFY(name.open(QIODevice::ReadOnly));
        // The name is trimmed before comparing, so a line end in the file does not matter.
        QCOMPARE(name.readAll().trimmed(), QByteArray("Shelf"));

        // Discard: the changes are dropped and the panel moves.
        f.panel.setOrderChanged(true);
        f.prompt.answers << UserPrompt::Discard;
        QVERIFY(f.panel.cd(QStringLiteral("..")));
        QCOMPARE(f.panel.currentPath, d);
        QVERIFY(!f.panel.orderChanged);
        // Two cancelled at first, one with the typed name, one saved and one discarded make five.
        QCOMPARE(f.prompt.boxes.size(), 5);
        // Discarding must not leave an order file in the folder that was left.
        QVERIFY(!QFile::exists(d + QStringLiteral("/sub/index.order")));
    }

    // Going to the folder already shown, as "." or as an empty path, succeeds but does not read it
    // again. A file added in the meantime appears only after refresh().
    void cdSameDirectoryKeepsListing()
    {
        QTemporaryDir tmp;
        Fixture f;
        QVERIFY(f.panel.cd(tmp.path()));
        makeFile(tmp.path() + QStringLiteral("/late.txt"));
        QVERIFY(f.panel.cd(QStringLiteral(".")));
        QVERIFY(f.panel.cd(QString()));
        QVERIFY(!texts(f.panel).contains(QStringLiteral("late.txt")));
        f.panel.refresh();
        QVERIFY(texts(f.panel).contains(QStringLiteral("late.txt")));
    }

    // Activating a folder enters it, and going up puts the cursor on the folder just left, so the
    // user can go on from there. Rows are ".." 0, a 1, m 2, z 3.
    void activationAndUp()
    {
        QTemporaryDir tmp;
        const QString d = QDir(tmp.path()).canonicalPath();
        for (const char *n : {"a", "m", "z"})
            QDir(d).mkdir(QLatin1String(n));
        makeFile(d + QStringLiteral("/m/f.txt"));
        Fixture f;
        QVERIFY(f.panel.cd(d));
        f.panel.action(f.panel.item(2)); // "m"
        QCOMPARE(f.panel.currentPath, d + QStringLiteral("/m"));
        QCOMPARE(texts(f.panel), QStringList({"..", "f.txt"}));

        f.panel.action(f.panel.item(1)); // a file: nothing happens
        QCOMPARE(f.panel.currentPath, d + QStringLiteral("/m"));

        f.panel.action(f.panel.item(0)); // ".."
        QCOMPARE(f.panel.currentPath, d);
        QCOMPARE(f.panel.currentItem()->text(), QStringLiteral("m"));

        QVERIFY(f.panel.cd(QStringLiteral("z")));
        // cdUp() has to place the cursor in the same way as activating ".." does.
        f.panel.cdUp();
        QCOMPARE(f.panel.currentItem()->text(), QStringLiteral("z"));
    }

    // The folder is called shelf, which is the name to expect when the file gives none.
    void collectionName_data()
    {
        QTest::addColumn<QByteArray>("nameFile");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");
        // Only the first line counts, without the blanks around it.
        QTest::newRow("trimmed first line")
            << QByteArray("  My books  \nsecond") << true << QStringLiteral("My books");
        QTest::newRow("missing file") << QByteArray() << false << QStringLiteral("shelf");
        // A file without any content is treated like a missing one.
        QTest::newRow("empty file") << QByteArray() << true << QStringLiteral("shelf");
        // Here there is a first line, although a blank one, so the name is empty and the folder's
        // name is not used instead.
        QTest::newRow("blank first line") << QByteArray("   \nx") << true << QString();
    }

    // Loading a folder fills the same line edit the user types into. The panel has to tell the two
    // apart, or each folder entered would at once count as changed.
    void collectionName()
    {
        QFETCH(QByteArray, nameFile);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        const QString d = tmp.path() + QStringLiteral("/shelf");
        QDir().mkdir(d);
        if (present)
            makeFile(d + QStringLiteral("/index.name"), nameFile);
        Fixture f;
        QVERIFY(f.panel.cd(d));
        QCOMPARE(f.name.text(), expected);
        // Putting the name into the editor does not count as a change.
        QVERIFY(!f.panel.orderChanged);
        QVERIFY(f.name.isEnabled());
        // Typing into it does.
        f.name.setText(expected + QStringLiteral("!"));
        QVERIFY(f.panel.orderChanged);
    }

    // Marks are kept by name. When a marked file has vanished from the disk, refresh() drops its
    // mark and keeps the others.
    void marksAndRefresh()
    {
        QTemporaryDir tmp;
        const QString d = tmp.path();
        makeFile(d + QStringLiteral("/keep"));
        makeFile(d + QStringLiteral("/gone"));
        Fixture f;
        QVERIFY(f.panel.cd(d));
        f.panel.markedNames = {QStringLiteral("keep"), QStringLiteral("gone")};
        QFile::remove(d + QStringLiteral("/gone"));
        f.panel.setOrderChanged(true);
        f.panel.refresh();
        QCOMPARE(f.panel.markedNames, QSet<QString>({QStringLiteral("keep")}));
        // A refresh does not reset the unsaved-changes flag.
        QVERIFY(f.panel.orderChanged);
    }

    // Four looks are told apart: marked or not, in an active or an inactive panel, and the row
    // under the cursor swaps the text and background colours. The rows are ".." 0, a 1, b 2.
    void colours()
    {
        QTemporaryDir tmp;
        makeFile(tmp.path() + QStringLiteral("/a"));
        makeFile(tmp.path() + QStringLiteral("/b"));
        Fixture f;
        QVERIFY(f.panel.cd(tmp.path()));
        f.panel.setActive(true);
        // A reference, so the setting changed further down is seen through it as well.
        const Settings &s = settings();
        QListWidgetItem *cur = f.panel.item(0);
        QListWidgetItem *other = f.panel.item(2);
        // Changing the set of marks does not repaint anything; the row has to be coloured
        // afterwards.
        f.panel.markedNames.insert(other->text());
        f.panel.colourItem(other);
        QCOMPARE(cur->foreground().color(), s.reg_bg_color); // cursor bar: exchanged
        QCOMPARE(cur->background().color(), s.reg_fg_color);
        QCOMPARE(other->foreground().color(), s.sel_fg_color);
        QCOMPARE(other->background().color(), s.sel_bg_color);

        f.panel.setActive(false);
        // No colourItem() call is needed here, since setActive() colours the rows again itself.
        QCOMPARE(other->foreground().color(), s.nf_sel_fg_color);
        QCOMPARE(f.panel.palette().color(QPalette::Base), s.nf_reg_bg_color);
        // A changed setting shows at the next colouring.
        settings().nf_sel_fg_color = QColor(1, 2, 3);
        f.panel.colourItem(other);
        QCOMPARE(other->foreground().color(), QColor(1, 2, 3));

        f.panel.setOrderChanged(true);
        // The title bar shows unsaved changes by its window colour. The two checks look at
        // different palette groups, as the colour must not depend on whether the window is active.
        QCOMPARE(f.title.palette().color(QPalette::Active, QPalette::Window), s.ord_changed_color);
        f.panel.setOrderChanged(false);
        QCOMPARE(f.title.palette().color(QPalette::Inactive, QPalette::Window), s.ord_unchanged_color);
        QCOMPARE(f.title.text(), QStringLiteral("Local Files"));
    }

    // infoReq tells the listener which entry is current: argument 1 is the folder and argument 2
    // the entry's name.
    void currentEntryReported()
    {
        QTemporaryDir tmp;
        makeFile(tmp.path() + QStringLiteral("/a"));
        makeFile(tmp.path() + QStringLiteral("/b"));
        Fixture f;
        QSignalSpy spy(&f.panel, &FPanel::infoReq);
        QVERIFY(f.panel.cd(tmp.path()));
        // Entering a folder reports once, for the final current row, and not for the rows passed
        // while the list is filled.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(2).toString(), QStringLiteral(".."));
        f.panel.setCurrentRow(2);
        QCOMPARE(spy.last().at(1).toString(), f.panel.currentPath);
        QCOMPARE(spy.last().at(2).toString(), QStringLiteral("b"));
        // The cursor bar moved: the old row has its normal colours again.
        QCOMPARE(f.panel.item(0)->background().color(), settings().reg_bg_color);
        QCOMPARE(f.panel.item(2)->background().color(), settings().reg_fg_color);
    }

    // The focus events are sent by hand and handled before sendEvent() returns, so the test does
    // not depend on a window system granting the focus. The loss of focus comes first, so that
    // enabling the keys is seen as a change.
    void focusEnablesFunctionKeys()
    {
        Fixture f;
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&f.panel, &out);
        QVERIFY(!f.fkey1.isEnabled());
        QVERIFY(!f.fkey2.isEnabled());
        QVERIFY(!f.panel.active);
        QCoreApplication::sendEvent(&f.panel, &in);
        QVERIFY(f.fkey1.isEnabled());
        QVERIFY(f.fkey2.isEnabled());
        QVERIFY(f.panel.active);
    }

    // A value moves to the next unit only when it is more than 1024 of the present one, so exactly
    // 1024 stays in the smaller unit. Bytes are shown whole, larger units with one decimal.
    void formatSize_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("expected");
        const quint64 K = 1024, M = K * K, G = M * K, T = G * K;
        QTest::newRow("zero") << quint64(0) << QStringLiteral("0B");
        QTest::newRow("1024") << K << QStringLiteral("1024B");
        // One byte over the limit: 1025 / 1024 is 1.00098, shown as 1.0K.
        QTest::newRow("1025") << K + 1 << QStringLiteral("1.0K");
        QTest::newRow("1 MiB") << M << QStringLiteral("1024.0K");
        QTest::newRow("1 GiB") << G << QStringLiteral("1024.0M");
        // 1.5 GiB is 1536 MiB, which is over 1024, so it is divided once more into 1.5G.
        QTest::newRow("1.5 GiB") << G + G / 2 << QStringLiteral("1.5G");
        QTest::newRow("1 TiB") << T << QStringLiteral("1024.0G");
        QTest::newRow("2 TiB") << 2 * T << QStringLiteral("2.0T");
        // The largest 64-bit value, one less than 2 to the power of 64, divided by 2 to the power
        // of 40 rounds to 16777216. T is the last unit, so the number simply grows.
        QTest::newRow("largest") << ~quint64(0) << QStringLiteral("16777216.0T");
    }

    void formatSize()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, expected);
        // The position of the unit letter splits the expected text, because only the number is
        // coloured: for 1.5G it is 3, which gives "1.5" inside the font tag and "G" behind it.
        const int digits = expected.indexOf(QRegularExpression(QStringLiteral("[BKMGT]$")));
        QCOMPARE(FPanel::formatSize(bytes),
            QStringLiteral("<font color=#0000ff>%1</font>%2")
                .arg(expected.left(digits), expected.mid(digits)));
    }

    // Free and total space depend on the machine, so only the form of the label is checked, not
    // its numbers. The exact text can be tested on a panel without a folder, where both are 0.
    void freeSpaceLabel()
    {
        QTemporaryDir tmp;
        Fixture f;
        QVERIFY(f.panel.cd(tmp.path()));
        QVERIFY(f.freeSpace.text().contains(QStringLiteral("<font color=#0000ff>")));
        QVERIFY(f.freeSpace.text().contains(QLatin1Char('/')));
        // A panel that never listed anything shows the failure form, and
        // F2 there leaves the path combo alone.
        FPanel lone;
        QLabel label;
        QComboBox combo;
        combo.setEditable(true);
        PanelControls c;
        // Only these two controls are handed over; the panel has to manage without the others.
        c.freeLabel = &label;
        c.pathCombo = &combo;
        lone.wire(c);
        lone.refresh();
        QCOMPARE(lone.count(), 0);
        // An empty current path must not become an entry in the drop-down.
        QCOMPARE(combo.count(), 0);
        QCOMPARE(
            label.text(), QStringLiteral(" <font color=#0000ff>0</font>B/<font color=#0000ff>0</font>B"));
    }

    // The panel moves only when a path is confirmed, by Enter or by a choice from the list, and
    // after a declined question the box returns to the folder shown. The box counts run through
    // the whole test.
    void pathCombo()
    {
        QTemporaryDir tmp;
        const QString d = QDir(tmp.path()).canonicalPath();
        QDir(d).mkdir(QStringLiteral("sub"));
        Fixture f;
        QVERIFY(f.panel.cd(d));
        QCOMPARE(f.combo.currentText(), d);
        QVERIFY(f.combo.findText(d) >= 0);

        // Typing, letter by letter, goes nowhere and asks nothing, even
        // through prefixes that are folders ("/", "/tmp").
        f.panel.setOrderChanged(true);
        const QString typed = d + QStringLiteral("/sub");
        // Each step sends the combo's change signal for one longer beginning of the path, as
        // typing would.
        for (int i = 1; i <= typed.size(); ++i)
            f.combo.setEditText(typed.left(i));
        QCOMPARE(f.panel.currentPath, d);
        QVERIFY(f.prompt.boxes.isEmpty());

        // Enter asks about the unsaved changes; declined, the panel stays
        // and the box shows its folder again.
        f.prompt.answers << UserPrompt::Cancel;
        QTest::keyClick(&f.combo, Qt::Key_Return);
        QCOMPARE(f.prompt.titles(), QStringList {QStringLiteral("cd confirmation")});
        QCOMPARE(f.panel.currentPath, d);
        QCOMPARE(f.combo.currentText(), d);

        // A folder from the drop-down while changes are pending: one question, not two.
        f.prompt.answers << UserPrompt::Cancel;
        f.combo.addItem(d + QStringLiteral("/sub"));
        f.combo.setCurrentIndex(f.combo.count() - 1);
        // setCurrentIndex() does not send textActivated by itself, so the signal is sent by hand
        // to complete a user's choice.
        Q_EMIT f.combo.textActivated(d + QStringLiteral("/sub"));
        // One from Enter and one from the drop-down; a second question for the same choice would
        // make it three.
        QCOMPARE(f.prompt.boxes.size(), 2);
        QCOMPARE(f.panel.currentPath, d);
        QCOMPARE(f.combo.currentText(), d);

        f.panel.setOrderChanged(false);
        // A typed name without a leading slash is taken from the folder shown, not from the
        // working directory of the process. Key_Enter is the key of the number pad, which must
        // work like Return.
        f.combo.setEditText(QStringLiteral("sub"));
        QTest::keyClick(&f.combo, Qt::Key_Enter);
        QCOMPARE(f.panel.currentPath, d + QStringLiteral("/sub"));
        QCOMPARE(f.combo.currentText(), d + QStringLiteral("/sub"));

        // Escape puts the listed folder back into the box.
        f.combo.setEditText(QStringLiteral("/half/typed"));
        QTest::keyClick(&f.combo, Qt::Key_Escape);
        QCOMPARE(f.combo.currentText(), d + QStringLiteral("/sub"));
        // With nothing unsaved neither the move nor Escape asks, so the count is still two.
        QCOMPARE(f.prompt.boxes.size(), 2);
    }

    // Each row types a path and expects either the move or a warning that contains the reason. An
    // @ stands for the temporary folder, whose path is not known yet when the rows are made.
    void typedPathRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("onReader");
        QTest::addColumn<QString>("reason"); // empty: the panel goes there

        QTest::newRow("missing") << "nowhere/at/all" << false << "does not exist";
        QTest::newRow("a file") << "book.fb2" << false << "is a file, not a folder";
        // This path leads back to the starting folder and must be accepted without a message.
        QTest::newRow("relative folder") << "sub/.." << false << "";
        QTest::newRow("absolute folder") << "@/sub" << false << "";
        QTest::newRow("on the reader, inside") << "@/sub" << true << "";
        // The folder exists and can be read, but it lies above the device root.
        QTest::newRow("on the reader, outside") << "/" << true << "is not on the eBook storage";
        // Permissions do not stop root, so this row would fail in a run as root and is left out.
        if (::geteuid() != 0)
            QTest::newRow("no permission") << "locked" << false << "no permission";
    }

    void typedPathRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, onReader);
        QFETCH(QString, reason);
        QTemporaryDir tmp;
        const QString d = QDir(tmp.path()).canonicalPath();
        QDir(d).mkdir(QStringLiteral("sub"));
        QDir(d).mkdir(QStringLiteral("locked"));
        // Only the right to write is left, so the folder can be neither read nor entered.
        QFile(d + QStringLiteral("/locked")).setPermissions(QFileDevice::WriteOwner);
        makeFile(d + QStringLiteral("/book.fb2"));
        typed.replace(QLatin1Char('@'), d);
        Fixture f;
        // Both are set before cd(), so the panel is a reader panel from its first listing on.
        if (onReader) {
            f.panel.deviceRoot = d;
            f.panel.mode = InternalMemory;
        }
        QVERIFY(f.panel.cd(d));

        f.combo.setEditText(typed);
        QTest::keyClick(&f.combo, Qt::Key_Return);
        // The rights are given back right after the key press, ahead of the checks, because a
        // failing check or the early return would skip it and the temporary folder could not be
        // cleaned up.
        QFile(d + QStringLiteral("/locked")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        if (reason.isEmpty()) {
            QVERIFY(f.prompt.boxes.isEmpty());
            // The expected path is worked out as the panel should do it: "sub/.." joined to the
            // start folder and cleaned is the start folder again, while an absolute path stays as
            // it is.
            QCOMPARE(f.panel.currentPath, QDir::cleanPath(QDir(d).absoluteFilePath(typed)));
            return;
        }
        QCOMPARE(f.prompt.kinds(), QStringList {QStringLiteral("warning")});
        QCOMPARE(f.prompt.boxes[0].title, QStringLiteral("Go to folder"));
        QVERIFY2(f.prompt.boxes[0].text.contains(reason), qPrintable(f.prompt.boxes[0].text));
        QCOMPARE(f.panel.currentPath, d);
        // Kept for correcting.
        QCOMPARE(f.combo.currentText(), typed);
    }

    // The folder on show is deleted from outside. The panel must then be empty, without even "..",
    // and stay quiet, since a refresh can come without the user asking for it.
    void vanishingDirectory()
    {
        QTemporaryDir tmp;
        const QString d = tmp.path() + QStringLiteral("/gone");
        QDir().mkpath(d + QStringLiteral("/inner"));
        makeFile(d + QStringLiteral("/f.txt"));
        Fixture f;
        QVERIFY(f.panel.cd(d));
        QVERIFY(QDir(d).removeRecursively());
        f.panel.refresh();
        QCOMPARE(f.panel.count(), 0);
        QCOMPARE(f.panel.currentItem(), nullptr);
        QVERIFY(f.prompt.boxes.isEmpty());
        // The way out still works.
        f.panel.cdUp();
        // The parent is found although the current folder no longer exists, so the user is not
        // stuck in it.
        QCOMPARE(f.panel.currentPath, QDir(tmp.path()).canonicalPath());
        QVERIFY(!texts(f.panel).contains(QStringLiteral("gone")));
    }

    void unreadableDirectory()
    {
        // Root reads the folder regardless of its rights, so nothing could be tested.
        if (geteuid() == 0)
            QSKIP("permissions do not stop root");
        QTemporaryDir tmp;
        const QString d = tmp.path() + QStringLiteral("/locked");
        QDir().mkpath(d);
        makeFile(d + QStringLiteral("/f.txt"));
        Fixture f;
        QVERIFY(f.panel.cd(d));
        // The rights are taken away after the folder was entered, since it is the refresh of a
        // listed folder that is tested.
        QFile::setPermissions(d, QFileDevice::Permissions());
        f.panel.refresh();
        QVERIFY(!texts(f.panel).contains(QStringLiteral("f.txt")));
        QVERIFY(f.prompt.boxes.isEmpty());
        // The rights are needed again so that the temporary folder can be deleted.
        QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // FIFOs of those names once blocked the window in open() for ever,
    // already when it started in such a directory.
    void fifoIndexFiles()
    {
        QTemporaryDir tmp;
        const QString d = tmp.path() + QStringLiteral("/Shelf");
        QDir().mkpath(d);
        makeFile(d + QStringLiteral("/b.fb2"));
        makeFile(d + QStringLiteral("/a.fb2"));
        // FIFOs under the names of both index files: opening one for reading normally waits until
        // somebody writes, so the panel must check the kind of file before it opens it.
        FifoTrap order(d + QStringLiteral("/index.order"));
        FifoTrap name(d + QStringLiteral("/index.name"));
        QVERIFY(order.created() && name.created());
        Fixture f;
        QVERIFY(f.panel.cd(d));
        // With the order file passed over, the books come in name order, although they were
        // created the other way round.
        QCOMPARE(texts(f.panel), QStringList({"..", "a.fb2", "b.fb2"}));
        // The name falls back to that of the folder, as when index.name is missing.
        QCOMPARE(f.name.text(), QStringLiteral("Shelf"));
        // A correct listing alone would not show whether a FIFO was touched, so the traps are
        // asked as well.
        QVERIFY(!order.sprung());
        QVERIFY(!name.sprung());
    }
};

// The panel and its controls are widgets and need a full QApplication, which this macro creates.
QTEST_MAIN(TestFPanel)
#include "tst_fpanel.moc"
