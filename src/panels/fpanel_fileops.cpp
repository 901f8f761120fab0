// The panel's side of copy, move, convert, delete, make directory and
// rename: it picks the entries, shows the confirmation and the report
// window, and lets the file-operation engine do the work.

#include "panels/fpanel.h"

#include "convert/fb2epub.h"
#include "convert/fb2lrf.h"
#include "core/bookconverter.h"
#include "core/direntry.h"
#include "core/orderfile.h"
#include "core/settings.h"
#include "core/userprompt.h"
#include "fileops/deleter.h"
#include "fileops/inplace.h"
#include "fileops/transfer.h"
#include "readerdb/movejournal.h"
#include "ui/confirm.h"
#include "ui/logwidget.h"
#include "ui/windowplace.h"

#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Names and paths go into rich text: markup in a file name must show as typed.
QString richPath(const QString &path)
{
    return path.toHtmlEscaped().replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
}

// The one place where F9 learns which converter writes the chosen format.
BookConverter converterForF9(bool lrf)
{
    if (lrf)
        return convertFb2ToLrf;
    return convertFb2ToEpub;
}

} // namespace

QStringList FPanel::chosenEntries() const
{
    QStringList names;
    if (markedNames.isEmpty()) {
        const QListWidgetItem *cur = currentItem();
        if (cur && !isDotEntry(cur->text()))
            names << cur->text();
        return names;
    }
    for (int r = 0; r < count(); ++r) {
        const QString name = item(r)->text();
        if (markedNames.contains(name))
            names << name;
    }
    return names;
}

namespace {

// Files in blue, directories in dark red, at most "conf_max_files" of them.
void listEntries(Confirm &dialog, const QString &dir, const QStringList &names)
{
    const int max = settings().conf_max_files;
    const QDir d(dir);
    for (int i = 0; i < names.size(); ++i) {
        if (max > 0 && i >= max) {
            dialog.flist()->append(FPanel::tr("... more files/folders not listed<br>"));
            break;
        }
        const QString colour = QFileInfo(d.filePath(names.at(i))).isDir() ? QStringLiteral("#a00000")
                                                                          : QStringLiteral("#0000ff");
        dialog.flist()->append(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=%1>%2</font></b><br>")
                                   .arg(colour, richPath(names.at(i))));
    }
}

// The report closes by itself only when all went well and the user wants it
// so; the panel then has the keyboard again.
void finishReport(LogWidget *log, bool overall)
{
    QWidget *panel = log->parentWidget();
    const bool closeNow = overall && settings().log_disappears;
    log->finish(closeNow);
    if (closeNow)
        panel->window()->activateWindow();
    panel->setFocus(Qt::OtherFocusReason);
}

bool confirmed(Confirm &dialog)
{
    restoreWindowPlace(&dialog, QStringLiteral("Confirm"));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Without a window manager closing the list activates no window: the
    // panel that asked takes the keys back, whichever way it was answered.
    if (QWidget *panel = dialog.parentWidget()) {
        panel->window()->activateWindow();
        panel->setFocus(Qt::OtherFocusReason);
    }
    return accepted;
}

} // namespace

void FPanel::transferSelection(bool move, bool convert)
{
    if (!otherPanel)
        return;
    const QStringList names = chosenEntries();
    if (names.isEmpty())
        return;
    const QString destination = otherPanel->currentPath;

    Confirm dialog(this);
    const int n = int(names.size());
    // Whole sentences: the verb's form follows the count in some languages.
    dialog.t1()->setText(convert ? tr("Copy and convert %n file(s)/folder(s) from:", nullptr, n)
            : move               ? tr("Move %n file(s)/folder(s) from:", nullptr, n)
                                 : tr("Copy %n file(s)/folder(s) from:", nullptr, n));
    dialog.t2()->setText(
        tr("&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#0000ff>%1</font></b><br>To:<br>&nbsp;&nbsp;&nbsp;"
           "&nbsp;<b><font color=#0000ff>%2</font></b><br>")
            .arg(richPath(currentPath), richPath(destination)));
    dialog.t3()->setText(convert ? tr("The following file(s)/folder(s) will be copied and converted:", nullptr, n)
            : move               ? tr("The following file(s)/folder(s) will be moved:", nullptr, n)
                                 : tr("The following file(s)/folder(s) will be copied:", nullptr, n));
    listEntries(dialog, currentPath, names);
    if (!confirmed(dialog))
        return;

    auto *log = new LogWidget(this);
    log->show();
    Transfer::Options options;
    options.move = move;
    options.convert = convert;
    if (convert) {
        options.lrf = settings().f9_lrf;
        options.converter = converterForF9(options.lrf);
    }
    // A book moved on the reader keeps its record at the next update.
    MoveJournalRecorder moves;
    options.recorder = &moves;
    RememberedAnswers answers;
    QHash<QString, QListWidgetItem *> items;
    for (int r = 0; r < count(); ++r)
        items.insert(item(r)->text(), item(r));
    Transfer transfer(panelPrompt(), *log, answers, options);
    const bool overall = transfer.run(currentPath, names, destination, [&](const QString &name) {
        if (QListWidgetItem *it = items.value(name))
            unmarkItem(it);
    });
    if (move)
        refresh();
    else
        reportMarks();
    otherPanel->refresh();
    finishReport(log, overall);
}

