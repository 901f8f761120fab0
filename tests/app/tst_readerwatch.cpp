// Readers plugged in and pulled out while the window runs: the offer to open
// one, the left panel letting a removed one go, and a pending collection
// update of a removed storage never writing anywhere.

#include "app/devicebar.h"
#include "app/shelfkeeper.h"
#include "core/settings.h"
#include "panels/fpanel.h"
#include "platform/drives.h"
#include "platform/mounttable.h"
#include "readertree.h"
#include "readerdb/media.h"
#include "scriptedprompt.h"
#include "ui/elidedlabel.h"
#include "ui/logwidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// What the window's status bar says, in full.
QString statusLine(const shelfkeeper &w)
{
    return w.findChild<ElidedLabel *>(QStringLiteral("statusText"))->fullText();
}

// The mount table as the test says it is.
class FakeMounts : public MountTable
{
public:
    QList<MountEntry> entries() override { return m_entries; }
    void set(const QList<MountEntry> &entries)
    {
        m_entries = entries;
        emit changed();
    }

private:
    QList<MountEntry> m_entries {{QStringLiteral("1"), QStringLiteral("/")}};
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void clearStore()
{
    SettingsStore store;
    store.clear();
    store.sync();
    settings().resetSettingsToDefaults();
    settings().compileRules();
}

// A reader storage with one known book and one new one.
void layOutReader(const QString &root)
{
    ReaderTree tree(root, false);
    tree.addBook(QStringLiteral("database/media/books/Shelf/known.fb2"), QStringLiteral("Known Author"));
    tree.addBook(QStringLiteral("database/media/books/Shelf/new.fb2"), QStringLiteral("New Author"));
    tree.writeDatabase({{QStringLiteral("database/media/books/Shelf/known.fb2"), 10}}, 20);
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

class TestReaderWatch : public QObject
{
    Q_OBJECT

private:
    QLabel *barText(shelfkeeper &w) { return w.findChild<QLabel *>(QStringLiteral("deviceBarText")); }
    DeviceBar *bar(shelfkeeper &w) { return w.findChild<DeviceBar *>(); }

private Q_SLOTS:
    void init()
    {
        clearStore();
        QVERIFY(QDir().mkpath(QDir::homePath()));
    }

    // Only a new mount holding a reader database is offered; the offer opens
    // it in the left panel with one click, and nothing takes the focus.
    void newReaderIsOffered()
    {
        QTemporaryDir tmp;
        const QString plain = tmp.filePath(QStringLiteral("stick"));
        const QString reader = tmp.filePath(QStringLiteral("reader"));
        QVERIFY(QDir().mkpath(plain));
        layOutReader(reader);
        FakeMounts mounts;
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.watchMounts(&mounts);
        w.show();
        w.rightPanel()->setFocus();

        mounts.set({{"1", "/"}, {"7", plain}});
        QVERIFY(bar(w)->isHidden());

        mounts.set({{"1", "/"}, {"7", plain}, {"8", reader}});
        QVERIFY(bar(w)->isVisible());
        QVERIFY(barText(w)->text().contains(canonical(reader)));
        QCOMPARE(w.focusWidget(), w.rightPanel());
        QVERIFY(prompt.boxes.isEmpty());

        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("deviceBarOpen")), Qt::LeftButton);
        QVERIFY(bar(w)->isHidden());
        QCOMPARE(w.leftPanel()->deviceRoot, canonical(reader));
        QCOMPARE(w.leftPanel()->mode, InternalMemory);
        QCOMPARE(w.leftPanel()->currentPath, canonical(reader) + QStringLiteral("/database/media/books"));
        QVERIFY(prompt.boxes.isEmpty());
        QVERIFY(statusLine(w).contains(canonical(reader)));

        // Mounted again while open (the same reader): no offer of what is shown.
        mounts.set({{"1", "/"}, {"7", plain}, {"8", reader}, {"9", tmp.path()}});
        QVERIFY(bar(w)->isHidden());
    }

    // Enter on the strip opens the reader on offer; Escape dismisses it.
    void offerTakesEnter()
    {
        QTemporaryDir tmp;
        layOutReader(tmp.path());
        FakeMounts mounts;
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.watchMounts(&mounts);
        w.show();
        mounts.set({{"1", "/"}, {"5", tmp.path()}});
        QTest::keyClick(bar(w), Qt::Key_Escape);
        QVERIFY(bar(w)->isHidden());
        QCOMPARE(w.leftPanel()->mode, Filesystem);
        mounts.set({{"1", "/"}, {"6", tmp.path()}});
        QTest::keyClick(bar(w), Qt::Key_Return);
        QCOMPARE(w.leftPanel()->deviceRoot, canonical(tmp.path()));
    }

