// Marking entries by keys, mouse and pattern, and the panel's key dispatch,
// driven through real key and mouse events on two wired panels.

#include "panelpair.h"

#include "core/settings.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Listed as: .., sub1, sub2, B.FB2, a.fb2, b.fb2, c.txt (rows 0 to 6).
const QStringList kTree = {QStringLiteral("sub1/"), QStringLiteral("sub2/"), QStringLiteral("a.fb2"),
    QStringLiteral("b.fb2"), QStringLiteral("B.FB2"), QStringLiteral("c.txt")};
} // namespace

// Tests act on real widgets: init() builds a fresh directory and panel pair, a test sends keys or
// clicks to the left panel, then reads its marks, cursor row and prompt log. The private members
// are shared by the slots, so anything a test leaves in them lasts until cleanup().
class TestSelection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PanelPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed from m_pair, which owns the panel; it dangles between cleanup() and the next
    // init().
    FPanel *m_left = nullptr;

    // The result is in viewport coordinates, which is what click() needs because it sends its
    // events to the viewport.
    QPoint rowCentre(int row) const { return m_left->visualItemRect(m_left->item(row)).center(); }
    void click(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint &pos)
    {
        QTest::mouseClick(m_left->viewport(), button, mods, pos);
    }
    // Gives a point 40 pixels under the bottom edge of the last row, so that a click there hits no
    // entry. Horizontally it stays in the middle of that row.
    QPoint belowLastRow() const
    {
        const QRect last = m_left->visualItemRect(m_left->item(m_left->count() - 1));
        return QPoint(last.center().x(), last.bottom() + 40);
    }

