// The main window: its form, start-up, the exit and device-change questions,
// and the window state kept between runs.

#include "app/keyshelp.h"
#include "app/shelfkeeper.h"
#include "core/settings.h"
#include "panels/fpanel.h"
#include "panels/pathcombo.h"
#include "platform/drives.h"
#include "readerdb/media.h"
#include "scriptedprompt.h"
#include "ui/elidedlabel.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QToolBar>

#include <functional>

namespace {

// What the window's status bar says, in full.
QString statusLine(const shelfkeeper &w)
{
    // The label shortens what it paints when space runs out, so the tests read the full text.
    // Comparing the painted text would make the result depend on the window's width.
    return w.findChild<ElidedLabel *>(QStringLiteral("statusText"))->fullText();
}

// Resets both places where settings live: the persistent store, and the shared object behind
// settings(), which outlives a single test. Clearing just one would let a value set by an earlier
// test leak into the next window. compileRules comes last so that it works on the default values.
void clearStore()
{
    SettingsStore store;
    store.clear();
    store.sync();
    settings().resetSettingsToDefaults();
    settings().compileRules();
}

// Flattens a menu into its captions, with "|" for a separator, so one list comparison checks
// wording, order and grouping together. The File menu, for example, becomes "S&elect",
// "&Unselect", "|", "&Quit". Mnemonic ampersands are kept and are part of the comparison.
QStringList menuTexts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

// What is remembered of a modal box after it has closed. The title is copied while the box still
// exists.
struct ModalBox
{
    QString title;
    // Not owned, and used just for comparing addresses: it is the widget the box was opened over,
    // or null for a box without a parent.
    QWidget *parent = nullptr;
};

// Runs `open`, which shows modal boxes, and notes the title and parent of
// each one before it is cancelled.
QList<ModalBox> modalBoxes(const std::function<void()> &open)
{
    // A modal box blocks inside open() but runs its own event loop, and the timer keeps firing in
    // that loop. This is how boxes can be noted and closed while open() has not yet returned.
    QList<ModalBox> seen;
    QTimer watcher;
    // The lambda holds references to locals of this function. That holds up because the watcher is
    // a local too: it is destroyed on return, and its connection goes with it.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // One tick handles one box, the modal one on top. Ticks that find no modal dialog do
        // nothing, so time spent between two boxes of the same operation does no harm.
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Noted before the box is answered, because closing it lets the caller continue and
            // possibly destroy it.
            seen.append({box->windowTitle(), box->parentWidget()});
            // A question is answered Yes, so the operation goes on to its
            // next box; every other box is dismissed.
            auto *question = qobject_cast<QMessageBox *>(box);
            // button() gives null when the message box has no Yes button. Such a box, an error
            // message for instance, falls through to reject() like a plain dialog.
            if (question && question->button(QMessageBox::Yes))
                question->button(QMessageBox::Yes)->click();
            else
                box->reject();
        }
    });
    // The watcher must be running before open() is called, since open() does not come back until
    // its boxes are closed.
    watcher.start(10);
    open();
    // The list is in the order the boxes appeared and is empty if none did, so callers check for
    // that before looking at the last entry.
    return seen;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the test
