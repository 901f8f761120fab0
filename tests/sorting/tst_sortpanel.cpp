// Sorting from the panel: the questions and messages it shows, the order
// file it writes and the list shown afterwards, and Sort all's log window.

#include "panelpair.h"
#include "sortfixture.h"

#include "core/settings.h"
#include "ui/logwidget.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// Each test builds entries in a fresh temporary directory, points the left panel of a PanelPair at
// it and calls sort, bsort or asort. It then compares three results: the boxes the scripted prompt
// recorded, the index.order files on disk, and the rows or log text shown. init and cleanup
// rebuild the settings, directory and panels around each test. An answer must be queued before the
// call that asks for it.
class TestSortPanel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PanelPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed from m_pair, so it is valid only between init and cleanup.
    FPanel *m_panel = nullptr;

    QString root() const { return m_dir->path(); }
    // Flattens each recorded box to "kind: title: text", so one string comparison checks all
    // three. Boxes pile up over a test until prompt.boxes is cleared.
    QStringList boxes() const
    {
        QStringList out;
        for (const ScriptedPrompt::Box &b : m_pair->prompt.boxes)
            out << b.kind + QLatin1String(": ") + b.title + QLatin1String(": ") + b.text;
        return out;
    }
    // The panel showing a reader storage whose books root is root()/books.
    void openAsDevice(PanelMode mode)
    {
        // Both roots get the same name, so the helper serves either storage mode. The books
        // directory must already exist, because the cd below is verified.
        settings().root_prs = QStringLiteral("books");
        settings().root_sd = QStringLiteral("books");
        m_panel->mode = mode;
        m_panel->deviceRoot = root();
        QVERIFY(m_panel->cd(root() + QStringLiteral("/books")));
    }

