// The update as the window shows it: the finished log window's buttons,
// OK / Cancel, Cancel during the scan, and the XML preview.

#include "collectionfixture.h"
#include "scriptedprompt.h"

#include "panels/collectionsession.h"
#include "panels/fpanel.h"
#include "panels/previewxml.h"
#include "readerdb/databaselock.h"
#include "readerdb/movejournal.h"
#include "readerdb/xmltext.h"
#include "ui/logwidget.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Puts an FPanel on top of the temporary reader tree that Storage sets up. A test calls make() to
// lay out books and a database, open() to load that database into the panel, and then
// panel.updateColl(). From there it works the log window that the update leaves behind as a child
// of the panel.
struct PanelStorage : Storage
{
    FPanel panel;
    ScriptedPrompt prompt;

    // With sdCard set, the database is loaded as cache.xml instead of media.xml. The prompt goes
    // in before any update runs, so message boxes end up in prompt, where the tests can count
    // them.
    explicit PanelStorage(bool sdCard = false)
        : Storage(sdCard)
    {
        panel.setPrompt(&prompt);
    }

    // Without an argument there are two books on disk but a record for a.fb2 only, so an update
    // finds exactly one new book, new.fb2. A positive count fills the tree from the generator
    // instead: make(300) passes on 300 and 30. Call it before open(), which reads the file written
    // here.
    void make(int generated = 0)
    {
        const QString b = tree.booksRootRelative() + "/Shelf";
        if (generated > 0) {
            generateReader(tree, generated, generated / 10);
            return;
        }
        tree.addBook(b + "/a.fb2");
        tree.addBook(b + "/new.fb2", "Ivan Petrov", "Fresh");
        tree.writeDatabase({{b + "/a.fb2", 1}}, 5);
    }

    // Each call replaces the panel's Media with a fresh one built on the panel's own cache and
    // record list, so it can also be used to load the database again. The error text is dropped
    // and only success is returned.
    bool open()
    {
        panel.media = std::make_unique<Media>(panel.bookInfoCache, panel.recordList);
        QString error;
        return tree.sdCard()
            ? panel.media->loadCacheXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error)
            : panel.media->loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error);
    }

    // Looked up on each call because windows come and go with updates. It is null before the first
    // update. A test that runs a second update gets rid of the first window beforehand, or the
    // search could return the old one.
    LogWidget *log() const { return panel.findChild<LogWidget *>(); }

    // Null both when there is no window and when the window has no such button. cancelDuringScan
    // relies on the second case to show that no preview is offered.
    QPushButton *button(const QString &objectName) const
    {
        return log() ? log()->findChild<QPushButton *>(objectName) : nullptr;
    }
};

// A file that cannot be opened reads as empty, so a missing backup fails the comparison with the
// original bytes instead of stopping the test here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test builds its own PanelStorage, so no tree, panel or lock passes from one to the next.
// Clicks on the log window's buttons drive the code, and the results are read from three places:
// the bytes on disk, the Media document in memory and the window's text.
class TestCollectionWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so settings changed by one
    // test do not reach the next.
    void init() { resetSettings(); }

    void finishedWindow_data();
    void finishedWindow();
    void okWritesFile();
    void cancelRereads();
    void cancelDuringScan();
    void notLoadedDoesNothing();
    void previewEditAndSave();
    void previewRevertAndCancel();
    void previewStoppedEarly();
    void previewEscape();
    void okDuringPreviewFill();
    void closedWindowRereads();
    void lockedByAnotherUpdate();
    void pulledOutWhilePending();
    void fileChangedSinceLoad();
    void renamedTxtKeepsItsRecord();
};

void TestCollectionWindow::finishedWindow_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<QString>("kind");
    QTest::newRow("media.xml") << false << "media.xml";
    QTest::newRow("cache.xml") << true << "cache.xml";
}