// of the same name. A window built with a ScriptedPrompt records its questions there and takes the
// queued answers in order; one built with nullptr opens real boxes, which modalBoxes has to close.
// The prompt is declared before its window so that it outlives it.
class TestShelfkeeper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and also before each data row, so a row never sees
    // settings saved by the previous one. A test that needs other settings saves them before it
    // builds its window, because the window loads the store.
    void init() { clearStore(); }

    // Each row pairs an object name with the class it must be or derive from. Other tests here
    // find widgets by these names, so renaming one in the form breaks more than this table.
    void objectNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        const QList<QPair<const char *, const char *>> names = {
            {"centralwidget", "QWidget"},
            {"pSplitter", "QSplitter"},
            {"info", "Info"},
            {"path_l", "QLabel"},
            {"path", "QLabel"},
            {"name_l", "QLabel"},
            {"name", "QLabel"},
            {"author_l", "QLabel"},
            {"author", "QLabel"},
            {"title_l", "QLabel"},
            {"title", "QLabel"},
            {"layoutWidget", "QWidget"},
            {"lFselect", "QComboBox"},
            {"ebook_label", "QLabel"},
            {"ebook_free", "QLabel"},
            {"lb_root", "QPushButton"},
            {"lb_up", "QPushButton"},
            {"lFPanel", "FPanel"},
            {"lcname_l", "QLabel"},
            {"lcname", "NameEdit"},
            {"coll_revertl", "QPushButton"},
            {"layoutWidget1", "QWidget"},
            {"rFselect", "QComboBox"},
            {"local_label", "QLabel"},
            {"local_free", "QLabel"},
            {"rb_root", "QPushButton"},
            {"rb_up", "QPushButton"},
            {"rFPanel", "FPanel"},
            {"rcname_l", "QLabel"},
            {"rcname", "NameEdit"},
            {"coll_revertr", "QPushButton"},
            {"menubar", "QMenuBar"},
            {"statusbar", "QStatusBar"},
        };
        // The object name doubles as the row's tag, so a failure names the widget directly.
        for (const auto &n : names)
            QTest::newRow(n.first) << QString::fromLatin1(n.first) << QString::fromLatin1(n.second);
        // Adds F2 to F10, nine rows in all. There is no F1 button; that key belongs to the help
        // action, which keysHelp checks.
        for (int i = 2; i <= 10; ++i)
            QTest::addRow("F%d", i) << QStringLiteral("F%1").arg(i) << QStringLiteral("QPushButton");
    }

    // Builds a fresh window for each row and looks the child up by name alone. The class is
    // checked afterwards, so a missing widget and one of the wrong type fail with different
    // messages.
    void objectNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));
        QObject *child = w.findChild<QObject *>(name);
        QVERIFY2(child, qPrintable(name));
        // inherits() also accepts subclasses, which the table relies on: lFselect is listed as a
        // QComboBox, while pathBoxWidth finds the same object as a PathCombo.
        QVERIFY2(child->inherits(className.toLatin1().constData()), child->metaObject()->className());
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            // Picks out the F-key, root, up and revert buttons by name. The capital F matters:
            // lFselect and rFselect start with a small letter and are not held to this. These
            // buttons must refuse the focus, or pressing one would take the keyboard away from the
            // panel it acts on.
            if (name.startsWith(QLatin1Char('F')) || name.contains(QLatin1String("_root"))
                || name.contains(QLatin1String("_up")) || name.startsWith(QLatin1String("coll_revert")))
                QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
        }
    }

    // Without a script the window leaves the panels their own prompts: the
    // boxes that belong to a panel open over it, with it as their parent.
    void panelBoxesHaveThePanelAsParent_data()
    {
        // The one column serves twice, as the expected title of the last box and as the key of the
        // action that brings it up. A new row therefore needs an entry of exactly the same text in
        // the triggers table; without one, value() returns an empty function and calling it
        // throws.
        QTest::addColumn<QString>("title");
        QTest::newRow("invalid pattern") << "Selection error";
        QTest::newRow("mark dialog") << "Select";
        QTest::newRow("unmark dialog") << "Unselect";
        QTest::newRow("order file cannot be written") << "File open error";
        QTest::newRow("renaming question") << "Enumerate";
        QTest::newRow("rename onto an existing name") << "Rename error";
    }

    void panelBoxesHaveThePanelAsParent()
    {
        QFETCH(QString, title);
        QTemporaryDir dir;
        // The two names are chosen to collide: taking the number off "1-a" gives "a", which
        // already exists. That is what produces the "Rename error" row.
        for (const char *name : {"a", "1-a"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A directory sitting at the order file's name makes opening it for writing fail for any
        // user. Taking away permissions instead would not stop a test run as root.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("index.order")));
        shelfkeeper w(nullptr);
        FPanel *panel = w.leftPanel();
        QVERIFY(panel->cd(dir.path(), true));
        // The lambdas capture by reference and are called further down in this same function, so
        // the directory and the panel are still there. Only the one chosen by the row is run.
        const QHash<QString, std::function<void()>> triggers = {
            {QStringLiteral("Selection error"), [&] { panel->markByPattern(QStringLiteral("[a"), true); }},
            {QStringLiteral("Select"), [&] { panel->markDialog(); }},
            {QStringLiteral("Unselect"), [&] { panel->unmarkDialog(); }},
            {QStringLiteral("File open error"), [&] { panel->saveOrder(); }},
            {QStringLiteral("Enumerate"), [&] { panel->enumerate(); }},
            // Unenumerate asks, then keeps the order in a real order file first.
            {QStringLiteral("Rename error"),
             [&] {
                 // The blocking directory is removed first. Otherwise saving the order would fail
                 // with "File open error", and the run would not reach the renaming this row is
                 // about.
                 QDir(dir.path()).rmdir(QStringLiteral("index.order"));
                 panel->unEnumerate();
             }},
        };
        const QList<ModalBox> boxes = modalBoxes(triggers.value(title));
        QVERIFY(!boxes.isEmpty());
        // Only the last title is compared, because an operation may ask before it fails:
        // Unenumerate is answered Yes and then reports its error. The parent is still checked for
        // every box that was seen.
        QCOMPARE(boxes.last().title, title);
        for (const ModalBox &box : boxes)
            QCOMPARE(box.parent, panel);
    }

    // Pins down the freshly built window with default settings: size, captions, menus, shortcuts
    // and tool bar. The texts are the untranslated ones, so a translator left installed by another
    // test would break it.
    void form()
    {
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        QCOMPARE(w.size(), QSize(861, 597));
        QCOMPARE(w.windowTitle(), QStringLiteral("Shelfwise"));
        QStringList captions;
        for (int i = 2; i <= 10; ++i)
            captions << w.findChild<QPushButton *>(QStringLiteral("F%1").arg(i))->text();
        QCOMPARE(captions,
            QStringList({"F2 - Refresh", "F3 - View", "F4 - Rename", "F5 - Copy", "F6 - Move",
                "F7 - Make dir", "F8 - Delete", "F9 - FB2/EPUB", "F10 - Exit"}));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("F9"))->toolTip(),
            QStringLiteral("Copy and convert every FB2 file to EPUB"));
        // Both title labels read "Local Files" once the panels are wired.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("ebook_label"))->text(), QStringLiteral("Local Files"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("local_label"))->text(), QStringLiteral("Local Files"));
        // The local combo offers the drives, the reader's does not.
        QVERIFY(w.findChild<QComboBox *>(QStringLiteral("rFselect"))->findText(QStringLiteral("/")) >= 0);
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("lFselect"))->count(), 0);

        // Restricted to direct children, so a submenu would not slip into the list and shift the
        // indexes used below for the four top-level menus.
        const QList<QMenu *> menus
            = w.menuBar()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
        QStringList titles;
        for (QMenu *m : menus)
            titles << m->title();
        QCOMPARE(titles, QStringList({"&File", "&Configuration", "&Actions", "&Help"}));
        QCOMPARE(menuTexts(menus[0]), QStringList({"S&elect", "&Unselect", "|", "&Quit"}));
        QCOMPARE(menuTexts(menus[1]),
            QStringList({"&Configure...", "&Revert to default", "|", "&Import configuration",
                "&Export configuration", "|", "Show &hidden files"}));
        QCOMPARE(menuTexts(menus[2]),
            QStringList({"Move item &Up", "Move item &Down", "Save &Order", "|", "Enumerate", "|",
                "Unenumerate", "|", "So&rt", "Sort by &XML", "Sort &all collections", "|",
                "Look for eBook or SD card", "&Scan and create collections", "Un&mount", "|", "&History..."}));
        QCOMPARE(menuTexts(menus[3]), QStringList({"&Keys", "&About", "About &Qt"}));
        // Separators are actions too and count in these indexes. In the Actions menu 0 is "Move
        // item &Up", 2 is "Save &Order", 12 is "Look for eBook or SD card", 13 is "&Scan and
        // create collections" and 14 is "Un&mount". Inserting an entry means renumbering the
        // checks below.
        const QList<QAction *> acts = menus[2]->actions();
        QCOMPARE(acts[2]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        // With the widget context Ctrl+S works only where a widget holding the action has the
        // focus. Moving an item, by contrast, works from anywhere in the window.
        QCOMPARE(acts[2]->shortcutContext(), Qt::WidgetShortcut);
        QCOMPARE(acts[0]->shortcutContext(), Qt::WindowShortcut);
        // Index 3 is Quit, since the separator before it takes index 2.
        QCOMPARE(menus[0]->actions()[3]->shortcut(), QKeySequence(Qt::Key_F10));
        QVERIFY(!acts[12]->icon().isNull());
        QVERIFY(acts[12]->isEnabled());
        // No reader has been opened in this window yet, so scanning and unmounting have nothing to
        // work on. Searching for one stays enabled.
        QVERIFY(!acts[13]->isEnabled());
        QVERIFY(!acts[14]->isEnabled());

        auto *tools = w.findChild<QToolBar *>();
        QVERIFY(tools);
        QCOMPARE(tools->windowTitle(), QStringLiteral("Tools"));
        QVERIFY(!tools->isMovable());
        const QList<QAction *> toolActs = tools->actions();
        // The total makes the next check exact: with 22 actions, mid(19) yields the last three, at
        // 19, 20 and 21. They are compared as pointers with menu entries 12 to 14, so a copy with
        // the same caption would fail.
        QCOMPARE(toolActs.size(), 22);
        // The shared actions are the menu's own objects.
        QCOMPARE(toolActs.mid(19), acts.mid(12, 3));
    }

    // Loads the pictures straight from the compiled-in resources. A misspelt or unregistered name
    // otherwise shows up only as a button without a picture.
    void icons()
    {
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt); // registers the resources
        const char *const names[]
            = {"SD", "asort", "books", "bookshelf", "bsort", "config", "down", "enum", "exit", "qticon",
                "revert", "save", "select", "shelfkeeper", "sort", "umount", "unenum", "unselect", "up"};
        for (const char *name : names) {
            const QString path = QStringLiteral(":/icons/Graphics/%1.png").arg(QLatin1String(name));
            const QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(path));
            // A picture must be square and at least 32 pixels wide, so that scaling it down to an
            // icon neither blurs nor distorts it.
            QVERIFY(image.width() >= 32 && image.width() == image.height());
        }
        QVERIFY(!w.windowIcon().isNull());
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("coll_revertl"))->icon().isNull());
    }

    // The caption of F9 depends on a setting, and must be right both when the window starts and
    // when the setting changes under a running window.
    void f9Caption()
    {
        settings().f9_lrf = true;
        // Saved, not just set: the window reads the store while it is built, and an unsaved value
        // would be lost.
        settings().saveSettings();
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("F9"))->text(), QStringLiteral("F9 - FB2LRF"));
        // Asked first: No changes nothing.
        w.config_revert();
        // No answer was queued for this first call, so the prompt replied with the box's default,
        // which the unchanged flag below shows to be No. value(0) gives an empty box instead of
        // stopping the program if nothing was asked.
        QCOMPARE(prompt.boxes.value(0).title, QStringLiteral("Revert to default"));
        QCOMPARE(prompt.boxes.value(0).text, QStringLiteral("Every setting goes back to its default value. Continue?"));
        QVERIFY(settings().f9_lrf);
        prompt.answers << int(UserPrompt::Yes);
        w.config_revert();
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("F9"))->text(), QStringLiteral("F9 - FB2/EPUB"));
        QVERIFY(!settings().f9_lrf);
        // Reads the setting back through a separate store object, which shows that the revert was
        // written out and not merely applied in memory.
        SettingsStore store;
        QCOMPARE(store.value(QStringLiteral("Config/f9_lrf")).toBool(), false);
    }

    // The rows cover two questions and which of them wins. Unsaved changes are asked about first,
    // whatever the exit setting says, and that answer settles it; the plain quit question comes up
    // only without changes and with confirmation switched on.
    void exitQuestions_data()
    {
        QTest::addColumn<bool>("confExit");
        QTest::addColumn<bool>("leftChanged");
        QTest::addColumn<bool>("rightChanged");
        QTest::addColumn<QVariant>("answer"); // invalid: the box's default button
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("closed");
        const QString changes
            = QStringLiteral("Some changes are not saved. Do you\nwant to discard them and exit?");
        const QString quit = QStringLiteral("Do you really want to quit Shelfwise?");
        // dflt stays an invalid QVariant. The test then queues no answer, and the prompt picks the
        // box's default button: Yes for quitting, No for discarding changes.
        const QVariant yes = int(UserPrompt::Yes), no = int(UserPrompt::No), dflt;
        QTest::newRow("quit, yes") << true << false << false << yes << quit << true;
        QTest::newRow("quit, no") << true << false << false << no << quit << false;
        QTest::newRow("quit, default is yes") << true << false << false << dflt << quit << true;
        QTest::newRow("no question at all") << false << false << false << dflt << QString() << true;
        // Confirmation is on here as well, so a Yes to discarding could be followed by the quit
        // question. The test's check for exactly one box rules that out.
        QTest::newRow("changes right, yes: no second question")
            << true << false << true << yes << changes << true;
        // Confirmation is off, yet the question still comes: the setting silences the quit
        // question but does not allow changes to be lost unasked.
        QTest::newRow("changes left, no") << false << true << false << no << changes << false;
        QTest::newRow("changes, default is no") << true << true << true << dflt << changes << false;
    }

    void exitQuestions()
    {
        QFETCH(bool, confExit);
        QFETCH(bool, leftChanged);
        QFETCH(bool, rightChanged);
        QFETCH(QVariant, answer);
        QFETCH(QString, question);
        QFETCH(bool, closed);
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        settings().conf_exit = confExit; // after the window loaded the store
        w.show();
        // The window has to be on screen first. A window that was never shown is not visible
        // either and would pass for one that has been closed.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.leftPanel()->setOrderChanged(leftChanged);
        w.rightPanel()->setOrderChanged(rightChanged);
        if (answer.isValid())
            prompt.answers << answer;
        w.confExit();
        // Closing hides the window but does not destroy it, so the local object can still be asked
        // afterwards.
        QCOMPARE(!w.isVisible(), closed);
        if (question.isEmpty()) {
            QVERIFY(prompt.boxes.isEmpty());
        } else {
            QCOMPARE(prompt.boxes.size(), 1);
            QCOMPARE(prompt.boxes[0].title, QStringLiteral("Exit confirmation"));
            QCOMPARE(prompt.boxes[0].text, question);
        }
    }

    // The F-key buttons act on the active panel. With neither panel active F10 does nothing, and
    // it works again as soon as one of them is active.
    void f10ButtonNeedsActivePanel()
    {
        // Switched off so that the second press closes the window directly, with no question in
        // between.
        settings().conf_exit = false;
        settings().saveSettings();
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *f10 = w.findChild<QPushButton *>(QStringLiteral("F10"));
        w.leftPanel()->setActive(false);
        w.rightPanel()->setActive(false);
        // The signal is emitted by hand, as the window listens to pressed and not to clicked. This
        // also leaves the panels' active state exactly as the test set it.
        Q_EMIT f10->pressed();
        QVERIFY(w.isVisible());
        w.rightPanel()->setActive(true);
        QCOMPARE(w.activePanel(), w.rightPanel());
        Q_EMIT f10->pressed();
        QVERIFY(!w.isVisible());
    }

    // Tab to the other panel: the information frame shows that panel's
    // current entry, not the one of the panel just left.
    void infoFollowsTheActivePanel()
    {
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        QTemporaryDir left, right;
        // The temporary QFile creates an empty file and closes it at the end of the statement.
        QFile(left.filePath(QStringLiteral("left.txt"))).open(QIODevice::WriteOnly);
        QFile(right.filePath(QStringLiteral("right.txt"))).open(QIODevice::WriteOnly);
        QVERIFY(w.leftPanel()->cd(left.path()));
        QVERIFY(w.rightPanel()->cd(right.path()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Row 0 is the ".." entry, so row 1 is the only file in each folder. The two files have
        // different names, so the label tells which panel it follows.
        w.leftPanel()->setCurrentRow(1);
        w.rightPanel()->setCurrentRow(1);
        auto *name = w.findChild<QLabel *>(QStringLiteral("name"));
        QVERIFY(name);
        w.leftPanel()->setFocus();
        QTRY_COMPARE(name->text(), QStringLiteral("left.txt"));
        QTest::keyClick(w.leftPanel(), Qt::Key_Tab);
        QTRY_VERIFY(w.rightPanel()->hasFocus());
        QVERIFY(w.rightPanel()->active);
        QVERIFY(!w.leftPanel()->active);
        // Compared at once, without waiting: by the time the right panel has the focus, the label
        // must already have followed.
        QCOMPARE(name->text(), QStringLiteral("right.txt"));
    }

    // Menu entries and F-key buttons are shared by both panels. The test switches the active panel
    // by hand and checks that a command reaches that one and leaves the other alone.
    void commandsGoToActivePanel()
    {
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        QTemporaryDir tmp;
        // Both panels show the same folder on purpose. After the refresh below, any difference
        // between their lists can only come from which panel was listed again.
        QVERIFY(w.leftPanel()->cd(tmp.path()));
        QVERIFY(w.rightPanel()->cd(tmp.path()));
        // Finds an action by its exact caption, ampersand included, and triggers the first match.
        // It returns false when there is none, so a reworded menu entry fails the test instead of
        // quietly doing nothing.
        const auto trigger = [&w](const QString &text) {
            for (QAction *a : w.menuBar()->findChildren<QAction *>()) {
                if (a->text() == text) {
                    a->trigger();
                    return true;
                }
            }
            return false;
        };

        // No panel active: nothing happens.
        w.leftPanel()->setActive(false);
        w.rightPanel()->setActive(false);
        QVERIFY(trigger(QStringLiteral("S&elect")));
        QVERIFY(prompt.boxes.isEmpty());

        // The pattern dialog of the active panel; cancelled, it changes nothing.
        w.rightPanel()->setActive(true);
        // No answer is queued, which the scripted prompt treats as a cancelled input box. The
        // recorded title shows which of the two pattern dialogs was opened.
        QVERIFY(trigger(QStringLiteral("&Unselect")));
        QCOMPARE(prompt.kinds(), QStringList({"input"}));
        QCOMPARE(prompt.boxes[0].title, QStringLiteral("Unselect"));

        // Save order writes the active panel's files.
        w.rightPanel()->setActive(false);
        w.leftPanel()->setActive(true);
        QVERIFY(trigger(QStringLiteral("Save &Order")));
        QVERIFY(QFile::exists(tmp.filePath(QStringLiteral("index.order"))));
        QVERIFY(QFile::exists(tmp.filePath(QStringLiteral("index.name"))));

        // F2 lists the active panel again.
        QFile(tmp.filePath(QStringLiteral("new.txt"))).open(QIODevice::WriteOnly);
        Q_EMIT w.findChild<QPushButton *>(QStringLiteral("F2"))->pressed();
        QVERIFY(w.leftPanel()->findItems(QStringLiteral("new.txt"), Qt::MatchExactly).size() == 1);
        // The right panel shows the same folder but still lacks the new file, which proves that F2
        // went to the active panel alone.
        QVERIFY(w.rightPanel()->findItems(QStringLiteral("new.txt"), Qt::MatchExactly).isEmpty());
    }

    // Searching for a device replaces what the left panel shows, so only that panel's unsaved
    // order is at stake. The right panel keeps its folder and is not asked about.
    void newDeviceConfirmation()
    {
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        QAction *find = w.findChild<QAction *>(QStringLiteral("findAction"));
        QVERIFY(find);

        // Changes in the right panel only: not asked about.
        w.rightPanel()->setOrderChanged(true);
        find->trigger();
        // Looks for this one title rather than for an empty list, because the search does run here
        // and may report its own result.
        QVERIFY(!prompt.titles().contains(QStringLiteral("New device confirmation")));

        // Changes in the left panel: asked; No keeps them.
        prompt.boxes.clear();
        w.leftPanel()->setOrderChanged(true);
        prompt.answers << int(UserPrompt::No);
        find->trigger();
        // The list must hold the question and nothing else. A "Not found" after it would mean that
        // the search ran in spite of the No.
        QCOMPARE(prompt.titles(), QStringList({"New device confirmation"}));
        QCOMPARE(prompt.boxes[0].text,
            QStringLiteral("Some changes are not saved. Do you\nwant to discard them and continue\nto work "
                           "with another device?"));
        QVERIFY(w.leftPanel()->orderChanged);

        // Yes drops them and the search runs.
        prompt.boxes.clear();
        prompt.answers << int(UserPrompt::Yes);
        find->trigger();
        // Only the first box is compared, since the search that follows a Yes may add a box with
        // its result.
        QCOMPARE(prompt.titles().value(0), QStringLiteral("New device confirmation"));
        QVERIFY(!w.leftPanel()->orderChanged);
    }

    // Two windows run one after the other over the same store. The first starts with nothing
    // stored and is then changed and closed; the second must come back with the same folders, size
    // and splitter position.
    void startAndRestart()
    {
        QTemporaryDir tmp;
        // The canonical path is used because the temporary directory may lie behind a symbolic
        // link, and the panels' paths are compared with resolved ones.
        const QString local = QDir(tmp.path()).canonicalPath();
        QDir(local).mkdir(QStringLiteral("books"));
        // An ordinary folder without a reader database. The left panel has to remember it even
        // though no device is found there.
        const QString reader = local + QStringLiteral("/books");
        {
            // First start: empty store.
            ScriptedPrompt prompt;
            shelfkeeper w(&prompt);
            w.showAndStart();
            QCOMPARE(w.size(), QSize(861, 597));
            QCOMPARE(w.rightPanel()->currentPath, QDir::current().canonicalPath());
            QCOMPARE(w.leftPanel()->currentPath, QStringLiteral("/"));
            QCOMPARE(prompt.titles(), QStringList({"Not found"}));
            QCOMPARE(prompt.boxes[0].text, QStringLiteral("Neither eBook nor SD-card found"));
            QVERIFY(!w.leftPanel()->active);
            QVERIFY(!w.rightPanel()->active);

            QVERIFY(w.rightPanel()->cd(local));
            QVERIFY(w.leftPanel()->cd(reader));
            w.resize(1000, 650);
            // QSplitter scales the requested sizes to the room it has, so 200 and 400 set a
            // proportion and not the final widths. The restart is therefore compared with the
            // stored numbers, not with these.
            w.findChild<QSplitter *>(QStringLiteral("pSplitter"))->setSizes({200, 400});
            QVERIFY(w.close());
        }
        SettingsStore store;
        QCOMPARE(store.value(QStringLiteral("MainWindow/LocalDir")).toString(), local);
        QCOMPARE(store.value(QStringLiteral("MainWindow/eBookDir")).toString(), reader);
        QCOMPARE(store.value(QStringLiteral("MainWindow/size")).toSize(), QSize(1000, 650));
        // The sizes are stored as a list of strings and turned back into numbers here. Exactly two
        // are expected, one for each pane.
        const QList<int> stored = [&] {
            QList<int> out;
            for (const QString &s : store.value(QStringLiteral("MainWindow/splitters")).toStringList())
                out << s.toInt();
            return out;
        }();
        QCOMPARE(stored.size(), 2);

        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.showAndStart();
        QCOMPARE(w.size(), QSize(1000, 650));
        QCOMPARE(w.findChild<QSplitter *>(QStringLiteral("pSplitter"))->sizes(), stored);
        QCOMPARE(w.rightPanel()->currentPath, local);
        QCOMPARE(w.leftPanel()->currentPath, reader);
    }

    // Stored window state may be out of date or damaged. The start must survive folders that no
    // longer exist and values that cannot be read as a size or a list, and must not open error
    // boxes about them.
    void storedDirectoryGone()
    {
        {
            SettingsStore store;
            store.setValue(QStringLiteral("MainWindow/LocalDir"), QStringLiteral("/no/such/dir"));
            store.setValue(QStringLiteral("MainWindow/eBookDir"), QStringLiteral("/no/such/reader"));
            store.setValue(QStringLiteral("MainWindow/splitters"), QStringLiteral("garbage"));
            store.setValue(QStringLiteral("MainWindow/size"), QStringLiteral("garbage"));
        }
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.showAndStart();
        // The panels stay empty; nothing but the search result is said.
        QCOMPARE(w.rightPanel()->currentPath, QString());
        // Not even the ".." entry is listed, as there is no folder whose parent it could lead to.
        QCOMPARE(w.rightPanel()->count(), 0);
        QCOMPARE(w.leftPanel()->currentPath, QString());
        QCOMPARE(prompt.titles(), QStringList({"Not found"}));
        // A damaged size does not shrink the window to nothing.
        QCOMPARE(w.size(), QSize(861, 597));
        // Both panes keep a width.
        const QList<int> sizes = w.findChild<QSplitter *>(QStringLiteral("pSplitter"))->sizes();
        QCOMPARE(sizes.size(), 2);
        QVERIFY(sizes[0] > 0 && sizes[1] > 0);
    }

    // After Revert or Import the search runs again; the reader panel stays in
    // its folder when the same storage is found and the folder is still there.
    void settingsChangeKeepsTheReaderFolder()
    {
        QTemporaryDir tmp;
        // A plain directory is given the layout of a reader storage: a book root and a small
        // media.xml in database/cache. Together with addExtraDrive this stands in for a plugged-in
        // device.
        const QString reader = QDir(tmp.path()).canonicalPath() + QStringLiteral("/reader");
        const QString books = reader + QStringLiteral("/database/media/books");
        QVERIFY(QDir().mkpath(books + QStringLiteral("/Shelf")));
        QVERIFY(QDir().mkpath(reader + QStringLiteral("/database/cache")));
        {
            QFile media(reader + QStringLiteral("/database/cache/media.xml"));
            QVERIFY(media.open(QIODevice::WriteOnly));
            media.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xdbLite nextID=\"10\"><records>"
                        "<cache:library id=\"0\"/></records></xdbLite>\n");
        }
        const QString ini = tmp.filePath(QStringLiteral("conf.ini"));
        // Exported while the settings are still at their defaults, so the later import changes
        // nothing about where books are looked for and the same storage is found again.
        Settings::exportTo(ini);
        // Registered before the window starts, because the search at start-up has to find it.
        Platform::addExtraDrive(reader);
        // The extra drive is global to the program. The guard removes it even when a failed check
        // leaves the function early; otherwise later tests that expect "Not found" would find this
        // folder.
        const auto forget = qScopeGuard([] { Platform::clearExtraDrives(); });
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.showAndStart();
        QCOMPARE(w.leftPanel()->currentPath, books);
        // Moves away from the book root, which is where a newly found storage opens. Without this
        // step, staying put and starting over would look the same.
        QVERIFY(w.leftPanel()->cd(books + QStringLiteral("/Shelf")));

        prompt.answers << int(UserPrompt::Yes);
        w.config_revert();
        QVERIFY(statusLine(w).contains(reader));
        QCOMPARE(w.leftPanel()->currentPath, books + QStringLiteral("/Shelf"));
        // For a file chooser the queued answer is the chosen path, not a button.
        prompt.answers << ini;
        w.config_import();
        QVERIFY(statusLine(w).contains(reader));
        QCOMPARE(w.leftPanel()->currentPath, books + QStringLiteral("/Shelf"));

        // The folder has gone: the book root, as for a new storage.
        QVERIFY(QDir(books).rmdir(QStringLiteral("Shelf")));
        prompt.answers << int(UserPrompt::Yes);
        w.config_revert();
        QCOMPARE(w.leftPanel()->currentPath, books);
    }

    // F1 shows the window's keys, in the user's language.
    void keysHelp()
    {
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        auto *keys = w.findChild<QAction *>(QStringLiteral("keysAction"));
        QVERIFY(keys);
        QCOMPARE(keys->shortcut(), QKeySequence(Qt::Key_F1));
        // The help opens as a real dialog and is not recorded by the scripted prompt, so it has to
        // be caught and closed by modalBoxes.
        const QList<ModalBox> seen = modalBoxes([&] { keys->trigger(); });
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().title, QStringLiteral("Keys"));
        for (const char *key : {"Tab", "Ctrl+L", "Insert", "F1", "F10", "Shift+Up", "Ctrl+F5", "Ctrl+U"})
            QVERIFY2(KeysHelp::text().contains(QLatin1String(key)), key);
        // The collection update has its key, shown beside its menu entry.
        auto *scan = w.findChild<QAction *>(QStringLiteral("scanAction"));
        QCOMPARE(scan->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
        QCOMPARE(scan->shortcutContext(), Qt::WindowShortcut);

        QTranslator ru;
        // A build without the translation tools has no catalogue. The skip comes after the
        // language-independent checks, which have run by then.
        if (!ru.load(QStringLiteral("shelfwise_ru"), QStringLiteral(SHELFWISE_QM_DIR)))
            QSKIP("shelfwise_ru.qm is not built here (no lrelease)");
        QCoreApplication::installTranslator(&ru);
        // Declared after the translator, so the guard runs first and unregisters it before it is
        // destroyed. It also keeps later tests, which compare English texts, from seeing Russian
        // ones.
        const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&ru); });
        QVERIFY(KeysHelp::text().contains(QStringLiteral("Обновить панель")));
        // Key names stay as they are in the translated text; only the descriptions change.
        QVERIFY(KeysHelp::text().contains(QStringLiteral("Ctrl+L")));
    }

    // Counted texts take the count's plural form: English from its own
    // small catalogue, Russian with its three forms.
    void pluralForms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("en 1") << "en" << 1 << "Move 1 file or folder from:";
        QTest::newRow("en 2") << "en" << 2 << "Move 2 files and folders from:";
        QTest::newRow("en 21") << "en" << 21 << "Move 21 files and folders from:";
        // One word for files and folders alike, in the count's form.
        QTest::newRow("ru 1") << "ru" << 1 << "Переместить 1 элемент из:";
        QTest::newRow("ru 3") << "ru" << 3 << "Переместить 3 элемента из:";
        QTest::newRow("ru 5") << "ru" << 5 << "Переместить 5 элементов из:";
        QTest::newRow("ru 11") << "ru" << 11 << "Переместить 11 элементов из:";
        QTest::newRow("ru 21") << "ru" << 21 << "Переместить 21 элемент из:";
        QTest::newRow("ru 22") << "ru" << 22 << "Переместить 22 элемента из:";
    }

    void pluralForms()
    {
        QFETCH(QString, language);
        QFETCH(int, n);
        QFETCH(QString, text);
        QTranslator catalogue;
        if (!catalogue.load(QStringLiteral("shelfwise_") + language, QStringLiteral(SHELFWISE_QM_DIR)))
            QSKIP("the catalogue is not built here (no lrelease)");
        QCoreApplication::installTranslator(&catalogue);
        const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&catalogue); });
        // The count selects the form and also replaces %n. Context and source text must match the
        // panel's own call letter for letter, or the lookup fails and the raw "file(s)/folder(s)"
        // comes back.
        QCOMPARE(QCoreApplication::translate("FPanel", "Move %n file(s)/folder(s) from:", nullptr, n), text);
    }

    // The toolkit's Russian catalogue lacks the file dialog's type names
    // ("Folder" stayed English); the program's catalogue gives them.
    void fileDialogTypeNamesTranslated()
    {
        QTranslator ru;
        if (!ru.load(QStringLiteral("shelfwise_ru"), QStringLiteral(SHELFWISE_QM_DIR)))
            QSKIP("shelfwise_ru.qm is not built here (no lrelease)");
        QCoreApplication::installTranslator(&ru);
        const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&ru); });
        QTemporaryDir dir;
        // Only the program's own catalogue is installed here, so the Russian word cannot have come
        // from the toolkit's.
        QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(dir.path())), QStringLiteral("Папка"));
    }

    // The status line never widens the window: a long one is shortened in
    // the middle, and says all of itself in its tool tip.
    void statusLineKeepsTheWindowsWidth()
    {
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Taken once the window is on screen, since showing it may still change its size. The
        // later checks compare with this.
        const QSize before = w.size();
        auto *label = w.findChild<ElidedLabel *>(QStringLiteral("statusText"));
        QVERIFY(label);
        const QString text = QStringLiteral("Internal memory on /media/someone/READER: its database "
                                            "/media/someone/READER/database/cache/media.xml was read without "
                                            "errors. Showing /media/someone/READER/database/media/books/Fiction");
        Q_EMIT w.leftPanel()->statusMessage(text);
        // A changed size hint reaches the window through a posted layout request. Without
        // processing events, the size check would pass before the layout had had a chance to widen
        // anything.
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), before);
        QCOMPARE(statusLine(w), text);
        const QString shown = label->shownText();
        // 0x2026 is the ellipsis character. It must stand between a kept beginning and a kept end,
        // as the two checks below confirm.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("Internal memory")));
        QVERIFY(shown.endsWith(QStringLiteral("books/Fiction")));
        // Repainted at once so that the tool tip is read after the label has drawn the current
        // text.
        label->repaint();
        QCOMPARE(label->toolTip(), text);

        Q_EMIT w.leftPanel()->statusMessage(QStringLiteral("Short"));
        QCOMPARE(label->shownText(), QStringLiteral("Short"));
        label->repaint();
        // A text that fits needs no tool tip, and the one left from the long message must be gone.
        QVERIFY(label->toolTip().isEmpty());
        QCOMPARE(w.size(), before);
        // A reader storage's long name in a panel title does not widen it either.
        auto *title = w.findChild<QLabel *>(QStringLiteral("ebook_label"));
        title->setText(QStringLiteral("PRS-T internal memory, a name far longer than the room the header row has"));
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), before);
    }

    // After a question the keys go to the panel that asked, as before it.
    void focusReturnsAfterAQuestion_data()
    {
        // Key and modifier are stored as plain integers and turned back into Qt's enums when the
        // key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enumerate") << int(Qt::Key_E) << int(Qt::ControlModifier);
        QTest::newRow("Unenumerate") << int(Qt::Key_W) << int(Qt::ControlModifier);
        QTest::newRow("delete list, cancelled") << int(Qt::Key_F8) << int(Qt::NoModifier);
    }

    void focusReturnsAfterAQuestion()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTemporaryDir dir;
        // One name without a number and one with, so that both Enumerate and Unenumerate have
        // something to do. "1-b" becomes "b", which is free, so no rename error adds a second box.
        for (const char *name : {"a", "1-b"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Real boxes are needed here: a scripted prompt never takes the focus, so there would be
        // nothing to give back.
        shelfkeeper w(nullptr);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        FPanel *panel = w.rightPanel();
        QVERIFY(panel->cd(dir.path(), true));
        panel->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), panel);
        panel->setCurrentRow(1);

        // The key click returns only after the box has been closed. The questions are answered
        // Yes, while the delete list has no such button and is cancelled.
        const QList<ModalBox> boxes
            = modalBoxes([&] { QTest::keyClick(panel, Qt::Key(key), Qt::KeyboardModifiers(modifiers)); });
        QCOMPARE(boxes.size(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), panel);
        QVERIFY(panel->active);
    }

    // OK in the settings after changing what does not decide where books are
    // (the sort criteria) keeps the open reader: no new search, no new
    // choice of storage. A changed book root searches again.
    void configSearchesOnlyForChangedRoots()
    {
        QTemporaryDir tmp;
        const QString reader = QDir(tmp.path()).canonicalPath() + QStringLiteral("/reader");
        const QString books = reader + QStringLiteral("/database/media/books");
        QVERIFY(QDir().mkpath(books));
        QVERIFY(QDir().mkpath(reader + QStringLiteral("/database/cache")));
        {
            QFile media(reader + QStringLiteral("/database/cache/media.xml"));
            QVERIFY(media.open(QIODevice::WriteOnly));
            media.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xdbLite nextID=\"10\"><records>"
                        "<cache:library id=\"0\"/></records></xdbLite>\n");
        }
        Platform::addExtraDrive(reader);
        const auto forget = qScopeGuard([] { Platform::clearExtraDrives(); });
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.showAndStart();
        QCOMPARE(w.leftPanel()->currentPath, books);
        // Tracked by a guarded pointer: a new Media may take the freed one's address.
        const QPointer<Media> opened(w.leftPanel()->media.get());
        QVERIFY(opened);

        // Runs the settings dialog with one edit and accepts it. The timer is set before config()
        // is called and fires inside the dialog's event loop. Capturing edit by reference works
        // because config() does not return until the dialog has closed.
        const auto configure = [&](const std::function<void(QDialog *)> &edit) {
            QTimer::singleShot(0, &w, [&] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                edit(dialog);
                dialog->accept();
            });
            w.config();
        };
        configure([](QDialog *dialog) {
            auto *descending = dialog->findChild<QRadioButton *>(QStringLiteral("sorder_d"));
            QVERIFY(descending);
            descending->click();
        });
        QVERIFY(!settings().sort_order_asc);
        QVERIFY(opened);
        // The panel still holds the very object opened at start-up, so no search ran in between.
        QCOMPARE(w.leftPanel()->media.get(), opened.data());

        configure([](QDialog *dialog) {
            auto *root = dialog->findChild<QLineEdit *>(QStringLiteral("root_prs"));
            QVERIFY(root);
            // The new root is the parent of the old one and also exists on the storage. The reader
            // is therefore found again, and the panel ends up with a new Media instead of none.
            root->setText(QStringLiteral("database/media"));
        });
        // The old Media is gone and the check below finds another in its place, which together
        // show that the search ran again.
        QVERIFY(!opened);
        QVERIFY(w.leftPanel()->media);
    }

    // F4's name field has a frame, and the panel keeps its active colours
    // while the new name is typed.
    void renameEditorKeepsThePanelActive()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        FPanel *panel = w.rightPanel();
        QVERIFY(panel->cd(dir.path(), true));
        panel->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), panel);
        // Row 0 is "..", so the file to rename is in row 1.
        panel->setCurrentRow(1);

        QTest::keyClick(panel, Qt::Key_F4);
        // An item view creates its editor as a child of the viewport, not of the view itself.
        auto *editor = panel->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QVERIFY(editor->hasFrame());
        // The editor has taken the focus from the panel at this point, which must not count as
        // leaving the panel.
        QVERIFY(panel->active);
        QCOMPARE(panel->palette().color(QPalette::Base), settings().reg_bg_color);
        // Escape abandons the edit: the focus returns to the panel and the file keeps its name.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), panel);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("a.txt"))));
    }

    // The path box takes the width the header row leaves; a path that still
    // does not fit keeps its start and its end.
    void pathBoxWidth()
    {
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *combo = w.findChild<PathCombo *>(QStringLiteral("lFselect"));
        auto *pane = w.findChild<QWidget *>(QStringLiteral("layoutWidget"));
        QVERIFY(combo && pane);
        // More than half of the pane is asked for rather than an exact width, since fonts and
        // styles differ between systems.
        QVERIFY2(combo->width() > pane->width() / 2,
            qPrintable(QStringLiteral("%1 of %2").arg(combo->width()).arg(pane->width())));
        // Eighty filler characters in the middle make the path longer than the box under any usual
        // font, while both ends stay easy to recognise.
        const QString path = QStringLiteral("/media/someone/READER/database/media/books/") + QString(80, QLatin1Char('x'))
            + QStringLiteral("/Fiction");
        {
            const QSignalBlocker blocker(combo); // no cd to a path that is not there
            combo->setEditText(path);
        }
        const QString shown = combo->shownText();
        QVERIFY2(shown.startsWith(QStringLiteral("/media/")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("/Fiction")), qPrintable(shown));
        QVERIFY(shown.contains(QChar(0x2026)));
        // The shortening affects only what is drawn. The text itself stays whole, so the path can
        // still be used and edited.
        QCOMPARE(combo->currentText(), path);
    }

    // Ctrl+H lists the entries the hide patterns match, folders and files
    // alike, in both panels; the choice is kept for the next start.
    void showHiddenToggle()
    {
        QTemporaryDir dir;
        // A folder and a file that the default hide patterns match, plus one file that they do
        // not, so the toggle is tested on both kinds of entry.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".config")));
        for (const char *name : {".profile", "book.fb2"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        FPanel *panel = w.rightPanel();
        QVERIFY(panel->cd(dir.path(), true));
        // Reads the rows afresh at each call, in the order shown, so the comparisons cover sorting
        // as well as presence.
        const auto names = [panel] {
            QStringList out;
            for (int row = 0; row < panel->count(); ++row)
                out << panel->item(row)->text();
            return out;
        };
        QCOMPARE(names(), QStringList({"..", "book.fb2"}));
        auto *toggle = w.findChild<QAction *>(QStringLiteral("showHiddenAction"));
        QVERIFY(toggle);
        QCOMPARE(toggle->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
        toggle->trigger();
        QCOMPARE(names(), QStringList({"..", ".config", ".profile", "book.fb2"}));
        QVERIFY(settings().show_hidden);
        // A new store object is opened for the check, so the value seen is the one kept for the
        // next start.
        QCOMPARE(SettingsStore().value(QStringLiteral("Config/show_hidden")).toBool(), true);
        toggle->trigger();
        QCOMPARE(names(), QStringList({"..", "book.fb2"}));
        QCOMPARE(SettingsStore().value(QStringLiteral("Config/show_hidden")).toBool(), false);
    }

    void configExportAndImport()
    {
        QTemporaryDir tmp;
        const QString ini = tmp.filePath(QStringLiteral("conf.ini"));
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        settings().hide_files = QStringLiteral("*.bak");
        settings().saveSettings();

        // Cancelled choosers change nothing.
        w.config_export();
        // Nothing was queued, so the chooser was cancelled and no file may appear. That call is
        // still recorded as box 0, which matters for the index used further down.
        QVERIFY(!QFile::exists(ini));
        prompt.answers << ini;
        w.config_export();
        QVERIFY(QFile::exists(ini));
        QCOMPARE(prompt.boxes.last().title, QStringLiteral("Select configuration file for export"));

        // Both settings are moved away from the exported state, so the import has something to
        // bring back.
        settings().hide_files = QStringLiteral("changed");
        settings().f9_lrf = true;
        settings().saveSettings();
        {
            // Edits the exported file directly. The block matters: QSettings writes its changes
            // out when it is destroyed, which must happen before the import reads the file.
            QSettings file(ini, QSettings::IniFormat);
            file.setValue(QStringLiteral("Config/f9_lrf"), false);
        }
        prompt.answers << ini;
        w.config_import();
        // Boxes 0 and 1 were the cancelled and the accepted export, so the import chooser is box
        // 2. last() would not do, as the search that follows an import may add a box of its own.
        QCOMPARE(prompt.boxes.at(2).title, QStringLiteral("Select configuration file for import"));
        QCOMPARE(settings().hide_files, QStringLiteral("*.bak"));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("F9"))->text(), QStringLiteral("F9 - FB2/EPUB"));
    }

    // The suffix is added only where none was given. A trailing dot counts as none and is not
    // doubled, and a different suffix is left as typed.
    void configExportAddsTheSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "myconf" << "myconf.ini";
        QTest::newRow("trailing dot") << "myconf." << "myconf.ini";
        QTest::newRow("suffix typed") << "myconf.ini" << "myconf.ini";
        QTest::newRow("another suffix kept") << "myconf.cfg" << "myconf.cfg";
    }
    void configExportAddsTheSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir tmp;
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        settings().saveSettings();
        prompt.answers << tmp.filePath(typed);
        w.config_export();
        // The directory must hold exactly one file. This also catches an export that writes a
        // second file under the name as it was typed.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList{written});
    }
};

// Creates the QApplication that the widgets need and runs the slots of the class.
QTEST_MAIN(TestShelfkeeper)
#include "tst_shelfkeeper.moc"
