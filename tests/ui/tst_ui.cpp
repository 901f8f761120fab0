/*
 * Drives the log window and the confirmation dialog with synthetic clicks and keys, then checks
 * what they show, when they close and which size and position they leave in the settings store.
 * init() empties the store before every test, so a window opens at its first-use place unless the
 * test itself stored another. Windows that may delete themselves are held in a QPointer, which
 * turns null on deletion and so tells a closed window from one still alive. Stored places are read
 * back through a separate SettingsStore, independent of the window that wrote them.
 */
#include "core/settings.h"
#include "ui/confirm.h"
#include "ui/logwidget.h"
#include "ui/windowplace.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// Qt Test runs the private slots as tests, and a slot named x_data supplies the rows for x. init()
// is the exception: it runs before each test and each row.
class TestUi : public QObject
{
    Q_OBJECT

private:
    // Joins its arguments into one key: stored("LogWidget", "size") reads "LogWidget/size". An
    // invalid QVariant converts to QSize(-1, -1), so a size that was not stored fails the
    // comparison instead of passing by chance.
    static QVariant stored(const QString &group, const QString &key)
    {
        SettingsStore store;
        return store.value(group + QLatin1Char('/') + key);
    }

private slots:
    // Resets both the store and the settings held in memory. The second matters because
    // reportFollowsHtmlSetting() changes html_report, which would otherwise carry over into later
    // tests.
    void init()
    {
        SettingsStore store;
        store.clear();
        store.sync();
        settings().resetSettingsToDefaults();
    }