void TestCollectionWindow::finishedWindow()
{
    QFETCH(bool, sdCard);
    QFETCH(QString, kind);
    PanelStorage s(sdCard);
    s.make();
    QVERIFY(s.open());
    // updateColl() returns true once the scan is finished, while its window stays open. Nothing is
    // written until OK is pressed.
    QVERIFY(s.panel.updateColl());
    LogWidget *log = s.log();
    QVERIFY(log);
    QVERIFY(log->textView()->toPlainText().contains("Scan for books"));

    QPushButton *ok = log->okButton();
    QVERIFY(ok->isEnabled());
    QVERIFY(ok->isDefault());
    QVERIFY(ok->font().bold());
    const QString file = s.tree.databaseFile();
    // One arg() call fills both places, since QString::arg replaces every occurrence of the lowest
    // numbered marker. The second becomes the database path followed by .bak.
    QCOMPARE(ok->toolTip(),
        QStringLiteral("Write all changes back to <b><font color=#0000ff>%1</font></b><br>"
                       "Note that the backup of original file will be saved as:<br> "
                       "<b><font color=#0000ff>%1.bak</font></b>")
            .arg(file));
    QPushButton *cancel = log->cancelButton();
    QVERIFY(cancel->isEnabled());
    QVERIFY(cancel->font().bold());
    QCOMPARE(cancel->toolTip(), QStringLiteral("Write nothing to eBook"));

    QPushButton *debug = s.button("collectDebug");
    QVERIFY(debug);
    QCOMPARE(debug->text(), QStringLiteral("Collect debug information"));
    QPushButton *preview = s.button("previewXml");
    QVERIFY(preview);
    QCOMPARE(preview->text(), QStringLiteral("Preview %1 file").arg(kind));
    QCOMPARE(preview->toolTip(),
        QStringLiteral("Preview %1 file, then you can write it back or cancel and write nothing to eBook")
            .arg(kind));
    QVERIFY(s.prompt.boxes.isEmpty());
}

void TestCollectionWindow::okWritesFile()
{
    PanelStorage s;
    s.make();
    // Taken before the update so that the backup can be compared with what was on disk at the
    // start.
    const QByteArray original = s.fileBytes();
    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    // The window deletes itself after it is closed. A QPointer turns null at that moment, where a
    // plain pointer would dangle.
    QPointer<LogWidget> log(s.log());
    QVERIFY(log);
    // Created after updateColl(), so messages sent during the scan are not counted and the single
    // one expected below belongs to the save.
    QSignalSpy status(&s.panel, &FPanel::statusMessage);
    QTest::mouseClick(log->okButton(), Qt::LeftButton);
    QCOMPARE(readAll(s.tree.databaseFile() + ".bak"), original);
    QCOMPARE(s.fileBytes(), XmlText::toBytes(s.panel.media->doc()));
    // Success is no box to click away: the report says it at its end and
    // stays open to be read, and the window's status bar says it too.
    QCOMPARE(s.prompt.titles(), QStringList());
    const QString saved = QStringLiteral("File %1 saved successfully").arg(s.tree.databaseFile());
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first().first().toString(), saved);
    QVERIFY(log);
    QVERIFY(log->textView()->toPlainText().trimmed().endsWith(saved));
    QVERIFY(!log->cancelButton()->isEnabled());
    QVERIFY(!s.button("previewXml")->isEnabled());
    // OK again only closes it; nothing is written twice.
    QVERIFY(QFile::remove(s.tree.databaseFile() + ".bak"));
    // The backup has just been removed and a save would create it again, so its absence after this
    // click shows that the second OK wrote nothing.
    QTest::mouseClick(log->okButton(), Qt::LeftButton);
    // The window goes away through the event loop, not inside the click, so the check has to keep
    // processing events until the pointer is null.
    QTRY_VERIFY(log.isNull());
    QVERIFY(!QFile::exists(s.tree.databaseFile() + ".bak"));
    QCOMPARE(s.prompt.titles(), QStringList());
}

