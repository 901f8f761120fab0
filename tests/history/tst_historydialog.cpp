// "History...": the list the window shows for a storage, a damaged copy
// marked as such.

#include "app/historydialog.h"
#include "readerdb/history/historystore.h"
#include "readerdb/history/storagekey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// The history is filled through HistoryStore itself and the dialog is then opened on the same
// folder, so both must agree on where the copies of a storage lie.
class TestHistoryDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsCopiesAndDamage()
    {
        QTemporaryDir storage;
        const QString db = storage.filePath(QStringLiteral("media.xml"));
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?>\n<xdbLite nextID=\"5\" xmlns:cache=\"http://www.kinoma.com/FskCache/1\"><records>"
                "<cache:text path=\"a.fb2\" id=\"1\" page=\"3\"/><cache:text path=\"b.fb2\" id=\"2\"/></records></xdbLite>\n");
        // Closing writes the buffered text to disk before the store copies the file.
        f.close();
        HistoryStore store;
        const QString key = StorageKey::forRoot(storage.path());
        const QDateTime t = QDateTime::currentDateTimeUtc();
        QCOMPARE(store.keep(key, storage.path(), QStringLiteral("media.xml"), {{db, QStringLiteral("media.xml")}},
                     QStringLiteral("collection update"), HistoryLimits(), t)
                     .outcome,
            HistoryStore::KeepResult::Kept);
        // An empty folder takes the place of a broken copy. Its name, dated 2099, sorts as newer
        // than the copy just kept, which puts it in row 0.
        QVERIFY(QDir().mkpath(store.root() + QLatin1Char('/') + key + QStringLiteral("/2099-01-01_00-00-00-000")));

        HistoryDialog dialog(storage.path());
        QTreeWidget *list = dialog.list();
        QCOMPARE(list->topLevelItemCount(), 2);
        // Newest first: the folder without a description is listed as damaged.
        QVERIFY(list->topLevelItem(0)->text(2).startsWith(QStringLiteral("damaged")));
        const QTreeWidgetItem *kept = list->topLevelItem(1);
        QCOMPARE(kept->text(1), QStringLiteral("media.xml"));
        // The database has two books, and only the first carries a page, which gives the 1 in
        // column 4.
        QCOMPARE(kept->text(2), QStringLiteral("2"));
        QCOMPARE(kept->text(4), QStringLiteral("1"));
        // The text contains the program's version, so it has to follow when that changes.
        QCOMPARE(kept->text(6), QStringLiteral("shelfwise 1.12, collection update"));
    }
};

QTEST_MAIN(TestHistoryDialog)
#include "tst_historydialog.moc"