    // The storage shown in the left panel goes away: home folder, no device,
    // a message in the strip and no box. A local panel inside it moves too.
    void removedReaderIsLetGo()
    {
        QTemporaryDir tmp;
        layOutReader(tmp.path());
        FakeMounts mounts;
        mounts.set({{"1", "/"}, {"5", tmp.path()}});
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.watchMounts(&mounts);
        w.show();
        QVERIFY(w.leftPanel()->openDevice(canonical(tmp.path())));
        QVERIFY(w.rightPanel()->cd(canonical(tmp.path()) + QStringLiteral("/database")));
        w.leftPanel()->setOrderChanged(true);
        const int boxes = prompt.boxes.size();

        // Another mount going changes nothing here.
        mounts.set({{"1", "/"}, {"5", tmp.path()}});
        mounts.set({{"1", "/"}});
        const QString home = canonical(QDir::homePath());
        QCOMPARE(w.leftPanel()->currentPath, home);
        QCOMPARE(w.leftPanel()->mode, Filesystem);
        QVERIFY(!w.leftPanel()->media);
        QVERIFY(w.leftPanel()->mediaFile.isEmpty());
        QCOMPARE(w.rightPanel()->currentPath, home);
        QCOMPARE(prompt.boxes.size(), boxes);
        QVERIFY(bar(w)->isVisible());
        QVERIFY(barText(w)->text().contains(canonical(tmp.path())));
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("deviceBarOpen"))->isHidden());
    }

    // The strip's buttons are off the Tab chain: Tab goes from panel to
    // panel with the strip shown, and the F-key buttons stay usable. Its
    // "was removed" message goes once another reader is open.
    void stripKeepsOutOfTheWay()
    {
        QTemporaryDir tmp;
        const QString first = tmp.filePath(QStringLiteral("first"));
        const QString second = tmp.filePath(QStringLiteral("second"));
        layOutReader(first);
        layOutReader(second);
        FakeMounts mounts;
        mounts.set({{"1", "/"}, {"5", first}});
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.watchMounts(&mounts);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.leftPanel()->openDevice(canonical(first)));
        mounts.set({{"1", "/"}});
        QVERIFY(bar(w)->isVisible());
        mounts.set({{"1", "/"}, {"6", second}});
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("deviceBarOpen"))->isVisible());

        w.rightPanel()->setFocus();
        QPushButton *f5 = w.findChild<QPushButton *>(QStringLiteral("F5"));
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(qobject_cast<FPanel *>(QApplication::focusWidget()),
                qPrintable(QApplication::focusWidget()->objectName()));
            QVERIFY(f5->isEnabled());
        }

        // The reader on offer opened, then pulled out: told. Another reader
        // opened by the search: the message goes.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("deviceBarOpen")), Qt::LeftButton);
        QCOMPARE(w.leftPanel()->deviceRoot, canonical(second));
        mounts.set({{"1", "/"}});
        QVERIFY(bar(w)->isVisible());
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("deviceBarOpen"))->isHidden());
        Platform::addExtraDrive(canonical(first));
        auto forget = qScopeGuard([] { Platform::clearExtraDrives(); });
        w.findChild<QAction *>(QStringLiteral("findAction"))->trigger();
        QCOMPARE(w.leftPanel()->deviceRoot, canonical(first));
        QVERIFY(bar(w)->isHidden());
    }

    // A finished update waits for OK when its storage goes away and another
    // reader turns up at the same place: OK writes nothing to either.
    void pendingUpdateOfRemovedStorageIsDropped()
    {
        QTemporaryDir tmp;
        layOutReader(tmp.path());
        const QString db = tmp.filePath(QStringLiteral("database/cache/media.xml"));
        FakeMounts mounts;
        mounts.set({{"1", "/"}, {"5", tmp.path()}});
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.watchMounts(&mounts);
        w.show();
        QVERIFY(w.leftPanel()->openDevice(canonical(tmp.path())));
        QVERIFY(w.leftPanel()->updateColl());
        QPointer<LogWidget> log = w.leftPanel()->findChild<LogWidget *>();
        QVERIFY(log);
        QVERIFY(log->okButton()->isEnabled());

        mounts.set({{"1", "/"}});
        const QByteArray other = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<xdbLite nextID=\"3\"><records><text id=\"2\" path=\"other.fb2\"/>"
                                 "</records></xdbLite>\n";
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(other);
        }
        mounts.set({{"1", "/"}, {"6", tmp.path()}});
        QVERIFY(log);
        QVERIFY(!log->okButton()->isEnabled());
        QVERIFY(log->textView()->toPlainText().contains(QStringLiteral("nothing is written")));
        const int boxes = prompt.boxes.size();
        emit log->okButton()->pressed(); // a press that came in late
        QCOMPARE(readAll(db), other);
        QVERIFY(!QFile::exists(db + QStringLiteral(".bak")));
        QCOMPARE(prompt.boxes.size(), boxes);
        // Cancel just closes the window.
        emit log->cancelButton()->pressed();
        QTRY_VERIFY(!log);
        QCOMPARE(readAll(db), other);
    }

    // With no word from the mount table, the save itself finds that the file
    // is not the one loaded, and writes nothing.
    void saveChecksTheFileIsTheOneLoaded()
    {
        QTemporaryDir tmp;
        layOutReader(tmp.path());
        const QString db = tmp.filePath(QStringLiteral("database/cache/media.xml"));
        FakeMounts mounts;
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.watchMounts(&mounts);
        w.show();
        QVERIFY(w.leftPanel()->openDevice(canonical(tmp.path())));
        QVERIFY(w.leftPanel()->updateColl());
        QPointer<LogWidget> log = w.leftPanel()->findChild<LogWidget *>();
        QVERIFY(log);
        QByteArray changed = readAll(db);
        changed.append("<!-- written by another program -->\n");
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(changed);
        }
        emit log->okButton()->pressed();
        QCOMPARE(prompt.boxes.last().title, QStringLiteral("Can't save file"));
        QVERIFY(prompt.boxes.last().text.contains(QStringLiteral("no longer the one that was read")));
        QCOMPARE(readAll(db), changed);
        QVERIFY(!QFile::exists(db + QStringLiteral(".bak")));
        QVERIFY(log);
    }

    // The real mount table: a tmpfs laid out as a reader, mounted (bound into
    // place, so that it is complete when it appears) and unmounted while the
    // window runs.
    void realTmpfsReader()
    {
#ifndef Q_OS_LINUX
        QSKIP("the mount test uses Linux's mount(8)");
#else
        const QString mount = QStandardPaths::findExecutable(QStringLiteral("mount"));
        const QString umount = QStandardPaths::findExecutable(QStringLiteral("umount"));
        if (mount.isEmpty() || umount.isEmpty())
            QSKIP("needs mount and umount");
        QTemporaryDir tmp;
        const QString staging = tmp.filePath(QStringLiteral("staging"));
        const QString dir = tmp.filePath(QStringLiteral("reader"));
        QVERIFY(QDir().mkpath(staging) && QDir().mkpath(dir));
        QProcess p;
        p.start(mount, {"-t", "tmpfs", "-o", "size=4m", "tmpfs", staging});
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            QSKIP(qPrintable("mounting a tmpfs is not allowed here: "
                + QString::fromLocal8Bit(p.readAllStandardError())));
        const auto cleanUp = qScopeGuard([&] {
            QProcess::execute(umount, {dir});
            QProcess::execute(umount, {staging});
        });
        layOutReader(staging);
        ScriptedPrompt prompt;
        shelfkeeper w(&prompt);
        w.showAndStart();
        QVERIFY(bar(w)->isHidden());

        QCOMPARE(QProcess::execute(mount, {"--bind", staging, dir}), 0);
        QTRY_VERIFY(bar(w)->isVisible());
        QCOMPARE(bar(w)->offeredDrive(), canonical(dir));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("deviceBarOpen")), Qt::LeftButton);
        QCOMPARE(w.leftPanel()->currentPath, canonical(dir) + QStringLiteral("/database/media/books"));

        QCOMPARE(QProcess::execute(umount, {dir}), 0);
        QTRY_COMPARE(w.leftPanel()->mode, Filesystem);
        QCOMPARE(w.leftPanel()->currentPath, canonical(QDir::homePath()));
        QVERIFY(barText(w)->text().contains(canonical(dir)));
#endif
    }
};

QTEST_MAIN(TestReaderWatch)
#include "tst_readerwatch.moc"
