// Saving the order and collection name of a directory, and numbering its
// entries, on real directories through the panel's keys.

#include "panelpair.h"

#include "core/richtext.h"
#include "core/settings.h"
#include "core/userprompt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Joins with QDir, so `name` may hold blanks or non-ASCII letters and is used exactly as given.
QString inDir(const QTemporaryDir &dir, const QString &name)
{
    return QDir(dir.path()).filePath(name);
}

// Builds the names that numbering plainEntries(count) should give: the number starts at `first`
// and is zero-padded to `width`, the index to two digits. numbered(100, 1, 3) runs from "001-e00"
// to "100-e99".
QStringList numbered(int count, int first, int width)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1-e%2")
                   .arg(first + i, width, 10, QLatin1Char('0'))
                   .arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// The two-digit index makes name order equal to creation order for up to 100 entries ("e09" before
// "e10"). The 100-entry rows of enumerate_data() need this, because there the entry in row i must
// receive number i + 1.
QStringList plainEntries(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// A read-only mount of a small tmpfs holding `names`; unmounted on scope exit.
class ReadOnlyMount
{
public:
    // The tmpfs has to be mounted writable first, filled, and only then remounted read-only, since
    // nothing could be created in it afterwards. If the first mount fails, or the command cannot
    // be started, both flags stay false and `dir` is left as it was.
    ReadOnlyMount(const QString &dir, const QStringList &names)
        : m_dir(dir)
    {
        if (QProcess::execute(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("size=1m"), QStringLiteral("tmpfs"), dir})
            != 0)
            return;
        // Set before the remount is tried, so that the destructor still unmounts when only the
        // second step fails.
        m_mounted = true;
        makeEntries(dir, names);
        m_readOnly = QProcess::execute(
                         QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), dir})
            == 0;
    }
    // The test keeps this object in a local variable, so the unmount runs when the test function
    // returns, before cleanup() deletes the temporary directory that holds the mount point.
    ~ReadOnlyMount()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir});
    }
    bool ok() const { return m_mounted && m_readOnly; }

private:
    QString m_dir;
    bool m_mounted = false;
    bool m_readOnly = false;
};

} // namespace

