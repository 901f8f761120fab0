#pragma once
// One of the two directory panels of the main window: lists a directory (with
// its "index.order" placement), navigates, colours entries, owns the reader
// database of the device opened in it.

#include "books/bookinfo.h"
#include "core/entrynumbering.h"
#include "core/userprompt.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class LogWidget;
class Media;
class MoveRecorder;
class UserPrompt;
class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class FPanel;
class TypeToFind;
struct SortCriteria;

enum PanelMode { InternalMemory = 0, SdCard = 1, Filesystem = 2 };

// One listed entry: the file name as text, the folder or file icon, and the
// entry's file information for the file operations. A listing holds
// thousands of these, so the icon and the first colours are answered from
// plain members instead of being stored as item data.
class FPanelItem : public QListWidgetItem
{
public:
    static constexpr int ItemType = QListWidgetItem::UserType + 1;

    FPanelItem(const QString &dirPath, const QString &name, bool isDir);

    QFileInfo fileInfo() const { return QFileInfo(filePath()); }
    QString filePath() const;
    bool isDir() const { return m_isDir; }

    // Colours until the first setForeground / setBackground; for an item
    // that is not yet in a list.
    void setInitialColours(const QColor &fg, const QColor &bg);

    QVariant data(int role) const override;

private:
    QString m_dirPath;
    QColor m_fg, m_bg;
    bool m_isDir;
};

// The main window's widgets and actions a panel works with. Everything may be
// left null: a panel in a test has no window around it.
struct PanelControls
{
    QLabel *titleLabel = nullptr;
    QLabel *freeLabel = nullptr;
    QComboBox *pathCombo = nullptr;
    QAbstractButton *rootButton = nullptr;
    QAbstractButton *upButton = nullptr;
    QAbstractButton *revertButton = nullptr;
    QLabel *nameLabel = nullptr;
    QLineEdit *nameEdit = nullptr; // a NameEdit in the window
    QAction *umountAction = nullptr;
    QAction *scanAction = nullptr;
    QAction *findAction = nullptr;
    FPanel *otherPanel = nullptr;
    QList<QAbstractButton *> functionKeyButtons; // F2 ... F10
    int keyToOther = Qt::Key_Right;
    int keyFromOther = Qt::Key_Left;
};

class FPanel : public QListWidget
{
    Q_OBJECT

public:
    explicit FPanel(QWidget *parent = nullptr);
    ~FPanel() override;

    // Takes the window's controls (see PanelControls), sets the panel up in
    // Filesystem mode and connects the controls to the panel.
    void wire(const PanelControls &controls);

    // Questions and messages of the panel go here. Not owned; without one the
    // panel uses the standard message boxes.
    void setPrompt(UserPrompt *prompt) { m_prompt = prompt; }
    UserPrompt &prompt();

    // ---- Listing and navigation (fpanel.cpp) ----
    void refresh();
    void setActive(bool flag);
    void setOrderChanged(bool flag);
    void setFilesystemMode();
    // The title of a computer panel: "Local Files", or the name of the
    // reader storage it shows a folder of.
    void showWhatIsListed();
    void colourItem(QListWidgetItem *item);
    void updateFreeSpace();
    bool isRoot() const; // the listed directory is a file-system root
    FPanelItem *panelItem(int row) const;

    // A byte count as short rich text: "<font color=#0000ff>1.5</font>G".
    static QString formatSize(quint64 bytes);
    // The volume roots offered in the local panel's path combo.
    static QStringList logicalDrives();

    // ---- The path box (fpanel_path.cpp) ----
    // Why the panel cannot go to a path typed into its path box; empty when it can.
    QString typedPathRefusal(const QString &typed) const;
    // Enter in the path box: there, or a warning saying why not.
    void goToTypedPath(const QString &typed);
    // Escape in the path box: its text is the listed folder again, and the
    // keys go to the list.
    void leavePathBox();
    void focusPathBox(); // Ctrl+L

    // ---- Leaving a folder with unsaved order or name (fpanel_leave.cpp) ----
    // Asks whether to save, discard or stay; true when the panel may go to
    // `target`, the changes then saved or dropped.
    bool mayLeaveUnsaved(const QString &target);

    // ---- Marking (fpanel_selection.cpp) ----
    void toggleMark(QListWidgetItem *item);
    void markItem(QListWidgetItem *item);
    void unmarkItem(QListWidgetItem *item);
    // `pattern` is a comma-separated list of wildcards, matched ignoring case.
    // Returns false (after the "Selection error" warning) when a piece is invalid.
    bool markByPattern(const QString &pattern, bool mark);
    void markDialog();
    void unmarkDialog();
    // "3 of 24 marked, 1.2 MB" in the status line while anything is marked.
    void reportMarks();

    // ---- Order and collection-name files (fpanel_order.cpp) ----
    bool saveOrder(); // false when a file could not be written
    void enumerate();
    void unEnumerate();
    void moveUp();
    void moveDown();

    // ---- Sorting into "index.order" (fpanel_sort.cpp) ----
    void sort();  // by book metadata
    void bsort(); // by the order of the reader's database
    void asort(); // every directory under the books root
    // Says in the status line what a sort of the listed folder did.
    void reportSort(int outcome, const SortCriteria &criteria);

    // ---- F3: the current book in an outside viewer (fpanel_view.cpp) ----
    void viewCurrentFile();

    // ---- File operations (fpanel_fileops.cpp) ----
    void startRename();
    void transferSelection(bool move, bool convert);
    void makeDirectory();
    void deleteSelection();
    // The entries an operation works on: the marked ones in list order, or
    // else the current one unless it is "." or "..".
    QStringList chosenEntries() const;

