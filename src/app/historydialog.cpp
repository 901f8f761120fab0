/*
 * Lists the kept copies of one storage's database in a modal dialog. showHistory() picks the
 * storage from the two panels, and the constructor turns its root into a storage key, reads the
 * copies from the history store and fills the tree once. The list is a snapshot: copies kept while
 * the dialog is open do not appear, and nothing here changes or restores one.
 */
#include "app/historydialog.h"

#include "core/userprompt.h"
#include "panels/fpanel.h"
#include "readerdb/history/historydescribe.h"
#include "readerdb/history/historykeeper.h"
#include "readerdb/history/historystore.h"
#include "readerdb/history/storagekey.h"
#include "readerdb/media.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

HistoryDialog::HistoryDialog(const QString &storageRoot, QWidget *parent)
    : QDialog(parent)
    , m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("historyDialog"));
    setWindowTitle(tr("History of %1").arg(storageRoot));
    const QString storage = StorageKey::forRoot(storageRoot);
    const HistoryStore store;
    const QList<HistoryCopy> copies = HistoryDescribe::describedCopies(store, storage);

    auto *layout = new QVBoxLayout(this);
    // The label's text is HTML, so the path is escaped; otherwise a folder name containing "<" or
    // "&" could be shown wrongly.
    auto *where = new QLabel(
        tr("Copies of the reader's database kept before each write, newest first.<br>Folder: <tt>%1</tt>")
            .arg(QString(store.root() + QLatin1Char('/') + storage).toHtmlEscaped()),
        this);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);

    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({tr("Date"), tr("Kind"), tr("Books"), tr("Collections"), tr("With reader's state"),
        tr("Size"), tr("Written by"), tr("ID")});
    const QLocale locale;
    // Rows are appended in the order describedCopies() gives, and the tree does not sort them. The
    // "newest first" in the label above depends on that order.
    for (const HistoryCopy &c : copies) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, locale.toString(c.date.toLocalTime(), QLocale::ShortFormat));
        item->setText(1, c.kind);
        // A damaged copy stays in the list: the Books column carries the reason in red, the two
        // counts after it stay blank, and date, size and ID are filled as usual.
        if (c.damaged) {
            item->setText(2, tr("damaged: %1").arg(c.damage));
            item->setForeground(2, Qt::red);
            item->setFirstColumnSpanned(false);
        } else {
            item->setText(2, QString::number(c.books));
            item->setText(3, QString::number(c.collections));
            item->setText(4, QString::number(c.withState));
        }
        item->setText(5, locale.formattedDataSize(c.size()));
        // Both values go in with one arg() call, so a "%2" inside the first is not replaced by the
        // second.
        item->setText(6, QStringLiteral("%1, %2").arg(c.program, c.reason));
        item->setText(7, c.id);
    }
    // The notice is a real row, so the tree has one item, not zero, when there are no copies.
    // Spanning works only once the item belongs to a tree.
    if (copies.isEmpty()) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, tr("No copy yet: one is kept before the next write of the database."));
        item->setFirstColumnSpanned(true);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list);

    // Close has the reject role, so the box emits rejected() and not accepted().
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 320);
}

void showHistory(FPanel *first, FPanel *second, UserPrompt &prompt, QWidget *parent)
{
    for (FPanel *panel : {first, second}) {
        // The first panel with a loaded database wins: with both loaded `first` is shown, and a
        // null or unloaded one is passed over. The return below keeps a second dialog from
        // following.
        if (!panel || !panel->media || !panel->media->isLoaded())
            continue;
        HistoryDialog dialog(HistoryKeeper::storageRootOf(*panel->media), parent);
        dialog.exec();
        return;
    }
    // A free function has no tr() of its own; this keeps the texts in the dialog's translation
    // context.
    prompt.information(HistoryDialog::tr("History"),
        HistoryDialog::tr("No reader is open: look for the eBook or SD card first."));
}
