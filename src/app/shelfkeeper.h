#pragma once
// The program's one window: the reader panel on the left, the local panel on
// the right, the book information frame and the F-key row. Every command goes
// to the panel that holds the keyboard focus.

#include <QList>
#include <QStringList>
#include <QMainWindow>

#include <memory>

class DeviceBar;
class ElidedLabel;
class FPanel;
class Info;
class MountTable;
class ReaderWatch;
class NameEdit;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class UserPrompt;

class shelfkeeper : public QMainWindow
{
    Q_OBJECT

public:
    // Questions and messages go to `prompt` (not owned); without one the
    // standard message boxes are used.
    explicit shelfkeeper(UserPrompt *prompt = nullptr, QWidget *parent = nullptr);
    ~shelfkeeper() override;

    // Restores the stored geometry, shows the window, opens the last local
    // directory and looks for the reader.
    void showAndStart();

    FPanel *leftPanel() const { return lFPanel; }
    FPanel *rightPanel() const { return rFPanel; }
    // The panel holding the keyboard focus, the left one first; null if none.
    FPanel *activePanel() const;

    // Readers plugged in and pulled out are noticed through `table` (not
    // owned) instead of the system's mount table, which showAndStart
    // watches when no table was given.
    void watchMounts(MountTable *table);

public Q_SLOTS:
    void confExit();
    void setSelection();
    void clearSelection();
    void config();
    void config_revert();
    void config_import();
    void config_export();
    void about();
    void keysHelp(); // F1
    void umount();
    // Ctrl+H: entries the hide patterns match are listed, or not; kept in the settings.
    void showHidden(bool on);

private Q_SLOTS:
    void findDevice();
    void moveUp();
    void moveDown();
    void saveOrder();
    void enumerate();
    void unEnumerate();
    void sort();
    void bsort();
    void asort();
    void F2();
    void F3();
    void F4();
    void F5();
    void F6();
    void F7();
    void F8();
    void F9();
    void F10();
    void readerMounted(const QString &drive);
    void mountRemoved(const QString &mountPoint);
    void openOfferedReader(const QString &drive);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Pane
    {
        QComboBox *combo;
        QLabel *title;
        QLabel *freeSpace;
        QPushButton *root;
        QPushButton *up;
        FPanel *panel;
        QLabel *nameLabel;
        NameEdit *nameEdit;
        QPushButton *revert;
    };

    // Form building (shelfkeeper_form.cpp).
    void buildWidgets();
    Pane buildPane(QWidget *host, bool left);
    void buildMenus();
    void buildToolBar();
    void connectFunctionKeys();
    void wirePanel(const Pane &pane, FPanel *other, bool left);

    void updateF9Caption();
    void applySettings(bool relist);
    // The device search on the left panel; false when no drive holds a
    // reader database.
    bool searchDevice(bool *ok);
    // The left panel's unsaved order changes may be dropped (asks).
    bool mayLeaveDevice();
    void readerOpened();
    void searchDeviceAgain();
    // The settings that decide where the device search finds books.
    static QStringList bookRoots();
    UserPrompt &prompt();

    UserPrompt *m_prompt = nullptr; // not owned
    std::unique_ptr<UserPrompt> m_defaultPrompt; // used when none is given

    // Children of the window.
    QSplitter *pSplitter = nullptr;
    Info *info = nullptr;
    Pane m_left {}, m_right {};
    FPanel *lFPanel = nullptr;
    FPanel *rFPanel = nullptr;
    QList<QPushButton *> functionKeyButtons; // F2 ... F10
    DeviceBar *deviceBar = nullptr;
    ElidedLabel *statusText = nullptr; // in the status bar

    std::unique_ptr<MountTable> m_systemMounts; // the system's, once watched
    ReaderWatch *m_readerWatch = nullptr; // child

    QAction *findAction = nullptr;
    QAction *scanAction = nullptr;
    QAction *umountAction = nullptr;
    QAction *showHiddenAction = nullptr;
};