    // ---- Reader device (devicesearch.cpp) ----
    bool findDevice(bool *ok);
    bool findDevice();
    void detachDevice(const QString &root);
    // The mount at `mountPoint` went away. A panel showing a directory on it
    // moves to the home folder; one that had the reader open there lets it go
    // as after an eject, dropping a pending collection update. True in that
    // last case.
    bool storageRemoved(const QString &mountPoint);
    // The device search limited to `drive` (a reader just plugged in).
    bool openDevice(const QString &drive, bool *ok = nullptr);

    // ---- Collections (fpanel_collections.cpp) ----
    bool updateColl();
    // The debug information archive of the update shown in `log` (fpanel_debug.cpp).
    void collectDebug(Media &db, const LogWidget &log);

public Q_SLOTS:
    bool cd(const QString &dir, bool force);
    bool cd(const QString &dir);
    void cdUp();
    void cdRoot();
    void cname_changed();
    void collRevert(); // the revert button beside the name editor: no operation
    void action(QListWidgetItem *item);
    void newCurent(QListWidgetItem *curr, QListWidgetItem *prev);
    void entered(const QModelIndex &ind);

Q_SIGNALS:
    void infoReq(FPanel *panel, const QString &dirname, const QString &fname);
    // F10 in the panel: the window asks about leaving (confExit).
    void confExitRequested();
    // A line for the window's status bar; empty clears it.
    void statusMessage(const QString &text);

protected:
    bool event(QEvent *event) override; // fpanel_keys.cpp
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override; // fpanel_selection.cpp
    void keyPressEvent(QKeyEvent *event) override; // fpanel_keys.cpp
    // Ends an in-place rename (fpanel_fileops.cpp).
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

public:
    // The panel's state, read and written by the panel operations that live
    // in their own files (selection, order files, device search, transfers).

    BookInfoCache bookInfoCache;
    QList<BookInfo> recordList; // records of the reader database, document order

    QAction *umountAction = nullptr; // shared with the window, not owned
    QAction *scanAction = nullptr;
    QAction *findAction = nullptr;

    std::unique_ptr<Media> media; // owned; null while no device is open
    FPanel *otherPanel = nullptr; // not owned

    bool active = false; // holds the keyboard focus
    QDir directory; // resolves relative targets of cd
    QString deviceRoot; // cd without force stays inside it; empty allows all
    QString mediaFile; // full path of the open reader database file
    QString currentPath; // canonical path of the listed directory
    QString lastPattern; // of the mark / unmark dialogs
    QSet<QString> markedNames;

    // Point at the colour settings themselves, so a changed setting shows at
    // the next colouring.
    const QColor *textColour = nullptr;
    const QColor *baseColour = nullptr;
    const QColor *markedTextColour = nullptr;
    const QColor *markedBaseColour = nullptr;

    // The window's widgets, not owned; null when the panel stands alone.
    QLabel *titleLabel = nullptr;
    QLabel *freeLabel = nullptr;
    QComboBox *pathCombo = nullptr;
    QAbstractButton *rootButton = nullptr;
    QAbstractButton *upButton = nullptr;
    QAbstractButton *revertButton = nullptr;
    QLabel *nameLabel = nullptr;
    QLineEdit *nameEdit = nullptr;

    bool orderChanged = false; // shown order or name differs from the files
    PanelMode mode = Filesystem;

    QList<QAbstractButton *> functionKeyButtons; // enabled while the panel has focus
    int keyToOther = Qt::Key_Right;
    int keyFromOther = Qt::Key_Left;

private Q_SLOTS:
    void pathChosen(const QString &text);

private:
    // The active set's colours, whatever the panel's state: the cursor moves.
    void setItemColours(QListWidgetItem *item, bool exchanged);
    void setCollectionName(const QString &path);
    // False when no row has that name.
    bool selectByName(const QString &name);
    // After a change made here: the other panel, when it lists the same
    // folder (or one below `tree` when given), lists it again with its cursor
    // kept on its entry (found under `renamedTo` when that was `renamedFrom`).
    // A listing with unsaved order changes is left as it is.
    void refreshOther(const QString &renamedFrom = QString(), const QString &renamedTo = QString(),
        const QString &tree = QString());

    // Selection and order files (fpanel_selection.cpp, fpanel_order.cpp).
    UserPrompt &panelPrompt(); // the given prompt, or boxes parented to the panel
    bool isDirectoryItem(const QListWidgetItem *item) const;
    void warnCantOpen(const QString &path, const QString &error);
    // `moves` is told of the rename (a book keeps its record).
    bool renameEntry(const QString &from, const QString &to, MoveRecorder &moves);
    // The list's texts, ".." included, as enumerate and unEnumerate number them.
    QStringList rowNames() const;
    // Asks before numbering renames anything; true to go on.
    bool confirmRenames(
        const QString &title, const QList<EntryRename> &renames, UserPrompt::Button defaultButton);
    // Stops at the first rename that fails, after saying so.
    bool applyRenames(const QList<EntryRename> &renames);
    void finishRenaming(bool allRenamed);

    TypeToFind *m_find = nullptr; // child
    UserPrompt *m_prompt = nullptr; // not owned
    std::unique_ptr<UserPrompt> m_defaultPrompt; // used when none is given
    std::unique_ptr<UserPrompt> m_panelPrompt; // parented to the panel, when none is given
    QString m_declinedPath; // combo choice just refused at the cd question
    QPersistentModelIndex m_renameIndex; // entry being renamed in place; invalid when none
    QString m_renameOld; // its name before the edit
    // The tool tip waiting for the PDF probe: its request, and a serial that
    // changes with every entry the mouse enters, so that a late answer for
    // an entry left behind is dropped.
    quint64 m_tipTicket = 0;
    quint64 m_tipSerial = 0;
    bool m_marksShown = false; // the status line tells the marks
    void forgetToolTip();
};