void TestCollectionWindow::cancelRereads()
{
    PanelStorage s;
    s.make();
    const QByteArray original = s.fileBytes();
    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    QPointer<LogWidget> log(s.log());
    // The update has already put a collection into the document in memory. The file has none,
    // which makes an empty list after Cancel a sign that the document was read again.
    QVERIFY(!elementsNamed(s.panel.media->doc(), s.tree.collectionElement()).isEmpty());
    QTest::mouseClick(log->cancelButton(), Qt::LeftButton);
    QVERIFY(elementsNamed(s.panel.media->doc(), s.tree.collectionElement()).isEmpty());
    // One book is a.fb2 alone. Two would mean that the record added for new.fb2 had survived the
    // cancel.
    QCOMPARE(elementsNamed(s.panel.media->doc(), s.tree.bookElement()).size(), 1);
    QCOMPARE(s.fileBytes(), original);
    QVERIFY(!QFile::exists(s.tree.databaseFile() + ".bak"));
    QTRY_VERIFY(log.isNull());
}

void TestCollectionWindow::cancelDuringScan()
{
    PanelStorage s;
    // Enough books to keep the scan busy, so the click arrives while it is still running.
    s.make(300);
    const QByteArray original = s.fileBytes();
    QVERIFY(s.open());
    const QString pristine = XmlText::toText(s.panel.media->doc());
    // Pressed as soon as the window pumps its first events.
    QTimer::singleShot(0, &s.panel, [&] {
        // The window does not exist yet when the timer is set, so it is looked up when the timer
        // fires. That happens inside updateColl(), while the locals captured by reference are
        // still alive.
        if (LogWidget *log = s.log())
            QTest::mouseClick(log->cancelButton(), Qt::LeftButton);
    });
    // A cancelled update returns false but leaves its window open with the report.
    QVERIFY(!s.panel.updateColl());
    LogWidget *log = s.log();
    QVERIFY(log);
    QVERIFY(log->isCancelled());
    // It says so, and lists no book as missing that the scan did not reach.
    const QString shown = log->textView()->toPlainText();
    QVERIFY2(shown.contains("Cancelled.\nNothing has been changed."), qPrintable(shown));
    QVERIFY2(!shown.contains("Remove nonexistent"), qPrintable(shown));
    QVERIFY(!log->okButton()->isEnabled());
    QVERIFY(!s.button("previewXml"));
    QCOMPARE(s.fileBytes(), original);
    QVERIFY(s.panel.media->isLoaded());
    // Unlike Cancel after a finished scan, which rereads the file, this compares the whole
    // document text with the copy taken before the update, so any half-done change would show.
    QCOMPARE(XmlText::toText(s.panel.media->doc()), pristine);
    // The update is over: Escape (Cancel) now closes the window instead of
    // setting a flag nobody reads.
    QPointer<LogWidget> window(log);
    QTest::keyClick(log, Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
    QVERIFY(s.panel.media->isLoaded());
}

void TestCollectionWindow::notLoadedDoesNothing()
{
    PanelStorage s;
    QVERIFY(!s.panel.updateColl()); // no Media at all
    // The second case is a Media that exists but has loaded nothing. It must be refused in the
    // same way, without opening a window.
    s.panel.media = std::make_unique<Media>(s.panel.bookInfoCache, s.panel.recordList);
    QVERIFY(!s.panel.updateColl());
    QVERIFY(!s.log());
    QVERIFY(s.prompt.boxes.isEmpty());
}

void TestCollectionWindow::previewEditAndSave()
{
    PanelStorage s;
    s.make();
    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    QPointer<LogWidget> log(s.log());
    Media &media = *s.panel.media;
    // The click returns only when the preview has finished filling, which is why the full text can
    // be compared straight away. Events are processed meanwhile, and the later tests use that to
    // step in halfway.
    QTest::mouseClick(s.button("previewXml"), Qt::LeftButton);
    QPointer<PreviewXml> preview(log->findChild<PreviewXml *>());
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(), QStringLiteral("media.xml file preview"));
    const QString shown = XmlText::toText(media.doc());
    QCOMPARE(preview->textArea()->toPlainText(), shown);
    // Filling the preview also sets the edited text, but that must not count as an edit.
    QCOMPARE(media.editedText(), shown);
    QVERIFY(!media.textEdited());
    // One button has two roles: it stops the filling while that runs and becomes Save afterwards.
    QCOMPARE(preview->stopButton()->text(), QStringLiteral("Save"));
    QVERIFY(preview->editButton()->isEnabled());
    QVERIFY(preview->cancelButton()->isEnabled());
    QVERIFY(preview->textArea()->isReadOnly());

    QTest::mouseClick(preview->editButton(), Qt::LeftButton);
    QVERIFY(!preview->textArea()->isReadOnly());
    QCOMPARE(preview->editButton()->text(), QStringLiteral("Revert"));
    QString edited = shown;
    edited.replace("title=\"Fresh\"", "title=\"Edited by hand\"");
    preview->textArea()->setPlainText(edited);
    // The edit is noticed as soon as the text changes, before Save is pressed.
    QVERIFY(media.textEdited());
    QTest::mouseClick(preview->stopButton(), Qt::LeftButton);
    QCOMPARE(media.editedText(), edited);
    QTRY_VERIFY(preview.isNull());

    // OK writes the edited text, and the document is read back from the file.
    QTest::mouseClick(log->okButton(), Qt::LeftButton);
    QVERIFY(s.fileBytes().contains("title=\"Edited by hand\""));
    QCOMPARE(XmlText::toBytes(media.doc()), s.fileBytes());
}