    void firstUseOpensLargeOrAtFormSize()
    {
        // The report window opens at two thirds of the screen, centred on
        // the window it belongs to, while it has no stored place.
        QWidget owner;
        owner.setGeometry(200, 150, 400, 300);
        owner.show();
        auto *log = new LogWidget(&owner);
        log->show();
        const QRect screen = owner.screen()->availableGeometry();
        // Multiplies before dividing, so the remainder is lost only once: a screen 800 by 600
        // gives 1600 / 3 = 533 by 1200 / 3 = 400.
        QCOMPARE(log->size(), QSize(screen.width() * 2 / 3, screen.height() * 2 / 3));
        QVERIFY(screen.contains(log->geometry()));
        // The window must stay on the screen, so it cannot always be centred exactly. The owner's
        // centre lies near x = 400; on a screen 1920 wide starting at 0, a window 1280 wide has
        // its centre at about 640 or further right. That is 240 off, within the allowed 1920 / 6 +
        // 1 = 321.
        QVERIFY2(
            qAbs(log->geometry().center().x() - owner.frameGeometry().center().x()) <= screen.width() / 6 + 1,
            "not centred on its owner");
        QCOMPARE(log->windowTitle(), QStringLiteral("Shelfwise: log"));
        QCOMPARE(log->objectName(), QStringLiteral("LogWindow"));
        QCOMPARE(log->windowModality(), Qt::ApplicationModal);
        QVERIFY(log->findChild<QPlainTextEdit *>(QStringLiteral("txt")));
        QVERIFY(log->findChild<QDialogButtonBox *>(QStringLiteral("bbox")));
        QVERIFY(log->findChild<QGridLayout *>(QStringLiteral("gridLayout")));
        // A new log window stands for a running operation: Cancel works, and OK is already the
        // default button but stays disabled until finish(false).
        QVERIFY(!log->okButton()->isEnabled());
        QVERIFY(log->okButton()->isDefault());
        QVERIFY(log->cancelButton()->isEnabled());
        delete log;

        Confirm confirm;
        // init() left no stored place, so this call has nothing to apply and the dialog must keep
        // the size it was built with.
        restoreWindowPlace(&confirm, QStringLiteral("Confirm"));
        QCOMPARE(confirm.size(), QSize(464, 352));
        QCOMPARE(confirm.windowTitle(), QStringLiteral("Shelfwise: confirmation"));
        QCOMPARE(confirm.objectName(), QStringLiteral("confirmDialog"));
        for (const char *name : {"t1", "t2", "t3"})
            QVERIFY(confirm.findChild<QLabel *>(QLatin1String(name)));
        QVERIFY(confirm.findChild<QTextEdit *>(QStringLiteral("flist")));
        QVERIFY(confirm.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")));
    }

    // Cancel only raises a flag for the operation to read. The window has to survive the press,
    // because the operation still holds it and may go on writing to it.
    void cancelSetsFlagAndKeepsWindow()
    {
        QPointer<LogWidget> log = new LogWidget;
        log->show();
        QVERIFY(!log->isCancelled());
        QTest::mouseClick(log->cancelButton(), Qt::LeftButton);
        log->pump();
        QVERIFY(log->isCancelled());
        QVERIFY(log);
        QVERIFY(log->isVisible());
        // Pressing it again changes nothing and still closes nothing.
        QTest::mouseClick(log->cancelButton(), Qt::LeftButton);
        // qWait(0) handles pending events, deferred deletions included, so a close queued by the
        // second press would show up in the checks below.
        QTest::qWait(0);
        QVERIFY(log);
        QVERIFY(log->isCancelled());
        delete log;
    }

    // finish(false) swaps the roles of the buttons and leaves the window to its reader;
    // finish(true) is the variant that deletes it at once.
    void finishFalseWaitsForOk()
    {
        QPointer<LogWidget> log = new LogWidget;
        log->show();
        log->appendText(QStringLiteral("done\n"));
        log->finish(false);
        QVERIFY(log);
        QVERIFY(!log->cancelButton()->isEnabled());
        QVERIFY(log->okButton()->isEnabled());
        QVERIFY(log->okButton()->isDefault());
        QTest::qWait(0);
        QVERIFY(log); // nothing closes it but OK

        // Gives the window a size of its own before OK, so the value read back can only come from
        // storing the place on closing.
        log->resize(520, 430);
        QTest::mouseClick(log->okButton(), Qt::LeftButton);
        QTRY_VERIFY(log.isNull());
        QCOMPARE(stored(QStringLiteral("LogWidget"), QStringLiteral("size")).toSize(), QSize(520, 430));
    }

    // The report can be copied: Ctrl+A and Ctrl+C wherever the focus is in
    // the window, and "Copy all" in the text's context menu.
    void logIsCopyable()
    {
        QPointer<LogWidget> log = new LogWidget;
        // Captures the QPointer by reference and deletes whatever it holds on leaving: the live
        // window if a check returned early, or null, which delete ignores, once Enter has closed
        // the window.
        const auto close = qScopeGuard([&] { delete log; });
        log->appendText(QStringLiteral("first line\n"));
        log->appendHtml(QStringLiteral("<b>second</b> line"));
        log->show();
        log->activateWindow();
        // Focus needs an active window. Without this wait focusWidget() could be null, and the key
        // presses below would have no receiver.
        QVERIFY(QTest::qWaitForWindowActive(log));
        log->finish(false);
        QCOMPARE(QApplication::focusWidget(), log->okButton());
        QGuiApplication::clipboard()->clear();

        // The focus is on the OK button, not on the text, so these keys reach the report only if
        // the window handles them on behalf of the text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        const QString all = log->textView()->toPlainText();
        QVERIFY2(all.contains(QStringLiteral("first line")) && all.contains(QStringLiteral("second line")),
            qPrintable(all));
        QCOMPARE(QGuiApplication::clipboard()->text(), all);

        QGuiApplication::clipboard()->clear();
        auto *copyAll = log->textView()->findChild<QAction *>(QStringLiteral("copyAll"));
        QVERIFY(copyAll);
        QVERIFY(log->textView()->actions().contains(copyAll));
        QCOMPARE(log->textView()->contextMenuPolicy(), Qt::ActionsContextMenu);
        // Ctrl+A left the whole text selected. Unless that selection is dropped, an action that
        // copies just the selection would pass as well.
        log->textView()->moveCursor(QTextCursor::Start); // nothing selected
        copyAll->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), all);
        // Still closed by Enter once finished.
        QTest::keyClick(log, Qt::Key_Enter);
        QTRY_VERIFY(log.isNull());
    }

    // The confirmation list opens at its first line, not at its last.
    void confirmListOpensAtItsTop()
    {
        Confirm dialog;
        // 200 lines are more than the list can show at once. With a list that fits, the scroll bar
        // would have no range and a value of 0 would prove nothing.
        for (int i = 0; i < 200; ++i)
            dialog.flist()->append(QStringLiteral("file %1").arg(i));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QScrollBar *bar = dialog.flist()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), 0);
        dialog.reject();
    }

    void enterAndEscapeInTheLogWindow()
    {
        QPointer<LogWidget> log = new LogWidget;
        log->show();
        log->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(log));
        // While the operation runs Enter does nothing and Escape cancels.
        QTest::keyClick(log, Qt::Key_Return);
        QVERIFY(log);
        QTest::keyClick(log, Qt::Key_Escape);
        QVERIFY(log->isCancelled());
        QVERIFY(log);
        // A cancelled operation finishes like any other: the window stays open with its report
        // until a key or OK closes it.
        log->finish(false);
        QTest::keyClick(log, Qt::Key_Enter);
        QTRY_VERIFY(log.isNull());

        // After the operation Escape closes it too.
        QPointer<LogWidget> second = new LogWidget;
        second->show();
        second->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(second));
        second->finish(false);
        QTest::keyClick(second, Qt::Key_Escape);
        QTRY_VERIFY(second.isNull());
    }

    void enterAndEscapeInTheConfirmation_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    // Uses show() instead of exec(), so control stays with the test and the key can be sent
    // straight to the list. A text edit may take Return for itself, hence the check that the
    // dialog gets it from there.
    void enterAndEscapeInTheConfirmation()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        Confirm confirm;
        confirm.flist()->append(QStringLiteral("a.fb2"));
        confirm.show();
        confirm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&confirm));
        // The list has the focus, as after a click into it.
        confirm.flist()->setFocus();
        QTest::keyClick(confirm.flist(), Qt::Key(key));
        // A dialog's result starts at 0, the same value as Rejected. For the Escape row the
        // visibility check below is therefore what proves that the key closed it.
        QCOMPARE(confirm.result(), result);
        QVERIFY(!confirm.isVisible());
    }

    // The pointer is checked without letting events run, so finish(true) must delete the window
    // before it returns. A caller may not touch the window after that call.
    void finishTrueDeletesAtOnceAndStoresPlace()
    {
        QPointer<LogWidget> log = new LogWidget;
        log->show();
        log->resize(600, 450);
        log->finish(true);
        QVERIFY(log.isNull());
        QCOMPARE(stored(QStringLiteral("LogWidget"), QStringLiteral("size")).toSize(), QSize(600, 450));
    }

    void reportFollowsHtmlSetting_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("html on") << true << QStringLiteral("File: a.fb2 OK");
        // With HTML off the tags of the plain version stay visible as characters. The heading
        // added afterwards loses its tags, and it starts on a new line because the plain version
        // ends with a newline.
        QTest::newRow("html off") << false << QStringLiteral("plain <b>a.fb2</b>\nheading");
    }

    void reportFollowsHtmlSetting()
    {
        QFETCH(bool, html);
        QFETCH(QString, expected);
        settings().html_report = html;
        LogWidget log;
        // Takes both versions of one message and must show just the one that html_report selects;
        // the expected text has no trace of the other.
        log.report(QStringLiteral("File: <font color=#0000ff>a.fb2</font> <b>OK</b>"),
            QStringLiteral("plain <b>a.fb2</b>\n"));
        // Headings written directly as HTML render whatever the setting says.
        if (!html)
            log.appendHtml(QStringLiteral("<b>heading</b>"));
        QCOMPARE(log.textView()->toPlainText(), expected);
    }

    void pumpScrollsToLastLine()
    {
        // The window can live on the stack because this test never calls finish() or presses a
        // button that would make the window delete itself.
        LogWidget log;
        log.show();
        for (int i = 0; i < 300; ++i)
            log.appendText(QStringLiteral("line %1\n").arg(i));
        log.pump();
        QScrollBar *bar = log.textView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void cancelPressedDuringOperationIsSeenByPump()
    {
        // An operation that only pumps sees a Cancel press queued meanwhile.
        LogWidget log;
        log.show();
        // A zero timer fires only when events are processed, so the click cannot happen before the
        // loop below calls pump(). Tying it to the window drops the timer if the window goes
        // first.
        QTimer::singleShot(0, &log, [&log] { QTest::mouseClick(log.cancelButton(), Qt::LeftButton); });
        int steps = 0;
        // The limit of 1000 steps turns a Cancel press that is never noticed into a failed check
        // instead of an endless loop.
        while (!log.isCancelled() && steps < 1000) {
            log.appendText(QStringLiteral("step\n"));
            log.pump();
            ++steps;
        }
        QVERIFY(log.isCancelled());
        QVERIFY(steps < 1000);
    }

    void placesAreStoredAndRestored()
    {
        {
            // This window is never shown or finished; deleting it must be enough to store its
            // place. The block ends before the second window is built, so that one finds the
            // values.
            auto *log = new LogWidget;
            log->resize(640, 480);
            log->move(33, 44);
            delete log;
        }
        LogWidget log;
        log.show();
        QCOMPARE(log.size(), QSize(640, 480));
        QCOMPARE(stored(QStringLiteral("LogWidget"), QStringLiteral("pos")).toPoint(), QPoint(33, 44));
        QCOMPARE(log.pos(), QPoint(33, 44));
    }

    void confirmStoresPlaceOnBothButtons_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void confirmStoresPlaceOnBothButtons()
    {
        QFETCH(bool, accept);
        {
            Confirm confirm;
            confirm.resize(500, 300);
            confirm.move(12, 21);
            // Queued before exec(), which blocks, and run by the event loop inside it. Calling the
            // click directly would come too early, and placing it after exec() would never be
            // reached.
            QTimer::singleShot(0, &confirm, [&confirm, accept] {
                auto *box = confirm.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                QTest::mouseClick(
                    box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
            });
            QCOMPARE(confirm.exec(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
        QCOMPARE(stored(QStringLiteral("Confirm"), QStringLiteral("size")).toSize(), QSize(500, 300));
        Confirm again;
        // Confirm stores its place by itself by the time the block above ends, but the caller has
        // to restore it with this call.
        restoreWindowPlace(&again, QStringLiteral("Confirm"));
        QCOMPARE(again.size(), QSize(500, 300));
        QCOMPARE(again.pos(), QPoint(12, 21));
    }

    void unusableStoredPlaceIsIgnored()
    {
        {
            // Puts text where a size belongs and a size where a point belongs. Neither converts,
            // so the widget must keep its own 300 by 200. The block destroys the store before the
            // place is read.
            SettingsStore store;
            store.setValue(QStringLiteral("PreviewXml/size"), QStringLiteral("lots"));
            store.setValue(QStringLiteral("PreviewXml/pos"), QSize(0, 0));
        }
        QWidget w;
        w.resize(300, 200);
        restoreWindowPlace(&w, QStringLiteral("PreviewXml"));
        QCOMPARE(w.size(), QSize(300, 200));

        {
            // Now the size is usable and the position is absent. Each is applied on its own: the
            // size becomes 320 by 240 while the position set with move() stays.
            SettingsStore store;
            store.setValue(QStringLiteral("PreviewXml/size"), QSize(320, 240));
            store.remove(QStringLiteral("PreviewXml/pos"));
        }
        w.move(5, 6);
        showSaved(&w, QStringLiteral("PreviewXml"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.size(), QSize(320, 240));
        QCOMPARE(w.pos(), QPoint(5, 6)); // absent value: left as it was
    }
};

// Creates a QApplication, which widgets need. The moc file is included below because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestUi)
#include "tst_ui.moc"