private slots:
    void init()
    {
        // The settings object is shared by the whole process and tests change it without restoring
        // it, so the reset has to come before the panels are built and listed.
        settings().resetSettingsToDefaults();
        m_dir = std::make_unique<QTemporaryDir>();
        makeEntries(m_dir->path(), kTree);
        m_pair = std::make_unique<PanelPair>();
        m_left = m_pair->left;
        QVERIFY(m_left->cd(m_dir->path()));
        // Row numbers in the tests below rest on this check: 3 is a.fb2, 4 is B.FB2, 5 is b.fb2
        // and 6 is c.txt. A change to kTree or to the listing order fails here first.
        QCOMPARE(rowTexts(m_left), QStringList({"..", "sub1", "sub2", "a.fb2", "B.FB2", "b.fb2", "c.txt"}));
    }

    void cleanup()
    {
        // The panels go before the directory, so no live panel is left showing a folder that has
        // been removed.
        m_pair.reset();
        m_dir.reset();
    }

    // The expected lists follow sortedMarks(), which orders by character code: B.FB2 comes before
    // a.fb2 there, although the panel lists it after.
    void markDialogByPattern_data()
    {
        QTest::addColumn<bool>("selectDirectories");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("marked");

        QTest::newRow("case ignored") << true << "*.fb2" << QStringList({"B.FB2", "a.fb2", "b.fb2"});
        QTest::newRow("upper case") << true << "?.FB2" << QStringList({"B.FB2", "a.fb2", "b.fb2"});
        QTest::newRow("list") << true << "*.fb2,*.txt" << QStringList({"B.FB2", "a.fb2", "b.fb2", "c.txt"});
        QTest::newRow("list with blanks") << true << "*.FB2, *.txt" << QStringList({"B.FB2", "a.fb2", "b.fb2", "c.txt"});
        // Empty pieces between commas match nothing and are no error. The two left over, a.FB2 and
        // C.TXT, have no wildcard, so they pick one file each, whatever its case.
        QTest::newRow("list, empty pieces") << true << ",a.FB2,,C.TXT," << QStringList({"a.fb2", "c.txt"});
        // Here sub* fits both folders, but with select_directories off they are passed over and
        // c.txt alone remains.
        QTest::newRow("list of dirs and files") << false << "sub*,c.*" << QStringList({"c.txt"});
        QTest::newRow("set") << true << "[ab].*" << QStringList({"B.FB2", "a.fb2", "b.fb2"});
        QTest::newRow("negated set") << true << "[!a].fb2" << QStringList({"B.FB2", "b.fb2"});
        QTest::newRow("files only") << false << "*" << QStringList({"B.FB2", "a.fb2", "b.fb2", "c.txt"});
        QTest::newRow("dirs too, never ..")
            << true << "*" << QStringList({"B.FB2", "a.fb2", "b.fb2", "c.txt", "sub1", "sub2"});
        // A pattern has to cover the full name: "sub" is a mere prefix of sub1 and sub2, so
        // nothing is marked.
        QTest::newRow("whole name only") << true << "sub" << QStringList();
    }

    void markDialogByPattern()
    {
        QFETCH(bool, selectDirectories);
        QFETCH(QString, pattern);
        QFETCH(QStringList, marked);
        settings().select_directories = selectDirectories;
        // The answer is queued before the key press because the dialog is opened and answered
        // while keyClick() is still running.
        m_pair->prompt.answers.enqueue(pattern);

        QTest::keyClick(m_left, Qt::Key_Plus);

        QCOMPARE(m_pair->prompt.boxes.size(), 1);
        QCOMPARE(m_pair->prompt.boxes[0].kind, QStringLiteral("input"));
        QCOMPARE(m_pair->prompt.boxes[0].title, QStringLiteral("Select"));
        QCOMPARE(m_pair->prompt.boxes[0].text, QStringLiteral("Add selection: "));
        QCOMPARE(sortedMarks(m_left), marked);
        // The text is remembered just as it was typed, with its commas, blanks and case, not as
        // split pieces.
        QCOMPARE(m_left->lastPattern, pattern);
        // A marked entry is drawn in the marked colours.
        for (int row = 1; row < m_left->count(); ++row) {
            // The loop starts at row 1 to leave out "..". The current row is skipped because the
            // cursor bar exchanges the colours, which insertKey() checks.
            QListWidgetItem *it = m_left->item(row);
            if (it == m_left->currentItem())
                continue;
            const QColor expected
                = marked.contains(it->text()) ? settings().sel_fg_color : settings().reg_fg_color;
            QCOMPARE(it->foreground().color(), expected);
        }
    }

    void invalidPatternIsReportedAndChangesNothing()
    {
        // A pattern and a mark are put in place first, so that "unchanged" can be told from
        // "cleared" after the error.
        m_left->lastPattern = QStringLiteral("*.txt");
        m_left->markedNames.insert(QStringLiteral("c.txt"));
        m_pair->prompt.answers.enqueue(QStringLiteral("[a"));

        QTest::keyClick(m_left, Qt::Key_Plus);

        QCOMPARE(m_pair->prompt.kinds(), QStringList({"input", "warning"}));
        QCOMPARE(m_pair->prompt.boxes[1].title, QStringLiteral("Selection error"));
        // The red text is PCRE2's own wording for an unclosed character class, so this comparison
        // depends on that library as well as on the panel.
        QCOMPARE(m_pair->prompt.boxes[1].text,
            QStringLiteral("Expression: <b>[a</b><br><center><b><font color=#ff0000>missing "
                           "terminating ] for character class</font></b></center>"));
        QCOMPARE(m_left->lastPattern, QStringLiteral("*.txt"));
        QCOMPARE(sortedMarks(m_left), QStringList({"c.txt"}));

        // One bad piece in a list: it is named, and the good ones mark nothing.
        m_pair->prompt.answers.enqueue(QStringLiteral("*.fb2,[!b,*.txt"));
        // The good piece *.fb2 stands before the bad one. Marking piece by piece would already
        // have marked three files when [!b fails, so the whole list has to be checked before the
        // first mark is set.
        QTest::keyClick(m_left, Qt::Key_Plus);
        QCOMPARE(m_pair->prompt.kinds(), QStringList({"input", "warning", "input", "warning"}));
        // The prompt log keeps growing: boxes 0 and 1 belong to the first attempt, 2 is the second
        // input dialog and 3 its warning.
        QVERIFY2(m_pair->prompt.boxes[3].text.startsWith(QStringLiteral("Expression: <b>[!b</b>")),
            qPrintable(m_pair->prompt.boxes[3].text));
        QCOMPARE(sortedMarks(m_left), QStringList({"c.txt"}));
        QCOMPARE(m_left->lastPattern, QStringLiteral("*.txt"));
    }

    void unmarkDialogAndCancel()
    {
        settings().select_directories = true;
        // With select_directories on, "*" marks the six entries below "..". Removing the three fb2
        // files then leaves c.txt, sub1 and sub2.
        QVERIFY(m_left->markByPattern(QStringLiteral("*"), true));
        m_pair->prompt.answers.enqueue(QStringLiteral("*.fb2"));
        QTest::keyClick(m_left, Qt::Key_Minus);
        QCOMPARE(m_pair->prompt.boxes.last().title, QStringLiteral("Unselect"));
        QCOMPARE(m_pair->prompt.boxes.last().text, QStringLiteral("Clear selection: "));
        QCOMPARE(sortedMarks(m_left), QStringList({"c.txt", "sub1", "sub2"}));
        QCOMPARE(m_left->lastPattern, QStringLiteral("*.fb2"));

        // No answer queued: the dialog is cancelled and nothing changes.
        QTest::keyClick(m_left, Qt::Key_Minus);
        QTest::keyClick(m_left, Qt::Key_Plus);
        // One box from the answered dialog and two from the cancelled ones: both keys did open a
        // dialog, so the unchanged marks come from the cancel and not from an ignored key.
        QCOMPARE(m_pair->prompt.boxes.size(), 3);
        QCOMPARE(sortedMarks(m_left), QStringList({"c.txt", "sub1", "sub2"}));
        QCOMPARE(m_left->lastPattern, QStringLiteral("*.fb2"));
    }

    // The status line counts the marks and their size, as two-panel file
    // managers do, and goes quiet when nothing is marked any more.
    void marksAreCounted()
    {
        // The sizes are chosen to give round figures in units of 1024: 1536 bytes read as 1.5 kB,
        // and with the 512 of c.txt the sum is 2048, or 2.0 kB.
        for (const auto &[name, size] : {std::pair {"a.fb2", 1536}, std::pair {"c.txt", 512}}) {
            QFile file(QDir(m_dir->path()).filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'x'));
        }
        QSignalSpy status(m_left, &FPanel::statusMessage);
        // The row is looked up by name, so this test does not depend on the listing order.
        m_left->setCurrentRow(rowTexts(m_left).indexOf(QStringLiteral("a.fb2")));
        QTest::keyClick(m_left, Qt::Key_Insert);
        // The total is 6 and not 7, because ".." is a row but does not count as an entry.
        QCOMPARE(status.last().first().toString(), QStringLiteral("1 of 6 marked, 1.5 kB"));
        // The marks add to those already there: a.fb2 stays, c.txt and sub1 join it. That sub1 is
        // taken relies on select_directories being on after the reset in init().
        m_pair->prompt.answers.enqueue(QStringLiteral("*.txt, sub1"));
        QTest::keyClick(m_left, Qt::Key_Plus);
        // A folder counts as marked; its contents are not added up here.
        QCOMPARE(status.last().first().toString(), QStringLiteral("3 of 6 marked, 2.0 kB"));
        m_pair->prompt.answers.enqueue(QStringLiteral("*"));
        QTest::keyClick(m_left, Qt::Key_Minus);
        QCOMPARE(status.last().first().toString(), QString());
        // Listing again with F2 may bring a new status message. The count is kept to show that
        // none is sent while nothing is marked.
        const int said = int(status.size());
        QTest::keyClick(m_left, Qt::Key_F2);
        QCOMPARE(status.size(), said); // nothing marked: nothing more to say
    }

    void insertKey()
    {
        settings().select_directories = false;
        // Insert does two things, toggling the mark and moving the cursor one row down. The test
        // walks through the places where one of them does not happen: "..", the last row and the
        // setting turned off.
        m_left->setCurrentRow(0);
        QTest::keyClick(m_left, Qt::Key_Insert); // on "..": no mark, cursor moves on
        QVERIFY(m_left->markedNames.isEmpty());
        QCOMPARE(m_left->currentRow(), 1);

        QTest::keyClick(m_left, Qt::Key_Insert); // directories toggle whatever the setting
        QCOMPARE(sortedMarks(m_left), QStringList({"sub1"}));
        QCOMPARE(m_left->currentRow(), 2);

        const int last = m_left->count() - 1;
        // On the last row the cursor has nowhere to go, so it stays, and a second Insert toggles
        // the same entry back.
        m_left->setCurrentRow(last);
        QTest::keyClick(m_left, Qt::Key_Insert);
        QCOMPARE(sortedMarks(m_left), QStringList({"c.txt", "sub1"}));
        QCOMPARE(m_left->currentRow(), last);
        // The cursor bar of a marked entry: marked colours exchanged.
        QCOMPARE(m_left->item(last)->background().color(), settings().sel_fg_color);
        QTest::keyClick(m_left, Qt::Key_Insert);
        QCOMPARE(sortedMarks(m_left), QStringList({"sub1"}));
        QCOMPARE(m_left->currentRow(), last);
        QCOMPARE(m_left->item(last)->background().color(), settings().reg_fg_color);

        // With insert_selects off the key does nothing at all: row 3 is not marked, the cursor
        // stays on it, and the earlier mark on sub1 is kept.
        settings().insert_selects = false;
        m_left->setCurrentRow(3);
        QTest::keyClick(m_left, Qt::Key_Insert);
        QCOMPARE(sortedMarks(m_left), QStringList({"sub1"}));
        QCOMPARE(m_left->currentRow(), 3);
    }

    void rightButton_data()
    {
        QTest::addColumn<bool>("rmouseSelects");
        QTest::newRow("marks") << true;
        QTest::newRow("moves the cursor") << false;
    }

    void rightButton()
    {
        QFETCH(bool, rmouseSelects);
        settings().rmouse_selects = rmouseSelects;
        // The cursor starts away from the clicked row, so that a click which moves it differs from
        // one which leaves it alone.
        m_left->setCurrentRow(0);

        click(Qt::RightButton, {}, rowCentre(3));
        if (!rmouseSelects) {
            QVERIFY(m_left->markedNames.isEmpty());
            QCOMPARE(m_left->currentRow(), 3);
            return;
        }
        QCOMPARE(sortedMarks(m_left), QStringList({"a.fb2"}));
        QCOMPARE(m_left->currentRow(), 0);
        // A click on the empty area below the list must neither toggle a mark nor move the cursor.
        click(Qt::RightButton, {}, belowLastRow());
        QCOMPARE(sortedMarks(m_left), QStringList({"a.fb2"}));
        QCOMPARE(m_left->currentRow(), 0);
        click(Qt::RightButton, {}, rowCentre(0)); // ".." is never marked
        // A second right click on row 3 takes back its mark. The empty set afterwards covers both
        // clicks, since a mark on ".." would still be in it.
        click(Qt::RightButton, {}, rowCentre(3));
        QVERIFY(m_left->markedNames.isEmpty());
        QCOMPARE(m_left->currentRow(), 0);
    }

    void ctrlClick()
    {
        m_left->setCurrentRow(0);
        // Unlike the right button, Ctrl with the left button also takes the cursor along, from row
        // 0 to row 4.
        click(Qt::LeftButton, Qt::ControlModifier, rowCentre(4));
        QCOMPARE(sortedMarks(m_left), QStringList({"B.FB2"}));
        QCOMPARE(m_left->currentRow(), 4);
        click(Qt::LeftButton, Qt::ControlModifier, rowCentre(4));
        QVERIFY(m_left->markedNames.isEmpty());

        // With the setting off, a Ctrl click is left with its cursor move: row 5 becomes current
        // and stays unmarked.
        settings().cmouse_selects = false;
        click(Qt::LeftButton, Qt::ControlModifier, rowCentre(5));
        QVERIFY(m_left->markedNames.isEmpty());
        QCOMPARE(m_left->currentRow(), 5);
    }

    void shiftClick_data()
    {
        QTest::addColumn<bool>("selectDirectories");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // -1: below the last entry
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<int>("cursor");

        const QStringList twoToFive = {"B.FB2", "a.fb2", "b.fb2", "sub2"};
        QTest::newRow("down") << true << 2 << 5 << twoToFive << 5;
        // The cursor ends on the lower row of the range in both directions: from 5 up to 2 it
        // stays on 5, as it does after going from 2 down to 5.
        QTest::newRow("up") << true << 5 << 2 << twoToFive << 5;
        QTest::newRow("down, files only") << false << 2 << 5 << QStringList({"B.FB2", "a.fb2", "b.fb2"}) << 5;
        QTest::newRow("from ..") << true << 0 << 2 << QStringList({"sub1", "sub2"}) << 2;
        // A click below the last entry makes the range run from the cursor to the top. From row 3
        // that is rows 3 to 0, and without ".." it marks a.fb2, sub2 and sub1, with the cursor
        // still on 3.
        QTest::newRow("below the last entry")
            << true << 3 << -1 << QStringList({"a.fb2", "sub1", "sub2"}) << 3;
    }

    void shiftClick()
    {
        QFETCH(bool, selectDirectories);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, marked);
        QFETCH(int, cursor);
        settings().select_directories = selectDirectories;
        m_left->setCurrentRow(from);

        click(Qt::LeftButton, Qt::ShiftModifier, to < 0 ? belowLastRow() : rowCentre(to));

        QCOMPARE(sortedMarks(m_left), marked);
        QCOMPARE(m_left->currentRow(), cursor);
    }

    void backspaceGoesUpExceptAtRoot()
    {
        QVERIFY(m_left->cd(QStringLiteral("sub2")));
        QTest::keyClick(m_left, Qt::Key_Backspace);
        // The comparison uses the canonical path, because a temporary directory may itself be
        // reached through a link.
        QCOMPARE(m_left->currentPath, canonical(m_dir->path()));
        // After going up, the cursor rests on the folder just left, not on the first row.
        QCOMPARE(m_left->currentItem()->text(), QStringLiteral("sub2"));

        QVERIFY(m_left->cd(QStringLiteral("/")));
        QVERIFY(m_left->currentItem());
        QTest::keyClick(m_left, Qt::Key_Backspace);
        QCOMPARE(m_left->currentPath, QStringLiteral("/"));
    }

    void shiftArrowsMoveEntries()
    {
        // The two moves that are impossible come first, while orderChanged is still false: sub1
        // may not pass "..", and the last row has nothing below it. After a real move the flag
        // could no longer show this.
        m_left->setCurrentRow(1);
        QTest::keyClick(m_left, Qt::Key_Up, Qt::ShiftModifier); // just below ".."
        QCOMPARE(m_left->item(1)->text(), QStringLiteral("sub1"));
        QVERIFY(!m_left->orderChanged);

        m_left->setCurrentRow(m_left->count() - 1);
        QTest::keyClick(m_left, Qt::Key_Down, Qt::ShiftModifier); // last row
        QCOMPARE(m_left->item(m_left->count() - 1)->text(), QStringLiteral("c.txt"));
        QVERIFY(!m_left->orderChanged);

        // c.txt moves from row 6 to row 5 and b.fb2 takes its place. The cursor goes with the
        // moved entry, and the title colour tells the user that the order has changed.
        QTest::keyClick(m_left, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(rowTexts(m_left), QStringList({"..", "sub1", "sub2", "a.fb2", "B.FB2", "c.txt", "b.fb2"}));
        QCOMPARE(m_left->currentItem()->text(), QStringLiteral("c.txt"));
        QVERIFY(m_left->orderChanged);
        QCOMPARE(m_pair->leftTitle->palette().color(QPalette::Window), settings().ord_changed_color);

        m_left->setCurrentRow(1);
        QTest::keyClick(m_left, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(rowTexts(m_left).mid(0, 3), QStringList({"..", "sub2", "sub1"}));
        QCOMPARE(m_left->currentRow(), 2);
        // The cursor bar follows the moved entry; the one it passed is plain.
        QCOMPARE(m_left->item(2)->background().color(), settings().reg_fg_color);
        QCOMPARE(m_left->item(1)->background().color(), settings().reg_bg_color);
    }

    void ctrlArrowsBetweenPanels()
    {
        FPanel *right = m_pair->right;
        QTemporaryDir elsewhere;
        QVERIFY(right->cd(elsewhere.path()));
        m_left->setFocus();
        // The window system may hand over focus some time after setFocus(), so the check is
        // retried instead of made once.
        QTRY_COMPARE(QApplication::focusWidget(), m_left);

        m_left->setCurrentRow(1); // sub1
        // Pointing at the other panel sends a place there: the folder under the cursor, or this
        // panel's own directory when the cursor is on a file. Focus and the left panel's path stay
        // as they were.
        QTest::keyClick(m_left, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(right->currentPath, canonical(m_dir->path() + QStringLiteral("/sub1")));
        QCOMPARE(QApplication::focusWidget(), m_left);
        QCOMPARE(m_left->currentPath, canonical(m_dir->path()));

        m_left->setCurrentRow(4); // a file: the other panel shows this directory
        QTest::keyClick(m_left, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(right->currentPath, canonical(m_dir->path()));
        QCOMPARE(QApplication::focusWidget(), m_left);

        QVERIFY(right->cd(elsewhere.path()));
        // Pointing away from the other panel fetches its directory into this one.
        QTest::keyClick(m_left, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(m_left->currentPath, canonical(elsewhere.path()));

        // The right panel's arrows are the other way round.
        QVERIFY(m_left->cd(m_dir->path()));
        right->setFocus();
        QTest::keyClick(right, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(right->currentPath, canonical(m_dir->path()));
    }

    void functionKeys()
    {
        QSignalSpy exitSpy(m_left, &FPanel::confExitRequested);
        QTest::keyClick(m_left, Qt::Key_F10);
        QCOMPARE(exitSpy.count(), 1);

        // F2 and Ctrl+R list again: an entry made meanwhile shows up.
        makeEntries(m_dir->path(), {QStringLiteral("new.fb2")});
        QTest::keyClick(m_left, Qt::Key_F2);
        QVERIFY(rowTexts(m_left).contains(QStringLiteral("new.fb2")));
        makeEntries(m_dir->path(), {QStringLiteral("newer.fb2")});
        // Plain R is pressed first to show that the listing comes from the Ctrl combination; in
        // the other order newer.fb2 would already be in the list.
        QTest::keyClick(m_left, Qt::Key_R);
        QVERIFY(!rowTexts(m_left).contains(QStringLiteral("newer.fb2")));
        QTest::keyClick(m_left, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(rowTexts(m_left).contains(QStringLiteral("newer.fb2")));
    }
};

// The panels are widgets, so this needs the main function that creates a QApplication.
QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