private slots:
    void init()
    {
        // Tests overwrite root_prs and root_sd in the shared settings, so the defaults are put
        // back before the panels are built.
        settings().resetSettingsToDefaults();
        m_dir = std::make_unique<QTemporaryDir>();
        m_pair = std::make_unique<PanelPair>();
        m_panel = m_pair->left;
    }
    void cleanup()
    {
        // The panels go before the directory they are showing is deleted.
        m_pair.reset();
        m_dir.reset();
    }

    void sortWritesAndShowsOrder()
    {
        // An entry reads "name|author|title", and a trailing slash makes a directory. By author
        // the books run Adams, Lem, Zamyatin, which gives c, b, a; sub and notes carry no author
        // and are expected ahead of them.
        makeSortEntries(
            root(), {"sub/", "notes", "b.fb2|Lem|Solaris", "a.fb2|Zamyatin|We", "c.fb2|Adams|Dirk"});
        QVERIFY(m_panel->cd(root()));
        // Attached after cd, so messages from opening the directory are not recorded.
        QSignalSpy status(m_panel, &FPanel::statusMessage);
        m_panel->sort();
        // The directory had no order file yet, so there is nothing to confirm.
        QVERIFY(boxes().isEmpty());
        // The sort does not finish without a word.
        QCOMPARE(status.last().first().toString(), QStringLiteral("Sorted 5 entries by author, title, date"));
        const QStringList order = {"sub", "notes", "c.fb2", "b.fb2", "a.fb2"};
        QCOMPARE(orderLines(root()), order);
        QCOMPARE(rowTexts(m_panel), QStringList({".."}) + order);
        QVERIFY(!m_panel->orderChanged);
    }

    void existingOrderIsReplacedOnlyOnYes()
    {
        makeSortEntries(root(), {"b.fb2|B|B", "a.fb2|A|A"});
        QDir(root()).remove(QStringLiteral("index.order"));
        QFile f(root() + QStringLiteral("/index.order"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The reverse of the sorted order, so a rewritten file can be told from an untouched one.
        f.write("b.fb2\na.fb2\n");
        f.close();
        QVERIFY(m_panel->cd(root()));

        // No comes first: the second pass must meet the old order again and ask the same question,
        // which is why two identical boxes are expected.
        for (auto answer : {UserPrompt::No, UserPrompt::Yes}) {
            m_pair->prompt.answers.enqueue(answer);
            m_panel->sort();
        }
        QCOMPARE(boxes(),
            QStringList(2, QStringLiteral("question: Confirmation: Order already set. Overwrite?")));
        // The order file does not list itself.
        const QStringList sorted = {"a.fb2", "b.fb2"};
        QCOMPARE(orderLines(root()), sorted);
        QCOMPARE(rowTexts(m_panel), QStringList({"..", "a.fb2", "b.fb2"}));

        // Boxes are cleared so that the count below covers bsort's question alone. Refusing it
        // must leave the order written by the earlier Yes.
        m_pair->prompt.answers.enqueue(UserPrompt::No);
        m_pair->prompt.boxes.clear();
        m_panel->bsort();
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(orderLines(root()), sorted);
    }

    void bsortFollowsTheDatabase()
    {
        QVERIFY(QDir().mkpath(root() + QStringLiteral("/books/Shelf")));
        const QString shelf = root() + QStringLiteral("/books/Shelf");
        makeSortEntries(shelf, {"sub/", "notes", "a.fb2|A|A", "b.fb2|B|B", "c.fb2|C|C"});
        openAsDevice(InternalMemory);
        QVERIFY(m_panel->cd(shelf));
        for (const QString &name : QStringList({"c.fb2", "gone.fb2", "a.fb2"})) {
            BookInfo record;
            // Record paths are relative to the device root and include the books root, with no
            // leading slash.
            record.path = QStringLiteral("books/Shelf/") + name;
            m_panel->recordList.append(record);
        }
        m_panel->bsort();
        QVERIFY(boxes().isEmpty());
        // Files with records come first in record order: c, then a. gone.fb2 has a record but no
        // file, so it is dropped, and the entries without a record follow.
        const QStringList order = {"c.fb2", "a.fb2", "sub", "b.fb2", "notes"};
        QCOMPARE(orderLines(shelf), order);
        QCOMPARE(rowTexts(m_panel), QStringList({".."}) + order);
    }

    void sortAllRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("device");
        QTest::addColumn<QString>("box");
        // Each row breaks one condition only: this one has a device but the wrong mode, the next a
        // storage mode but no device.
        QTest::newRow("file-system panel")
            << int(Filesystem) << true << "information: Disabled: Sort all disabled in FileSystem mode";
        QTest::newRow("no device") << int(InternalMemory) << false
                                   << "information: Nothing to sort: No eBook/SD found - nothing to sort";
    }

    void sortAllRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, device);
        QFETCH(QString, box);
        makeSortEntries(root(), {"books/", "books/b.fb2|B|B", "books/a.fb2|A|A"});
        openAsDevice(PanelMode(mode));
        // Cleared only after openAsDevice, which sets deviceRoot itself.
        if (!device)
            m_panel->deviceRoot.clear();
        m_panel->asort();
        QCOMPARE(boxes(), QStringList({box}));
        QVERIFY(!QFile::exists(root() + QStringLiteral("/books/index.order")));
        QVERIFY(!m_panel->findChild<LogWidget *>());
    }

    void sortAllAsksThenReports()
    {
        // The space in "my books" exercises the &nbsp; replacement in the question. The listed
        // index.order is a placeholder holding "text", which shows whether the file was rewritten.
        makeSortEntries(root(),
            {"my books/", "my books/A/", "my books/A/b.fb2|B|B", "my books/A/a.fb2|A|A",
                "my books/index.order"});
        settings().root_sd = QStringLiteral("my books");
        m_panel->mode = SdCard;
        m_panel->deviceRoot = root();
        // The panel stands above the books root, yet the sort is expected to start at the books
        // root, not at the directory shown.
        QVERIFY(m_panel->cd(root()));
        const QString start = root() + QStringLiteral("/my books");

        m_pair->prompt.answers.enqueue(UserPrompt::No);
        m_panel->asort();
        // replace() changes the string in place, so it works on a copy of start.
        const QString question = QStringLiteral(
            "question: Sort confirmation: All subdirectories under the <b><font color=#0000ff>%1</font></b> "
            "directory will be sorted now. All previous order will be lost.<br><center><b><font "
            "color=#ff0000>Are you sure?</font></b></center>")
                                     .arg(QString(start).replace(QLatin1Char(' '), QLatin1String("&nbsp;")));
        QCOMPARE(boxes(), QStringList({question}));
        QVERIFY(!QFile::exists(start + QStringLiteral("/A/index.order")));
        QCOMPARE(orderLines(start), QStringList({"text"}));
        QVERIFY(!m_panel->findChild<LogWidget *>());

        m_pair->prompt.answers.enqueue(UserPrompt::Yes);
        m_panel->asort();
        // One question per asort call, so the finished run adds no box of its own; it reports in
        // the log window.
        QCOMPARE(boxes().size(), 2);
        QCOMPARE(orderLines(start), QStringList({"A"}));
        QCOMPARE(orderLines(start + QStringLiteral("/A")), QStringList({"a.fb2", "b.fb2"}));

        LogWidget *log = m_panel->findChild<LogWidget *>();
        QVERIFY(log);
        QCOMPARE(log->textView()->toPlainText(),
            QStringLiteral("Sorting directories:\n    %1\n    %1/A\n").arg(start));
        // It waits for OK, whatever happened.
        QVERIFY(log->okButton()->isEnabled());
        QVERIFY(!log->cancelButton()->isEnabled());
        log->okButton()->click();
        // Polls while running the event loop, so the window may disappear some time after click()
        // returns.
        QTRY_VERIFY(!m_panel->findChild<LogWidget *>());
    }

    // Sort all keeps to the reader: a link to the user's own folder is named
    // in the log and left alone.
    void sortAllStaysOnTheStorage()
    {
        QTemporaryDir elsewhere;
        makeSortEntries(root(), {"books/", "books/A/", "books/A/a.fb2|A|A"});
        // Two traps behind the link: an index.order holding "text" that must not be rewritten, and
        // a sub directory that must not gain one.
        makeSortEntries(elsewhere.path(), {"sub/", "b.fb2|B|B", "index.order"});
        QVERIFY(QFile::link(elsewhere.path(), root() + QStringLiteral("/books/Out")));
        openAsDevice(InternalMemory);
        m_pair->prompt.answers.enqueue(UserPrompt::Yes);
        m_panel->asort();
        QCOMPARE(orderLines(elsewhere.path()), QStringList({"text"}));
        QVERIFY(!QFile::exists(elsewhere.path() + QStringLiteral("/sub/index.order")));
        QCOMPARE(orderLines(root() + QStringLiteral("/books/A")), QStringList({"a.fb2"}));
        LogWidget *log = m_panel->findChild<LogWidget *>();
        QVERIFY(log);
        // On failure the whole log text is printed.
        QVERIFY2(log->textView()->toPlainText().contains(
                     QStringLiteral("    link out of the storage, left out - %1/books/Out\n").arg(root())),
            qPrintable(log->textView()->toPlainText()));
    }

    void sortAllCancelledSaysSo()
    {
        makeSortEntries(root(), {"books/", "books/A/", "books/A/b.fb2|B|B", "books/A/a.fb2|A|A"});
        openAsDevice(InternalMemory);
        m_pair->prompt.answers.enqueue(UserPrompt::Yes);
        // Cancel pressed as soon as the window shows its first line.
        QTimer::singleShot(0, m_panel, [this] {
            // The zero timer is queued before asort and fires once events are processed, so it
            // relies on asort doing that while its window is open. Without a window it clicks
            // nothing and the log comparison below fails.
            if (LogWidget *log = m_panel->findChild<LogWidget *>())
                log->cancelButton()->click();
        });
        m_panel->asort();
        LogWidget *log = m_panel->findChild<LogWidget *>();
        QVERIFY(log);
        // Only the heading precedes the cancel line: no directory was listed, so none was sorted,
        // and books/A has no order file.
        QCOMPARE(log->textView()->toPlainText(),
            QStringLiteral("Sorting directories:\n"
                           "Cancelled: the directories not listed above keep their order.\n"));
        QVERIFY(!QFile::exists(root() + QStringLiteral("/books/A/index.order")));
        QVERIFY(log->okButton()->isEnabled());
        log->okButton()->click();
        QTRY_VERIFY(!m_panel->findChild<LogWidget *>());
    }
};

// Runs the private slots as tests, with sortAllRefused_data feeding its rows to sortAllRefused by
// name. The moc include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSortPanel)
#include "tst_sortpanel.moc"
