// The panel's file operations driven by their keys: what the confirmation
// shows, what is marked afterwards, what the panels list, and the in-place
// rename and make-directory dialogs.

#include "panelpair.h"

#include "core/settings.h"
#include "ui/confirm.h"
#include "ui/logwidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

// What a confirmation showed. If none appeared, shown stays false and the texts stay empty.
struct ConfirmSeen
{
    bool shown = false;
    QString t1, t3, list;
};

// Answers the next confirmation as soon as it runs, noting what it showed.
void answerConfirm(ConfirmSeen *seen, bool accept)
{
    // Must be called before the key press, because the dialog's own event loop blocks the test
    // until it is answered; the timer then fires inside that loop. With no Confirm dialog open it
    // does nothing. The lambda writes through seen, so that object has to live until the timer has
    // fired.
    QTimer::singleShot(0, qApp, [seen, accept] {
        auto *dialog = qobject_cast<Confirm *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen->shown = true;
        seen->t1 = dialog->t1()->text();
        seen->t3 = dialog->t3()->text();
        seen->list = dialog->flist()->toPlainText();
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

// Each test gets a fresh source folder in the left panel and an empty target folder in the right
// one. Keys go to the left panel, confirmations are answered by a timer set beforehand, and other
// boxes by answers queued in the pair's prompt.
class TestFileOpsPanel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PanelPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed from m_pair, which owns the window; valid only between init and cleanup.
    FPanel *m_left = nullptr;
    FPanel *m_right = nullptr;
    QString m_src, m_dst;

    // Marks by the text of the rows. Names that are not listed are passed over silently, and the
    // order of marking is that of the rows, not of the argument.
    void mark(const QStringList &names)
    {
        for (int r = 0; r < m_left->count(); ++r) {
            if (names.contains(m_left->item(r)->text()))
                m_left->markItem(m_left->item(r));
        }
    }
    // Focus is set each time, since a closed dialog, a report or the other panel may hold it.
    void press(int key)
    {
        m_left->setFocus();
        QTest::keyClick(m_left, Qt::Key(key));
    }
    // An open report is a child of the left panel; null means that none is open.
    LogWidget *openLog() const { return m_left->findChild<LogWidget *>(); }
    // F4 on the current entry of the left panel, `typed` and Enter.
    void renameCurrentTo(const QString &typed)
    {
        press(Qt::Key_F4);
        auto *editor = m_left->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Selecting everything makes the typed text replace the old name and not join it.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor may be removed only when events run, so the check retries until it is gone or
        // hidden.
        QTRY_VERIFY(!m_left->viewport()->findChild<QLineEdit *>() || !editor->isVisible());
    }

private slots:
    void init()
    {
        // Settings are shared by the whole process; without the reset, a cap set by one test would
        // still apply in the next.
        settings().resetSettingsToDefaults();
        settings().html_report = false;
        m_dir = std::make_unique<QTemporaryDir>();
        m_src = m_dir->filePath("src");
        m_dst = m_dir->filePath("dst");
        // "d1/" comes before "d1/in.txt" because makeEntries does not create the folder for a
        // file. Each file holds its own name, which later tells the files apart after a rename.
        makeEntries(m_src, {"d1/", "d1/in.txt", "d2/", "a.txt", "b.txt", "c.txt"});
        QDir().mkpath(m_dst);
        m_pair = std::make_unique<PanelPair>();
        m_left = m_pair->left;
        m_right = m_pair->right;
        QVERIFY(m_right->cd(m_dst));
        QVERIFY(m_left->cd(m_src));
        // Fixes the row numbers the tests rely on: folders come before files, so row 3 is a.txt,
        // row 4 b.txt and row 5 c.txt.
        QCOMPARE(rowTexts(m_left), QStringList({"..", "d1", "d2", "a.txt", "b.txt", "c.txt"}));
    }
    void cleanup()
    {
        // A test may leave its report open. It is deleted while its parent panel still exists, and
        // the panels go before the folder they show.
        delete openLog();
        m_pair.reset();
        m_dir.reset();
    }

    void copyMarkedEntries()
    {
        mark({"c.txt", "d1", "a.txt"});
        m_left->setCurrentRow(4); // ignored while entries are marked
        ConfirmSeen seen;
        answerConfirm(&seen, true);
        press(Qt::Key_F5);
        QVERIFY(seen.shown);
        QCOMPARE(seen.t1, QStringLiteral("Copy 3 files and folders from:"));
        QCOMPARE(seen.t3, QStringLiteral("These will be copied:"));
        // The texts are counted without empty parts, so a trailing line break does not matter.
        QCOMPARE(seen.list.split('\n', Qt::SkipEmptyParts).size(), 3);
        QVERIFY(m_left->markedNames.isEmpty());
        QCOMPARE(rowTexts(m_right), QStringList({"..", "d1", "a.txt", "c.txt"}));
        QCOMPARE(namesOnDisk(m_dst + "/d1"), QStringList {"in.txt"});
        // Copying leaves the source listing whole: "..", two folders and three files.
        QCOMPARE(rowTexts(m_left).size(), 6);
        QVERIFY(!openLog()); // all went well: the report closed by itself
    }

    void confirmationListIsCapped_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("skippedLine");
        const QStringList five {"d1", "d2", "a.txt", "b.txt", "c.txt"};
        // With five marked and a cap of 3, three names are listed and one closing line says there
        // are more, which makes 4 lines. Exactly three marked fit without that line. A cap of 0
        // means no limit, so all five are shown.
        QTest::newRow("five of three") << 3 << five << 4 << true;
        QTest::newRow("exactly three") << 3 << QStringList {"a.txt", "b.txt", "c.txt"} << 3 << false;
        QTest::newRow("no cap") << 0 << five << 5 << false;
    }
    void confirmationListIsCapped()
    {
        QFETCH(int, max);
        QFETCH(QStringList, marked);
        settings().conf_max_files = max;
        mark(marked);
        ConfirmSeen seen;
        answerConfirm(&seen, false);
        press(Qt::Key_F6);
        QVERIFY(seen.shown);
        QCOMPARE(seen.t1, QStringLiteral("Move %1 files and folders from:").arg(marked.size()));
        const QStringList lines = seen.list.split('\n', Qt::SkipEmptyParts);
        QTEST(int(lines.size()), "lines");
        // Compared with the row's bool, so the closing line must also be absent where nothing was
        // left out.
        QTEST(lines.last() == QStringLiteral("... more files/folders not listed"), "skippedLine");
        // Rejected: nothing moved, marks kept.
        QCOMPARE(namesOnDisk(m_dst), QStringList());
        QCOMPARE(int(m_left->markedNames.size()), marked.size());
    }

    void nothingChosenDoesNothing()
    {
        // The parent entry is not something to copy, so with no marks F5 has nothing to work on.
        m_left->setCurrentRow(0); // ".."
        ConfirmSeen seen;
        answerConfirm(&seen, true);
        press(Qt::Key_F5);
        // No dialog opened, so the timer is still waiting. Letting it run here, where it finds no
        // dialog, makes the check meaningful and keeps it from answering the Delete confirmation
        // that follows.
        QTest::qWait(0);
        QVERIFY(!seen.shown);
        QCOMPARE(namesOnDisk(m_dst), QStringList());

        // Delete still asks, about nothing.
        answerConfirm(&seen, true);
        press(Qt::Key_Delete);
        QVERIFY(seen.shown);
        QCOMPARE(seen.t3, QStringLiteral("Delete 0 files and folders:"));
        // Accepting the empty deletion must leave all five entries.
        QCOMPARE(namesOnDisk(m_src).size(), 5);
    }

    void moveRefreshesBothPanels()
    {
        mark({"d2", "b.txt"});
        ConfirmSeen seen;
        answerConfirm(&seen, true);
        press(Qt::Key_F6);
        QCOMPARE(rowTexts(m_left), QStringList({"..", "d1", "a.txt", "c.txt"}));
        QCOMPARE(rowTexts(m_right), QStringList({"..", "d2", "b.txt"}));
    }

    // A skipped entry stays marked and keeps the report open for OK.
    void skippedEntryKeepsReportOpen()
    {
        makeEntries(m_dst, {"a.txt"});
        // The file was made behind the panel's back, so the right panel has to list its folder
        // again.
        m_right->refresh();
        mark({"a.txt", "b.txt"});
        // Answers the question about the a.txt that already exists in the target.
        m_pair->prompt.answers.enqueue(int(UserPrompt::No));
        ConfirmSeen seen;
        answerConfirm(&seen, true);
        press(Qt::Key_F5);
        // Only the mark of the finished b.txt is cleared, so what remains marked is what was not
        // done.
        QCOMPARE(sortedMarks(m_left), QStringList {"a.txt"});
        QCOMPARE(fileBytes(m_dst + "/a.txt"), QByteArray("a.txt"));
        LogWidget *log = openLog();
        QVERIFY(log);
        // The work is over: the report can be closed with OK and there is nothing left to cancel.
        QVERIFY(log->okButton()->isEnabled());
        QVERIFY(!log->cancelButton()->isEnabled());
        QVERIFY(log->textView()->toPlainText().contains("a.txt ... SKIP"));
    }

    void deleteMarkedEntries()
    {
        // With this setting, deleting a folder that has content asks a second time. Only d1
        // qualifies, since it holds in.txt, so one answer is queued and one title is expected.
        settings().conf_non_empty_dirs = true;
        mark({"d1", "c.txt"});
        m_pair->prompt.answers.enqueue(int(UserPrompt::Yes));
        ConfirmSeen seen;
        answerConfirm(&seen, true);
        press(Qt::Key_F8);
        QCOMPARE(seen.t1, QStringLiteral("Directory:"));
        QCOMPARE(seen.t3, QStringLiteral("Delete 2 files and folders:"));
        QCOMPARE(m_pair->prompt.titles(), QStringList {"Confirmation"});
        QCOMPARE(rowTexts(m_left), QStringList({"..", "d2", "a.txt", "b.txt"}));
        QVERIFY(m_left->markedNames.isEmpty());
    }

    void makeDirectory()
    {
        m_pair->prompt.answers.enqueue(QStringLiteral("new one"));
        press(Qt::Key_F7);
        QCOMPARE(m_pair->prompt.boxes.last().title, QStringLiteral("Create directory"));
        // The cursor moves to the new folder.
        QCOMPARE(m_left->currentItem()->text(), QStringLiteral("new one"));
        QVERIFY(QFileInfo(m_src + "/new one").isDir());

        // The name is taken by a file, so the folder cannot be created and a warning follows the
        // input box; last() therefore is the warning.
        m_pair->prompt.answers.enqueue(QStringLiteral("a.txt"));
        press(Qt::Key_F7);
        QCOMPARE(m_pair->prompt.boxes.last().kind, QStringLiteral("warning"));
        QCOMPARE(m_pair->prompt.boxes.last().title, QStringLiteral("Directory error"));
        QCOMPARE(m_pair->prompt.boxes.last().text,
            QStringLiteral("Can't create directory: <b><font color=#0000ff>a.txt</font></b>"));

        const int boxes = m_pair->prompt.boxes.size();
        press(Qt::Key_F7); // cancelled: no answer queued
        // Only the input box is added: cancelling brings no warning. The six entries are the
        // original five and "new one".
        QCOMPARE(m_pair->prompt.boxes.size(), boxes + 1);
        QCOMPARE(namesOnDisk(m_src).size(), 6);
    }

    void renameInPlace_data()
    {
        QTest::addColumn<int>("endKey");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("enter renames, keeps the mark") << int(Qt::Key_Return) << "renamed.txt"
                                                       << "renamed.txt";
        // In the two rows that rename nothing, the entry must keep its old name, its mark and its
        // content.
        QTest::newRow("escape leaves it") << int(Qt::Key_Escape) << "renamed.txt"
                                          << "b.txt";
        QTest::newRow("existing name refused") << int(Qt::Key_Return) << "c.txt"
                                               << "b.txt";
    }
    void renameInPlace()
    {
        QFETCH(int, endKey);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        mark({"b.txt"});
        // Row 4 is b.txt, the entry that was marked.
        m_left->setCurrentRow(4);
        QSignalSpy info(m_left, &FPanel::infoReq);
        press(Qt::Key_F4);
        auto *editor = m_left->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key(endKey));
        QTRY_VERIFY(!m_left->viewport()->findChild<QLineEdit *>() || !editor->isVisible());
        // The entry is renamed where it stands: it stays in row 4, although a sorted listing would
        // put renamed.txt after c.txt.
        QCOMPARE(m_left->item(4)->text(), shown);
        QVERIFY(QFileInfo::exists(m_src + "/" + shown));
        // The content is the name the file was created with, so it proves that this is the old
        // b.txt, and the next check that c.txt was not overwritten.
        QCOMPARE(fileBytes(m_src + "/" + shown), QByteArray("b.txt"));
        QCOMPARE(fileBytes(m_src + "/c.txt"), QByteArray("c.txt"));
        QCOMPARE(sortedMarks(m_left), QStringList {shown});
        QCOMPARE(namesOnDisk(m_src).size(), 5);
        // The information frame is told about the entry under its new name.
        const QString infoName = info.isEmpty() ? QStringLiteral("b.txt") : info.last().at(2).toString();
        QCOMPARE(infoName, shown);
    }

    // Both panels on one folder: a change made in the left one shows in the
    // right one at once, its cursor staying on its entry (or its row).
    void otherPanelOnTheSameFolderFollows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("cursor");
        // The right panel starts with its cursor on b.txt in row 4. After a rename the cursor
        // follows the entry to z.txt, now sorted last. After the deletion the entry is gone, so
        // the row is kept and the cursor lands on c.txt. Enumerate puts each entry's position
        // before its name, so b.txt, the fourth after "..", becomes 4-b.txt.
        QTest::newRow("F4")
            << "rename" << QStringList {"..", "d1", "d2", "a.txt", "c.txt", "z.txt"} << "z.txt";
        QTest::newRow("F7")
            << "mkdir" << QStringList {"..", "d1", "d2", "new", "a.txt", "b.txt", "c.txt"} << "b.txt";
        QTest::newRow("F8") << "delete" << QStringList {"..", "d1", "d2", "a.txt", "c.txt"} << "c.txt";
        QTest::newRow("Enumerate")
            << "enumerate" << QStringList {"..", "1-d1", "2-d2", "3-a.txt", "4-b.txt", "5-c.txt"} << "4-b.txt";
        QTest::newRow("Save order")
            << "save" << QStringList {"..", "d1", "d2", "b.txt", "a.txt", "c.txt"} << "b.txt";
    }
    void otherPanelOnTheSameFolderFollows()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, rows);
        QFETCH(QString, cursor);
        QVERIFY(m_right->cd(m_src));
        m_right->setCurrentRow(4);
        QCOMPARE(m_right->currentItem()->text(), QStringLiteral("b.txt"));
        m_left->setCurrentRow(4);
        // Serves as the context of the connections: when it is destroyed at the end of the test
        // they end too, and the lambdas never use the list after it is gone.
        QObject listener;
        QList<FPanel *> asked; // the panels the information frame heard from, in turn
        for (FPanel *panel : {m_left, m_right})
            connect(panel, &FPanel::infoReq, &listener, [&asked](FPanel *from) { asked << from; });
        if (change == "rename") {
            renameCurrentTo("z.txt");
        } else if (change == "mkdir") {
            m_pair->prompt.answers.enqueue(QStringLiteral("new"));
            press(Qt::Key_F7);
        } else if (change == "delete") {
            ConfirmSeen seen;
            answerConfirm(&seen, true);
            press(Qt::Key_F8);
        } else if (change == "enumerate") {
            // Enumerating asks first, and this answer lets it go ahead.
            m_pair->prompt.answers.enqueue(int(UserPrompt::Yes));
            m_left->setFocus();
            QTest::keyClick(m_left, Qt::Key_E, Qt::ControlModifier);
        } else {
            m_left->setFocus();
            // Shift+Up moves b.txt above a.txt in the left panel only; Ctrl+S saves that order,
            // and only then can the right panel pick it up from the folder.
            QTest::keyClick(m_left, Qt::Key_Up, Qt::ShiftModifier);
            QTest::keyClick(m_left, Qt::Key_S, Qt::ControlModifier);
        }
        QCOMPARE(rowTexts(m_right), rows);
        QCOMPARE(m_right->currentItem()->text(), cursor);
        // The information frame stays with the panel the user works in.
        QVERIFY(asked.contains(m_right));
        QCOMPARE(asked.last(), m_left);
    }

    // Unsaved order changes in the other panel are not thrown away.
    void otherPanelWithUnsavedOrderIsLeftAlone()
    {
        QVERIFY(m_right->cd(m_src));
        // Row 5 is c.txt; moving it up gives the order a, c, b, which exists only in the right
        // panel until it is saved.
        m_right->setCurrentRow(5);
        m_right->setFocus();
        QTest::keyClick(m_right, Qt::Key_Up, Qt::ShiftModifier);
        QVERIFY(m_right->orderChanged);
        const QStringList unsaved = rowTexts(m_right);
        m_pair->prompt.answers.enqueue(QStringLiteral("new"));
        press(Qt::Key_F7);
        // The folder is there on disk, yet the right panel does not list it: a refresh would have
        // discarded its order.
        QVERIFY(QFileInfo(m_src + "/new").isDir());
        QCOMPARE(rowTexts(m_right), unsaved);
    }

    // An entry named in index.order keeps its place there under its new
    // name, after listing the folder again too.
    void renameKeepsThePlaceInTheOrder()
    {
        QFile order(m_src + "/index.order");
        QVERIFY(order.open(QIODevice::WriteOnly));
        order.write("c.txt\nb.txt\na.txt\n");
        // Closed before the refresh, so that the content is on disk when the panel reads it.
        order.close();
        m_left->refresh();
        // Entries named in the file follow its order; the folders, which it does not name, still
        // come first.
        QCOMPARE(rowTexts(m_left), QStringList({"..", "d1", "d2", "c.txt", "b.txt", "a.txt"}));
        m_left->setCurrentRow(4);
        renameCurrentTo("z.txt");
        // Only the renamed line changes. Had it been left as b.txt, the file would no longer match
        // an entry, and z.txt would lose its place between c.txt and a.txt at the next listing.
        QCOMPARE(fileBytes(m_src + "/index.order"), QByteArray("c.txt\nz.txt\na.txt\n"));
        m_left->refresh();
        QCOMPARE(rowTexts(m_left), QStringList({"..", "d1", "d2", "c.txt", "z.txt", "a.txt"}));
    }
};

QTEST_MAIN(TestFileOpsPanel)
#include "tst_fileopspanel.moc"