void TestCollectionWindow::previewRevertAndCancel()
{
    PanelStorage s;
    s.make();
    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    QPointer<LogWidget> log(s.log());
    Media &media = *s.panel.media;
    QTest::mouseClick(s.button("previewXml"), Qt::LeftButton);
    QPointer<PreviewXml> preview(log->findChild<PreviewXml *>());
    const QString shown = preview->textArea()->toPlainText();
    QTest::mouseClick(preview->editButton(), Qt::LeftButton);
    // This is not XML, so it could not be read back as a database if Revert failed to drop it.
    preview->textArea()->setPlainText("garbage");
    QVERIFY(media.textEdited());
    QTest::mouseClick(preview->editButton(), Qt::LeftButton); // now Revert
    QCOMPARE(preview->textArea()->toPlainText(), shown);
    QVERIFY(!media.textEdited());

    QTest::mouseClick(preview->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(preview.isNull());
    QTest::mouseClick(log->okButton(), Qt::LeftButton);
    // With the edit reverted and the preview cancelled, OK writes the updated document and not any
    // preview text.
    QCOMPARE(s.fileBytes(), XmlText::toBytes(media.doc()));
}

void TestCollectionWindow::previewStoppedEarly()
{
    PanelStorage s;
    s.make(200);
    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    QPointer<LogWidget> log(s.log());
    Media &media = *s.panel.media;
    // Queued before the click on the preview button, so it fires while that click is still filling
    // the text. The preview is a child of the log window and is looked up only then.
    QTimer::singleShot(0, log, [&] {
        if (PreviewXml *p = log->findChild<PreviewXml *>())
            QTest::mouseClick(p->stopButton(), Qt::LeftButton);
    });
    QTest::mouseClick(s.button("previewXml"), Qt::LeftButton);
    QPointer<PreviewXml> preview(log->findChild<PreviewXml *>());
    QVERIFY(preview->isStopped());
    const QString full = XmlText::toText(media.doc());
    const QString part = preview->textArea()->toPlainText();
    QVERIFY(part.size() < full.size());
    QVERIFY(full.startsWith(part));
    // The edited text holds only the part shown, yet it is not marked as edited. That mark has to
    // stay off, because the file written below must be the whole document.
    QCOMPARE(media.editedText(), part);
    QVERIFY(!media.textEdited());
    // A part cannot be edited into a database: Edit is not offered.
    QVERIFY(!preview->editButton()->isEnabled());
    QVERIFY(preview->cancelButton()->isEnabled());
    // Save without an edit: OK still writes the whole document.
    QTest::mouseClick(preview->stopButton(), Qt::LeftButton);
    QTest::mouseClick(log->okButton(), Qt::LeftButton);
    QCOMPARE(s.fileBytes(), XmlText::toBytes(media.doc()));
}

void TestCollectionWindow::previewEscape()
{
    // The preview's Escape, as pressed in its window. (The offscreen platform
    // keeps the modal log window active, so a key event would go there.)
    const auto pressEscape = [](PreviewXml *p) {
        for (QShortcut *shortcut : p->findChildren<QShortcut *>()) {
            if (shortcut->key() == QKeySequence(Qt::Key_Escape))
                Q_EMIT shortcut->activated();
        }
    };
    PanelStorage s;
    s.make(200);
    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    QPointer<LogWidget> log(s.log());
    Media &media = *s.panel.media;
    // Escape while the text fills stops it, as Stop does.
    QTimer::singleShot(0, log, [&] {
        if (PreviewXml *p = log->findChild<PreviewXml *>())
            pressEscape(p);
    });
    QTest::mouseClick(s.button("previewXml"), Qt::LeftButton);
    QPointer<PreviewXml> preview(log->findChild<PreviewXml *>());
    QVERIFY(preview->isStopped());
    QVERIFY(preview->textArea()->toPlainText().size() < XmlText::toText(media.doc()).size());
    // Then it cancels, as Cancel does: nothing is taken over.
    pressEscape(preview);
    QTRY_VERIFY(preview.isNull());
    QVERIFY(log);
    QVERIFY(!media.textEdited());
    QTest::mouseClick(log->okButton(), Qt::LeftButton);
    QCOMPARE(s.fileBytes(), XmlText::toBytes(media.doc()));
}

void TestCollectionWindow::okDuringPreviewFill()
{
    PanelStorage s;
    s.make(200);
    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    QPointer<LogWidget> log(s.log());
    Media &media = *s.panel.media;
    // Taken before OK is pressed, so the written file is compared with the document as the update
    // left it, whatever happens to the document afterwards.
    const QByteArray expected = XmlText::toBytes(media.doc());
    QPointer<PreviewXml> filling;
    QTimer::singleShot(0, log, [&] {
        filling = log->findChild<PreviewXml *>();
        // Without the isFilling() check, a preview that was already complete would let the test
        // pass without testing anything. If no click is made, the file keeps its old content and
        // the comparison below fails.
        if (filling && filling->isFilling())
            QTest::mouseClick(log->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(s.button("previewXml"), Qt::LeftButton);
    QVERIFY(filling);
    // The whole document was written, not the few lines shown so far.
    QCOMPARE(s.prompt.titles(), QStringList());
    QCOMPARE(s.fileBytes(), expected);
    QVERIFY(!media.textEdited());
    QVERIFY(log->textView()->toPlainText().contains("saved successfully"));
}

void TestCollectionWindow::closedWindowRereads()
{
    PanelStorage s;
    s.make();
    const QByteArray original = s.fileBytes();
    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    QPointer<LogWidget> log(s.log());
    // Closing the window counts as Cancel: the document is reread, the file stays as it was and
    // the lock file is removed.
    log->close(); // the title bar's button
    QTRY_VERIFY(log.isNull());
    Media &media = *s.panel.media;
    QVERIFY(elementsNamed(media.doc(), s.tree.collectionElement()).isEmpty());
    QCOMPARE(elementsNamed(media.doc(), s.tree.bookElement()).size(), 1);
    QCOMPARE(s.fileBytes(), original);
    QVERIFY(!QFile::exists(s.tree.databaseFile() + ".lock"));

    // The next update records the new book once.
    QVERIFY(s.panel.updateColl());
    QTest::mouseClick(s.log()->okButton(), Qt::LeftButton);
    QDomDocument written;
    QVERIFY(written.setContent(s.fileBytes()));
    QStringList paths;
    // Only the last part of each path is kept, so a path ending in Shelf/a.fb2 gives a.fb2. Had
    // the first update's record stayed in memory, new.fb2 could appear twice in this list.
    for (const auto &e : elementsNamed(written, s.tree.bookElement()))
        paths << e.attribute("path").section('/', -1);
    paths.sort();
    QCOMPARE(paths, QStringList({"a.fb2", "new.fb2"}));
}

void TestCollectionWindow::lockedByAnotherUpdate()
{
    PanelStorage s;
    s.make();
    const QByteArray original = s.fileBytes();
    QVERIFY(s.open());
    // A second lock object in the same process stands for the other program, which is why the
    // message is expected to name this application and its own process id.
    DatabaseLock other(s.tree.databaseFile());
    QString error;
    QVERIFY(other.tryLock(error));
    QVERIFY(!s.panel.updateColl());
    LogWidget *log = s.log();
    QVERIFY(log);
    const QString shown = log->textView()->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("is being updated by %1 (process %2 on ")
                                .arg(QCoreApplication::applicationName())
                                .arg(QCoreApplication::applicationPid())),
        qPrintable(shown));
    // The lock is tried before the scan starts, so a refused update reports who holds it and goes
    // no further.
    QVERIFY(!shown.contains("Scan for books"));
    QVERIFY(log->okButton()->isEnabled());
    QCOMPARE(s.fileBytes(), original);
    // Deleted at once so that s.log() below finds the window of the next update.
    delete log;

    // Released: the update runs and holds the lock until OK.
    other.unlock();
    QVERIFY(s.panel.updateColl());
    DatabaseLock again(s.tree.databaseFile());
    // The lock also keeps out other lock objects in the same process. It is held from the start of
    // the update until OK has written the file, and the last check shows it free again.
    QVERIFY(!again.tryLock(error));
    QTest::mouseClick(s.log()->okButton(), Qt::LeftButton);
    QVERIFY2(again.tryLock(error), qPrintable(error));
}

// The reader pulled out while an update waits for OK: the lock file cannot
// be removed and comes back with the reader, naming this very window. The
// next update takes it over instead of waiting for itself for ever.
void TestCollectionWindow::pulledOutWhilePending()
{
    PanelStorage s;
    s.make();
    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    const QString lockFile = s.tree.databaseFile() + ".lock";
    QVERIFY(QFile::exists(lockFile));
    const QString mount = s.dir.path();
    const QString away = mount + "-away";
    // Renaming the whole temporary directory makes every path on the reader vanish at once, as
    // unplugging does. It has to be renamed back for the rest of the test.
    QVERIFY(QDir().rename(mount, away));
    // Must come before the call that causes the warning. Qt Test fails the test if the announced
    // message never appears, so this also checks that removing the lock file was tried and failed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not remove our own lock file"));
    // Called directly on the session, since no real device is there to report its removal.
    s.panel.findChild<CollectionSession *>()->storageGone();
    QVERIFY(QDir().rename(away, mount));
    QVERIFY(QFile::exists(lockFile));
    delete s.log();

    QVERIFY(s.open());
    QVERIFY(s.panel.updateColl());
    const QString shown = s.log()->textView()->toPlainText();
    QVERIFY2(!shown.contains("is being updated"), qPrintable(shown));
    QVERIFY(s.log()->okButton()->isEnabled());
    // Held again, by this update: another one is still refused.
    DatabaseLock other(s.tree.databaseFile());
    QString error;
    QVERIFY(!other.tryLock(error));
    QTest::mouseClick(s.log()->okButton(), Qt::LeftButton);
    QVERIFY(!QFile::exists(lockFile));
}

void TestCollectionWindow::fileChangedSinceLoad()
{
    PanelStorage s;
    s.make();
    QVERIFY(s.open());
    // Another program records new.fb2 after the panel loaded the file.
    const QString b = s.tree.booksRootRelative() + "/Shelf";
    // Rewrites the file behind the loaded Media, whose document still has a record for a.fb2 only.
    s.tree.writeDatabase({{b + "/a.fb2", 1}, {b + "/new.fb2", 2}}, 5);
    QVERIFY(s.panel.updateColl());
    // Working from the document loaded earlier, the update would take new.fb2 for a new book. That
    // it does not shows that the file's present content was used, and the two records in memory
    // agree.
    QVERIFY(!s.log()->textView()->toPlainText().contains("new book"));
    QCOMPARE(elementsNamed(s.panel.media->doc(), s.tree.bookElement()).size(), 2);
}

// F4 on a TXT in the panel, then the update and OK: the book keeps its id,
// though nothing but the program's own rename tells it is the same book
// (its title is its name, its record names another file time).
void TestCollectionWindow::renamedTxtKeepsItsRecord()
{
    PanelStorage s;
    const QString shelf = s.tree.booksRootRelative() + "/Shelf";
    s.tree.writeFile(shelf + "/notes.txt", "my notes");
    // The record matches the file written above in size, 8 bytes for "my notes", but gives a date
    // in 2011 that the new file does not have. The title is just the file name, so it stops
    // matching after the rename.
    ReaderTree::Record notes(shelf + "/notes.txt", 8, "Unknown", "notes");
    notes.extra.insert("size", "8");
    notes.extra.insert("date", "Sat, 01 Jan 2011 10:00:00 GMT");
    s.tree.writeDatabase({notes}, 20);
    QVERIFY(s.open());
    s.panel.resize(400, 400);
    s.panel.show();
    // The rename goes through the list's own editor, so the panel is shown and given the focus
    // before F4 is sent.
    QVERIFY(QTest::qWaitForWindowExposed(&s.panel));
    QVERIFY(s.panel.cd(s.tree.path(shelf)));
    const QList<QListWidgetItem *> found = s.panel.findItems("notes.txt", Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    s.panel.setCurrentItem(found.first());
    s.panel.setFocus();
    QTest::keyClick(&s.panel, Qt::Key_F4);
    auto *editor = s.panel.viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // Selects the extension too, so the typed text replaces the whole name and has to include .txt
    // itself.
    editor->selectAll();
    QTest::keyClicks(editor, "renamed-notes.txt");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(QFileInfo::exists(s.tree.path(shelf + "/renamed-notes.txt")));
    // The journal is looked up by the canonical path of the storage, which can differ from the
    // tree's path when the temporary directory is reached through a symbolic link.
    const QString storage = QFileInfo(s.tree.root()).canonicalFilePath();
    // The rename must have left exactly one entry here before the update starts, as this is what
    // ties the new name to the old record.
    QCOMPARE(MoveJournal::read(storage).size(), 1);

    QVERIFY(s.panel.updateColl());
    QPointer<LogWidget> log(s.log());
    QVERIFY(log);
    const QString shown = log->textView()->toPlainText();
    QVERIFY2(!shown.contains("new book"), qPrintable(shown));
    QTest::mouseClick(log->okButton(), Qt::LeftButton);
    // Success is said in the log and the status bar, not in a box.
    QVERIFY2(s.prompt.titles().isEmpty(), qPrintable(s.prompt.titles().join(", ")));
    QDomDocument written;
    QVERIFY(written.setContent(s.fileBytes()));
    const auto books = booksByPath(written, s.tree);
    // One record means the old path is gone and no second entry was added. The id of 8 then shows
    // that it is the original record under its new path.
    QCOMPARE(books.size(), 1);
    QCOMPARE(books.value(shelf + "/renamed-notes.txt").attribute("id"), QStringLiteral("8"));
}

// Creates a QApplication, which the widgets need, and runs the slots. The include after it is
// required because a class with Q_OBJECT is declared in this source file instead of a header.
QTEST_MAIN(TestCollectionWindow)
#include "tst_collectionwindow.moc"