// Each test builds a real directory, opens it in the left panel, queues answers for the questions
// to come, and sends a key. It then compares four things: the names on disk, the bytes of
// index.order and index.name, the rows shown, and the boxes recorded by the scripted prompt. The
// `orderChanged` flag tells whether the panel still considers its order unsaved.
class TestOrderFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PanelPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed from m_pair, so it is valid only between init() and cleanup().
    FPanel *m_left = nullptr;

    QString path(const QString &name) const { return inDir(*m_dir, name); }
    // A null `order` means that no index.order is created, while an empty but non-null one would
    // create an empty file. Everything must be on disk before cd(), because the listing is made
    // from what is there at that moment.
    void enter(const QStringList &entries, const QByteArray &order = QByteArray())
    {
        makeEntries(m_dir->path(), entries);
        if (!order.isNull()) {
            // The file object lives only in this block, so the data is flushed and the file closed
            // before cd() reads the directory.
            QFile f(path(QStringLiteral("index.order")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(order);
        }
        QVERIFY(m_left->cd(m_dir->path()));
    }
    // Messages shown; the renaming questions are checked on their own.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const ScriptedPrompt::Box &b : m_pair->prompt.boxes) {
            if (b.kind != QLatin1String("question"))
                out << b.title + QLatin1String(": ") + b.text;
        }
        return out;
    }
    // Ctrl+E and Ctrl+W ask with No as their default.
    void enumerateAnsweringYes()
    {
        // The answer must be queued before the key is sent: keyClick() returns only after the
        // panel has handled the key, and by then the question has already been asked.
        m_pair->prompt.answers.enqueue(int(UserPrompt::Yes));
        QTest::keyClick(m_left, Qt::Key_E, Qt::ControlModifier);
    }
    void unEnumerateAnsweringYes()
    {
        m_pair->prompt.answers.enqueue(int(UserPrompt::Yes));
        QTest::keyClick(m_left, Qt::Key_W, Qt::ControlModifier);
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // files or boxes left by another. A failed check here keeps the test function from running.
    void init()
    {
        // Some tests change `hide_files`; without the reset their value would carry over into the
        // next test's listings.
        settings().resetSettingsToDefaults();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_pair = std::make_unique<PanelPair>();
        m_left = m_pair->left;
    }

    // Runs after failed and skipped tests too. The panels go first, so that they are gone before
    // the directory they show is deleted.
    void cleanup()
    {
        m_pair.reset();
        m_dir.reset();
    }

    void saveWritesListAndName_data()
    {
        QTest::addColumn<bool>("fromNameEditor");
        QTest::newRow("Ctrl+S in the panel") << false;
        QTest::newRow("Ctrl+S in the name editor") << true;
    }

    void saveWritesListAndName()
    {
        QFETCH(bool, fromNameEditor);
        enter({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // With no index.name in the directory, the name editor starts with the directory's own
        // name.
        QCOMPARE(m_pair->leftName->text(), QFileInfo(m_dir->path()).fileName());

        // Row 0 is "..", so row 3 is "c". Each Shift+Up moves the entry up by one row, and two of
        // them take it from row 3 to row 1, ahead of "a" and "b".
        m_left->setCurrentRow(3);
        QTest::keyClick(m_left, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(m_left, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(rowTexts(m_left), QStringList({"..", "c", "a", "b"}));
        // The blanks at both ends are there to show the difference between saving, which keeps
        // them, and reading, which trims them.
        m_pair->leftName->setText(QStringLiteral("  My books "));
        QVERIFY(m_left->orderChanged);

        if (fromNameEditor)
            QTest::keyClick(m_pair->leftName, Qt::Key_S, Qt::ControlModifier);
        else
            QTest::keyClick(m_left, Qt::Key_S, Qt::ControlModifier);

        QVERIFY(m_pair->prompt.boxes.isEmpty());
        QVERIFY(!m_left->orderChanged);
        // One name per line, each line ended by a newline, the last one included. The ".." row is
        // not written.
        QCOMPARE(fileBytes(path(QStringLiteral("index.order"))), QByteArray("c\na\nb\n"));
        QCOMPARE(fileBytes(path(QStringLiteral("index.name"))), QByteArray("  My books "));
        QCOMPARE(m_pair->leftName->text(), QStringLiteral("  My books ")); // not typed into

        // Listed afresh, the directory shows what was saved.
        QVERIFY(m_left->cd(QStringLiteral("/")));
        QVERIFY(m_left->cd(m_dir->path()));
        QCOMPARE(rowTexts(m_left), QStringList({"..", "c", "a", "b"}));
        // index.name still holds "  My books " with its blanks; they are dropped only when the
        // name is read back for display.
        QCOMPARE(m_pair->leftName->text(), QStringLiteral("My books"));
    }

    void saveKeepsNamesExactly()
    {
        // Non-ASCII names and names with blanks at either end are written as
        // they are, in UTF-8 without a byte-order mark.
        const QStringList names = {QStringLiteral("Война и мир.fb2"), QStringLiteral("日本語.txt"),
            QStringLiteral(" lead.fb2"), QStringLiteral("trail.fb2 "), QStringLiteral("Ёлка/")};
        enter(names);
        m_pair->leftName->setText(QStringLiteral("Сказки"));
        QTest::keyClick(m_left, Qt::Key_S, Qt::ControlModifier);

        QByteArray expected;
        // The expected bytes are built from the rows on screen, so the test does not depend on how
        // these scripts sort against each other. mid(1) leaves out "..".
        for (const QString &row : rowTexts(m_left).mid(1))
            expected += row.toUtf8() + '\n';
        // Five entries and "..". Without this check an empty listing would match an empty file and
        // prove nothing.
        QCOMPARE(rowTexts(m_left).size(), 6);
        const QByteArray written = fileBytes(path(QStringLiteral("index.order")));
        QCOMPARE(written, expected);
        // The newline in front shows that the blank begins the line, so this name must not be the
        // first one in the file.
        QVERIFY(written.contains(QByteArray("\n lead.fb2\n")));
        QVERIFY(written.contains(QByteArray("trail.fb2 \n")));
        QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(fileBytes(path(QStringLiteral("index.name"))), QStringLiteral("Сказки").toUtf8());
    }

    void saveFailureShowsFileOpenError_data()
    {
        // `how` selects the obstacle that the test sets up. `failing` names the files that cannot
        // be written, in the order in which their warnings must appear: index.order before
        // index.name.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("failing");
        QTest::newRow("directory removed") << "removed" << QStringList({"index.order", "index.name"});
        QTest::newRow("index.order is a directory") << "blocked" << QStringList({"index.order"});
        QTest::newRow("read-only mount") << "readonly" << QStringList({"index.order", "index.name"});
    }

    void saveFailureShowsFileOpenError()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, failing);
        const QString dir = path(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(dir));
        // Declared out here so that the mount outlives the `if` block and is undone on every way
        // out of the function, early returns from failed checks included.
        std::unique_ptr<ReadOnlyMount> mount;
        if (how == QLatin1String("readonly")) {
            mount = std::make_unique<ReadOnlyMount>(dir, QStringList({QStringLiteral("a.fb2")}));
            if (!mount->ok())
                QSKIP("cannot mount a read-only tmpfs here (needs root and mount rights)");
        } else {
            makeEntries(dir, {QStringLiteral("a.fb2")});
            // A directory cannot be opened for writing as a file, so this blocks index.order alone
            // and leaves index.name writable.
            if (how == QLatin1String("blocked"))
                QVERIFY(QDir(dir).mkdir(QStringLiteral("index.order")));
        }
        QVERIFY(m_left->cd(dir));
        m_left->setCurrentRow(1);
        m_pair->leftName->setText(QStringLiteral("x"));
        QVERIFY(m_left->orderChanged);
        // Removed only now, after the panel has entered the directory and has a change to save;
        // earlier there would have been nothing to enter.
        if (how == QLatin1String("removed"))
            QVERIFY(QDir(dir).removeRecursively());

        QTest::keyClick(m_left, Qt::Key_S, Qt::ControlModifier);

        // One warning for each file that failed: an error on index.order does not stop the attempt
        // to write index.name.
        QCOMPARE(m_pair->prompt.boxes.size(), failing.size());
        for (int i = 0; i < failing.size(); ++i) {
            const ScriptedPrompt::Box &box = m_pair->prompt.boxes.at(i);
            QCOMPARE(box.kind, QStringLiteral("warning"));
            QCOMPARE(box.title, QStringLiteral("File open error"));
            // The path is escaped so that its dots and other special characters match literally.
            // The reason in red is matched by ".+" because its wording comes from the system and
            // differs from case to case.
            const QRegularExpression form(QLatin1String("^Can't open file: <b>")
                + QRegularExpression::escape(QDir(m_left->currentPath).filePath(failing.at(i)))
                + QLatin1String("</b><br><center><b><font color=#ff0000>.+</font></b></center>$"));
            QVERIFY2(form.match(box.text).hasMatch(), qPrintable(box.text));
        }
        QVERIFY(!m_left->orderChanged); // reset all the same
        if (how == QLatin1String("blocked"))
            QCOMPARE(fileBytes(QDir(dir).filePath(QStringLiteral("index.name"))), QByteArray("x"));
    }

    void enumerate_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<bool>("asAtRoot"); // the listing has no ".." row
        QTest::addColumn<QStringList>("after");

        // The order file puts b.fb2 first, so it gets number 1 although a.fb2 precedes it by name.
        QTest::newRow("by the order file") << QStringList({"a.fb2", "b.fb2"}) << QByteArray("b.fb2\na.fb2\n")
                                           << false << QStringList({"1-b.fb2", "2-a.fb2"});
        QTest::newRow("without ..") << QStringList({"7-x.fb2", "y.fb2"}) << QByteArray() << true
                                    << QStringList({"1-x.fb2", "2-y.fb2"});
        // "7-" and "3-" are digits followed by a dash and are replaced, so 3-a.fb2 becomes
        // 2-a.fb2. The "x" in "12x-" makes it part of the name, which gives 3-12x-c.fb2.
        QTest::newRow("old numbers replaced, directories too")
            << QStringList({"7-sub/", "3-a.fb2", "b.fb2", "12x-c.fb2"}) << QByteArray() << false
            << QStringList({"1-sub", "2-a.fb2", "3-12x-c.fb2", "4-b.fb2"});
        // The smallest count that needs three digits: the last number is 100, so the first is
        // written as 001. The next row adds ".." and must give the same result, since that row
        // takes no number.
        QTest::newRow("100 entries without ..")
            << plainEntries(100) << QByteArray() << true << numbered(100, 1, 3);
        QTest::newRow("100 entries and ..")
            << plainEntries(100) << QByteArray() << false << numbered(100, 1, 3);
        QTest::newRow("non-ASCII and blanks kept")
            << QStringList({"Война и мир.fb2", " lead.fb2", "trail.fb2 ", "日本語.txt"}) << QByteArray()
            << false << QStringList({"1- lead.fb2", "2-trail.fb2 ", "3-Война и мир.fb2", "4-日本語.txt"});
    }

    void enumerate()
    {
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, order);
        QFETCH(bool, asAtRoot);
        QFETCH(QStringList, after);
        // enter() tests for null, not for empty, so an empty value is turned into a null one here
        // to make sure that no order file is created.
        enter(entries, order.isEmpty() ? QByteArray() : order);
        if (asAtRoot) {
            // A listing at a file-system root has no ".." row.
            QCOMPARE(m_left->item(0)->text(), QStringLiteral(".."));
            // takeItem() removes the row from the list and hands its ownership to the caller, who
            // must delete it.
            delete m_left->takeItem(0);
        }
        // Editing the name raises `orderChanged`, so that the check after numbering can show that
        // it was cleared.
        m_pair->leftName->setText(QStringLiteral("changed"));
        QVERIFY(m_left->orderChanged);

        // Taken before the key is sent, because the rows change with the renaming. Old and new
        // names are then paired by position, row i with `after.at(i)`.
        const QStringList before = rowTexts(m_left);
        enumerateAnsweringYes();

        // Asked first, every rename listed.
        QCOMPARE(m_pair->prompt.boxes.size(), 1);
        const ScriptedPrompt::Box &question = m_pair->prompt.boxes.constFirst();
        QCOMPARE(question.kind, QStringLiteral("question"));
        QCOMPARE(question.title, QStringLiteral("Enumerate"));
        // `after` holds the new names in row order.
        QStringList listed;
        const QStringList entriesShown = before.mid(asAtRoot ? 0 : 1);
        for (int i = 0; i < entriesShown.size(); ++i)
            listed << entriesShown.at(i) + QStringLiteral("  ->  ") + after.at(i);
        // A name that would stay the same is not listed in the question, so pairs with equal sides
        // are dropped from the expectation.
        listed.removeIf([](const QString &line) {
            const QStringList names = line.split(QStringLiteral("  ->  "));
            return names.first() == names.last();
        });
        QCOMPARE(question.list, listed);
        m_pair->prompt.boxes.clear();
        // Sorted only now: the pairing above needed row order, while the names on disk are
        // compared as a sorted list.
        after.sort();
        QStringList expectedDisk = after;
        // In the row that starts with an index.order, its absence from this list shows that
        // numbering removes the order file: the numbers now carry the order. The edited collection
        // name is not written either.
        QCOMPARE(namesOnDisk(m_dir->path()), expectedDisk);
        QVERIFY(!m_left->orderChanged);
        // mid(1) is right for the root case too, since listing the directory again brings the ".."
        // row back. That is also why it is taken out once more below.
        QCOMPARE(rowTexts(m_left).mid(1), after); // listed again, in name order

        // A second run has nothing left to rename.
        if (asAtRoot)
            delete m_left->takeItem(0);
        QTest::keyClick(m_left, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(namesOnDisk(m_dir->path()), expectedDisk);
    }

    void unEnumerate()
    {
        // Seven rows: numbers of one digit are the program's, "01-" is not.
        const QStringList entries = {"01-a.fb2", "2-b.fb2", "c.fb2", "12x-d.fb2", "3-Ёж/", "4- blank.fb2"};
        // Six entries and ".." make the seven rows, so a number is one digit wide. "01-" has two
        // digits and "12x-" is not a number, which leaves three names to change.
        enter(entries, QByteArray("2-b.fb2\n01-a.fb2\n"));
        m_pair->leftName->setText(QStringLiteral("changed"));

        unEnumerateAnsweringYes();

        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(m_pair->prompt.boxes.size(), 1);
        QCOMPARE(m_pair->prompt.boxes.constFirst().title, QStringLiteral("Unenumerate"));
        QVERIFY(m_pair->prompt.boxes.constFirst().text.startsWith(
            "Rename 3 entries in <b>" + richPath(m_dir->path()) + "</b>?"));
        // The pairs follow the rows: the directory first, then the file placed by index.order,
        // then the unplaced one. 01-a.fb2 is missing because its name stays.
        QCOMPARE(m_pair->prompt.boxes.constFirst().list,
            QStringList({"3-Ёж  ->  Ёж", "2-b.fb2  ->  b.fb2", "4- blank.fb2  ->   blank.fb2"}));
        QCOMPARE(namesOnDisk(m_dir->path()),
            QStringList({" blank.fb2", "01-a.fb2", "12x-d.fb2", "b.fb2", "c.fb2", "index.order", "Ёж"}));
        QVERIFY(!m_left->orderChanged);
        // The list's order, numbers stripped, is kept in the order file. A
        // name with a leading blank cannot match its trimmed line, so it is
        // listed unplaced, after the ordered files.
        QCOMPARE(fileBytes(path(QStringLiteral("index.order"))),
            QStringLiteral("Ёж\nb.fb2\n01-a.fb2\n blank.fb2\n12x-d.fb2\nc.fb2\n").toUtf8());
        QCOMPARE(rowTexts(m_left),
            QStringList({"..", "Ёж", "b.fb2", "01-a.fb2", "12x-d.fb2", "c.fb2", " blank.fb2"}));
        // And back: numbering what was un-numbered gives every entry a number.
        enumerateAnsweringYes();
        // Six entries, not seven: numbering has removed the index.order that un-numbering wrote.
        QCOMPARE(namesOnDisk(m_dir->path()).size(), 6);
        for (const QString &name : namesOnDisk(m_dir->path()))
            QVERIFY2(QRegularExpression(QStringLiteral("^[1-6]-")).match(name).hasMatch(), qPrintable(name));
    }

    // No renames nothing and writes nothing, for either key; so does Enter,
    // the default: Ctrl+E then Enter in a computer folder renamed all of it.
    void answeringNoRenamesNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("enter"); // the default answer instead of No
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("listed");
        // Given in reverse name order, so that the expected numbers can only come from the order
        // of the listing: a.fb2 gets 1 and b.fb2 gets 2.
        const QStringList plain = {"b.fb2", "a.fb2"};
        const QStringList toNumbers = {"a.fb2  ->  1-a.fb2", "b.fb2  ->  2-b.fb2"};
        const QStringList numbered = {"1-b.fb2", "2-a.fb2"};
        const QStringList offNumbers = {"1-b.fb2  ->  b.fb2", "2-a.fb2  ->  a.fb2"};
        QTest::newRow("Ctrl+E, No") << int(Qt::Key_E) << false << plain << toNumbers;
        QTest::newRow("Ctrl+E, Enter") << int(Qt::Key_E) << true << plain << toNumbers;
        QTest::newRow("Ctrl+W, No") << int(Qt::Key_W) << false << numbered << offNumbers;
        QTest::newRow("Ctrl+W, Enter") << int(Qt::Key_W) << true << numbered << offNumbers;
    }

    void answeringNoRenamesNothing()
    {
        QFETCH(int, key);
        QFETCH(bool, enter);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, listed);
        // `this->` is needed because the fetched bool `enter` hides the method of the same name.
        // "stale" matches no entry, so it does not affect the order, and finding it unchanged
        // later proves that index.order was not rewritten.
        this->enter(entries, QByteArray("stale\n"));
        m_pair->leftName->setText(QStringLiteral("changed"));
        // With nothing queued, the prompt gives the question's default answer, which stands for
        // pressing Enter.
        if (!enter)
            m_pair->prompt.answers.enqueue(int(UserPrompt::No));

        QTest::keyClick(m_left, Qt::Key(key), Qt::ControlModifier);

        QCOMPARE(m_pair->prompt.boxes.size(), 1);
        QCOMPARE(m_pair->prompt.boxes.constFirst().list, listed);
        // The order file can simply be appended after sorting, because "index.order" sorts behind
        // all the names used here.
        entries.sort();
        QCOMPARE(namesOnDisk(m_dir->path()), entries + QStringList({"index.order"}));
        QCOMPARE(fileBytes(path(QStringLiteral("index.order"))), QByteArray("stale\n"));
        // The refused operation must leave the edit marked as unsaved.
        QVERIFY(m_left->orderChanged);
    }

    // Hidden entries are the computer's settings and system folders: neither
    // key renames them, whatever their place in the list, and they take no
    // number: the visible entries are numbered from 1.
    void hiddenEntriesKeepTheirNames()
    {
        settings().hide_files = QString(); // listed, as a hidden file named in index.order is
        enter({".config/", ".profile", "b.fb2", "a.fb2"});
        // The hidden entries take rows 1 and 2, so a.fb2 is in row 3 and still has to receive
        // number 1.
        QCOMPARE(rowTexts(m_left), QStringList({"..", ".config", ".profile", "a.fb2", "b.fb2"}));

        enumerateAnsweringYes();
        QCOMPARE(m_pair->prompt.boxes.constFirst().list,
            QStringList({"a.fb2  ->  1-a.fb2", "b.fb2  ->  2-b.fb2"}));
        QCOMPARE(namesOnDisk(m_dir->path()), QStringList({".config", ".profile", "1-a.fb2", "2-b.fb2"}));

        // Emptied so that constFirst() below is the second question and not the first one again.
        m_pair->prompt.boxes.clear();
        unEnumerateAnsweringYes();
        QCOMPARE(m_pair->prompt.boxes.constFirst().list,
            QStringList({"1-a.fb2  ->  a.fb2", "2-b.fb2  ->  b.fb2"}));
        QCOMPARE(namesOnDisk(m_dir->path()), QStringList({".config", ".profile", "a.fb2", "b.fb2"}));
    }

    // Unenumerate keeps the order in index.order on the reader, where the
    // collections are built from it, and in a computer folder only when the
    // user had saved an order there already.
    void unEnumerateOrderFileOnlyWhereWanted_data()
    {
        // Null and empty differ in both columns: null stands for a file that does not exist,
        // before the key in `order` and after it in `after`.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("order"); // null: no order file before
        QTest::addColumn<QByteArray>("after"); // null: no order file after
        QTest::newRow("computer, no order file") << int(Filesystem) << QByteArray() << QByteArray();
        QTest::newRow("computer, saved order") << int(Filesystem) << QByteArray("2-b\n1-a\n") << QByteArray("b\na\n");
        QTest::newRow("reader") << int(InternalMemory) << QByteArray() << QByteArray("a\nb\n");
        QTest::newRow("card, saved order") << int(SdCard) << QByteArray("2-b\n1-a\n") << QByteArray("b\na\n");
    }

    void unEnumerateOrderFileOnlyWhereWanted()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, order);
        QFETCH(QByteArray, after);
        enter({"1-a", "2-b"}, order);
        // Only the mode is changed and the directory stays the temporary one, so the rules for
        // reader and card are checked without a device.
        m_left->mode = PanelMode(mode);

        unEnumerateAnsweringYes();

        QCOMPARE(QFileInfo::exists(path(QStringLiteral("index.order"))), !after.isNull());
        if (!after.isNull())
            QCOMPARE(fileBytes(path(QStringLiteral("index.order"))), after);
        // Two rows even where index.order now exists: the order file is not shown as an entry.
        QCOMPARE(rowTexts(m_left).mid(1).size(), 2);
        QVERIFY(!m_left->orderChanged);
    }

    // On the computer's side the question says whose files these are.
    void questionNamesTheComputersFiles_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("warned");
        QTest::newRow("Ctrl+E, computer") << int(Qt::Key_E) << int(Filesystem) << QStringList({"a", "b"}) << true;
        QTest::newRow("Ctrl+W, computer") << int(Qt::Key_W) << int(Filesystem) << QStringList({"1-a", "2-b"}) << true;
        QTest::newRow("Ctrl+E, reader") << int(Qt::Key_E) << int(InternalMemory) << QStringList({"a", "b"}) << false;
        QTest::newRow("Ctrl+W, card") << int(Qt::Key_W) << int(SdCard) << QStringList({"1-a", "2-b"}) << false;
    }

    void questionNamesTheComputersFiles()
    {
        QFETCH(int, key);
        QFETCH(int, mode);
        QFETCH(QStringList, entries);
        QFETCH(bool, warned);
        enter(entries);
        m_left->mode = PanelMode(mode);
        // Only the wording is checked here, so the answer is No and the names on disk must come
        // through unchanged.
        m_pair->prompt.answers.enqueue(int(UserPrompt::No));
        QTest::keyClick(m_left, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(m_pair->prompt.boxes.size(), 1);
        // The whole text is compared, so for the reader and the card the test also shows that the
        // warning is absent.
        QString text = "Rename 2 entries in <b>" + richPath(m_dir->path()) + "</b>?";
        if (warned)
            text += "<br><br><b><font color=#ff0000>These are the computer's own files, not the "
                    "reader's.</font></b>";
        QCOMPARE(m_pair->prompt.boxes.constFirst().text, text);
        entries.sort();
        QCOMPARE(namesOnDisk(m_dir->path()), entries);
    }

    // Only a number of the listing's width followed by "-" is the program's:
    // "2-nd Edition" in a listing of twelve rows was never numbered.
    void onlyTheProgramsNumbersAreTakenOff()
    {
        // With eleven entries a number is two digits wide. Only "03-" fits: "2-" and "7-" are too
        // short and "1984-" is too long.
        QStringList entries = {"2-nd Edition.fb2", "1984-Orwell.fb2", "03-x.fb2", "7-.fb2"};
        for (int i = 0; i < 7; ++i)
            entries << QStringLiteral("%1.fb2").arg(QChar(u'a' + i));
        m_left->mode = InternalMemory; // where the order is kept in index.order
        enter(entries); // eleven entries: two digits

        unEnumerateAnsweringYes();
        QCOMPARE(m_pair->prompt.boxes.constFirst().list, QStringList({"03-x.fb2  ->  x.fb2"}));
        QVERIFY(QFile::exists(path(QStringLiteral("2-nd Edition.fb2"))));
        QVERIFY(QFile::exists(path(QStringLiteral("1984-Orwell.fb2"))));
        QVERIFY(QFile::exists(path(QStringLiteral("x.fb2"))));

        m_pair->prompt.boxes.clear();
        // The names left alone before now get a number in front of their own, so "2-nd
        // Edition.fb2" becomes "03-2-nd Edition.fb2". Taking off exactly two digits and the dash
        // later restores it.
        enumerateAnsweringYes(); // in the order just saved
        QVERIFY(QFile::exists(path(QStringLiteral("01-x.fb2"))));
        QVERIFY(QFile::exists(path(QStringLiteral("02-1984-Orwell.fb2"))));
        QVERIFY(QFile::exists(path(QStringLiteral("03-2-nd Edition.fb2"))));
        QVERIFY(QFile::exists(path(QStringLiteral("04-7-.fb2"))));
        // Numbered again: the program's own numbers are recognised.
        unEnumerateAnsweringYes();
        QVERIFY(QFile::exists(path(QStringLiteral("2-nd Edition.fb2"))));
        QVERIFY(QFile::exists(path(QStringLiteral("1984-Orwell.fb2"))));
    }

    void enumerateRoundTripKeepsOrder()
    {
        enter({"a.fb2", "b.fb2", "c.fb2", "sub/"}, QByteArray("sub\nc.fb2\na.fb2\nb.fb2\n"));
        m_left->mode = InternalMemory; // a computer folder gets no order file back
        const QStringList rows = {"..", "sub", "c.fb2", "a.fb2", "b.fb2"};
        QCOMPARE(rowTexts(m_left), rows);

        enumerateAnsweringYes();
        // index.order is gone at this point, so the order survives in the numbers alone, and
        // un-numbering has to rebuild the file from them.
        QCOMPARE(namesOnDisk(m_dir->path()), QStringList({"1-sub", "2-c.fb2", "3-a.fb2", "4-b.fb2"}));
        unEnumerateAnsweringYes();

        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(namesOnDisk(m_dir->path()), QStringList({"a.fb2", "b.fb2", "c.fb2", "index.order", "sub"}));
        // The same bytes that the test started with.
        QCOMPARE(fileBytes(path(QStringLiteral("index.order"))), QByteArray("sub\nc.fb2\na.fb2\nb.fb2\n"));
        QCOMPARE(rowTexts(m_left), rows);
        QVERIFY(!m_left->orderChanged);
    }

    void unEnumerateWithoutOrderFileRenamesNothing()
    {
        enter({"1-b.fb2", "2-a.fb2"});
        // An order file that cannot be replaced: the directory is in its way.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("index.order")));

        unEnumerateAnsweringYes();

        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts().constFirst().startsWith(QStringLiteral("File open error: Can't open file: <b>")),
            qPrintable(boxTexts().constFirst()));
        // Both names keep their numbers, so the order file is opened before the first rename, and
        // failing there stops the whole operation. Otherwise the order held in the numbers would
        // be lost.
        QCOMPARE(namesOnDisk(m_dir->path()), QStringList({"1-b.fb2", "2-a.fb2", "index.order"}));
    }

    void failingRenameStopsNumbering_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("disk");

        // Numbering goes row by row and stops at the first failure: "a" is already 1-a, "b" fails,
        // and "c" is never reached.
        QTest::newRow("entry vanished") << "vanish"
                                        << "Rename error: Can't rename: <b>b</b> to <b>2-b</b>"
                                        << QStringList({"1-a", "c", "index.order"});
        QTest::newRow("target taken by a hidden entry")
            << "taken"
            << "Rename error: Can't rename: <b>b</b> to <b>2-b</b>"
            << QStringList({"1-a", "2-b", "b", "c", "index.order"});
        // "0-a" has become "a" before "1-b" runs into the existing "b".
        QTest::newRow("un-numbering onto an existing name")
            << "unnumber"
            << "Rename error: Can't rename: <b>1-b</b> to <b>b</b>"
            << QStringList({"1-b", "a", "b", "c", "index.order"});
    }

    void failingRenameStopsNumbering()
    {
        QFETCH(QString, how);
        QFETCH(QString, box);
        QFETCH(QStringList, disk);
        // Hidden before the directory is entered, so that 2-b is on disk but not in the list, and
        // the collision shows only at the rename itself.
        if (how == QLatin1String("taken")) {
            settings().hide_files = QStringLiteral("2-b");
            makeEntries(m_dir->path(), {QStringLiteral("2-b")});
        }
        if (how == QLatin1String("unnumber"))
            enter({"0-a", "1-b", "b", "c"}, QByteArray("0-a\n1-b\nb\nc\n"));
        else
            enter({"a", "b", "c"}, QByteArray("a\nb\nc\n"));
        m_pair->leftName->setText(QStringLiteral("changed"));
        // Deleted after the listing, so the panel still has a row for "b" and tries to rename it.
        if (how == QLatin1String("vanish"))
            QVERIFY(QFile::remove(path(QStringLiteral("b"))));

        if (how == QLatin1String("unnumber"))
            unEnumerateAnsweringYes();
        else
            enumerateAnsweringYes();

        QCOMPARE(boxTexts(), QStringList({box}));
        QCOMPARE(namesOnDisk(m_dir->path()), disk);
        // Nothing replaced, nothing rolled back, the order file and flag kept.
        if (how == QLatin1String("taken"))
            QCOMPARE(fileBytes(path(QStringLiteral("2-b"))), QByteArray("2-b"));
        // Each file made for the test holds its own name as its content, so a replaced "b" would
        // read "1-b" here.
        if (how == QLatin1String("unnumber"))
            QCOMPARE(fileBytes(path(QStringLiteral("b"))), QByteArray("b"));
        QVERIFY(m_left->orderChanged);
        // The list is refreshed after a failure too: in the two numbering cases the first name is
        // "1-a", which exists only since the key was pressed.
        QVERIFY(rowTexts(m_left).contains(disk.first()));
    }

    void hugeOrderFile()
    {
        // 10 MB: the names that matter first, then a long line and junk.
        QByteArray order("c\nb\n");
        order += QByteArray(3 * 1024 * 1024, 'x') + '\n';
        while (order.size() < 10 * 1024 * 1024)
            order += "junk entry that names nothing\n";
        enter({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, order);
        // "c" and "b" are placed by the file. "a" is not named in it and follows after them.
        QCOMPARE(rowTexts(m_left), QStringList({"..", "c", "b", "a"}));

        QTest::keyClick(m_left, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(boxTexts(), QStringList());
        // Saving writes the rows alone, so the 10 MB shrink to six bytes and none of the junk is
        // carried over.
        QCOMPARE(fileBytes(path(QStringLiteral("index.order"))), QByteArray("c\nb\na\n"));

        QFile f(path(QStringLiteral("index.order")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(order);
        // Closed by hand because `f` lives until the end of the function, and the data has to be
        // on disk before the key is handled.
        f.close();
        enumerateAnsweringYes();
        // index.name comes from the Ctrl+S above and stays, while the huge index.order is removed
        // by the numbering.
        QCOMPARE(namesOnDisk(m_dir->path()), QStringList({"1-c", "2-b", "3-a", "index.name"}));
    }
};

// Supplies main() with the application object that the panel's widgets need. The .moc include
// after it is required because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestOrderFiles)
#include "tst_orderfiles.moc"
