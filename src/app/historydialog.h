#pragma once
// "History...": the copies of the open storage's database kept on this
// computer, as `shelfwise history` lists them.

#include <QDialog>

class FPanel;
class QTreeWidget;
class UserPrompt;

class HistoryDialog : public QDialog
{
    Q_OBJECT
public:
    // `storageRoot`: the storage whose copies are listed.
    HistoryDialog(const QString &storageRoot, QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }

private:
    QTreeWidget *m_list;
};

// The Actions menu's "History...": the list for the reader open in `first`
// (or else in `second`); without one, a box says to look for it first.
void showHistory(FPanel *first, FPanel *second, UserPrompt &prompt, QWidget *parent);