void FPanel::deleteSelection()
{
    const QStringList names = chosenEntries();
    Confirm dialog(this);
    dialog.t1()->setText(tr("Directory:"));
    dialog.t2()->setText(
        tr("&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#0000ff>%1</font></b>").arg(richPath(currentPath)));
    dialog.t3()->setText(tr("Delete %n file(s)/folder(s):", nullptr, int(names.size())));
    listEntries(dialog, currentPath, names);
    if (!confirmed(dialog))
        return;

    auto *log = new LogWidget(this);
    log->show();
    RememberedAnswers answers;
    QHash<QString, QListWidgetItem *> items;
    for (int r = 0; r < count(); ++r)
        items.insert(item(r)->text(), item(r));
    Deleter deleter(panelPrompt(), *log, answers);
    const bool overall = deleter.run(currentPath, names, [&](const QString &name) {
        if (QListWidgetItem *it = items.value(name))
            unmarkItem(it);
    });
    refresh();
    refreshOther();
    finishReport(log, overall);
}

void FPanel::makeDirectory()
{
    const std::optional<QString> name
        = panelPrompt().textInput(tr("Create directory"), tr("Enter new directory: "), QString());
    if (!name)
        return;
    QString why;
    if (!InPlace::makeDirectory(currentPath, *name, &why)) {
        QString text = tr("Can't create directory: <b><font color=#0000ff>%1</font></b>").arg(richPath(*name));
        if (!why.isEmpty())
            text += QStringLiteral("<br>") + why.toHtmlEscaped();
        panelPrompt().warning(tr("Directory error"), text);
        return;
    }
    refresh();
    selectByName(*name);
    refreshOther();
}

void FPanel::startRename()
{
    QListWidgetItem *cur = currentItem();
    if (!cur || isDotEntry(cur->text()))
        return;
    m_renameIndex = QPersistentModelIndex(indexFromItem(cur));
    m_renameOld = cur->text();
    // Editable only long enough to open the editor: no other way starts one.
    const Qt::ItemFlags flags = cur->flags();
    cur->setFlags(flags | Qt::ItemIsEditable);
    editItem(cur);
    cur->setFlags(flags);
    // The style draws item editors without a frame: on the cursor bar the
    // field could not be told from the entry.
    if (auto *line = qobject_cast<QLineEdit *>(indexWidget(m_renameIndex)))
        line->setFrame(true);
}

void FPanel::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    QListWidgetItem *it = m_renameIndex.isValid() ? itemFromIndex(m_renameIndex) : nullptr;
    QString refusal;
    QString orderError;
    if (line && it) {
        const QString oldName = m_renameOld;
        const QString newName = line->text();
        m_renameIndex = QPersistentModelIndex();
        m_renameOld.clear();
        // Escape means "leave it as it was", on disk as in the list.
        QString why;
        MoveJournalRecorder moves;
        const bool renamed = hint != QAbstractItemDelegate::RevertModelCache
            && InPlace::renameEntry(currentPath, oldName, newName, &why, &moves);
        // Only a name the storage cannot hold is explained: the user could
        // not tell it from a typing slip otherwise.
        if (!renamed && !why.isEmpty())
            refusal = tr("Can't rename: <b>%1</b> to <b>%2</b>").arg(richPath(oldName), richPath(newName))
                + QStringLiteral("<br>") + why.toHtmlEscaped();
        if (renamed) {
            it->setText(newName);
            if (markedNames.remove(oldName))
                markedNames.insert(newName);
            // The entry keeps its place in the folder's order under its new name.
            QString error;
            if (!OrderFile::renameEntry(currentPath, oldName, newName, &error))
                orderError = error;
            refreshOther(oldName, newName);
            // The information frame still names the old entry.
            if (it == currentItem())
                Q_EMIT infoReq(this, currentPath, newName);
        } else {
            it->setText(oldName);
        }
        colourItem(it);
    }
    QListWidget::closeEditor(editor, hint);
    // After the editor is closed: a modal box while it is still open would
    // have focus changes close it a second time.
    if (!refusal.isEmpty())
        panelPrompt().warning(tr("Rename error"), refusal);
    if (!orderError.isEmpty())
        warnCantOpen(QDir(currentPath).filePath(OrderFile::orderFileName()), orderError);
}
