/*
 * Runs the main window: it builds the form, restores and stores its state, and passes user
 * commands on to one of two file panels. Menu, toolbar and button commands mostly go through
 * activePanel() and do nothing when no panel is active, while device search, offers and unmounting
 * work on the left panel. Mount events arrive from a ReaderWatch and end in an offer or a message
 * on the device bar. Before another device replaces the open one, mayLeaveDevice() asks about
 * unsaved order changes. The constructor must finish before showAndStart(), which needs both
 * panels wired and the settings loaded.
 */
#include "app/shelfkeeper.h"
#include "app/cli.h"
#include "app/config.h"

#include "app/devicebar.h"
#include "app/keyshelp.h"
#include "platform/mounttable.h"
#include "readerdb/readerwatch.h"
#include "ui/elidedlabel.h"
#include "ui/covers.h"
#include "ui/info.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/userprompt.h"
#include "panels/deviceeject.h"
#include "panels/fpanel.h"
#include "platform/leftovers.h"
#include "ui/messageboxprompt.h"
#include "ui/windowplace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>

// Resources of a static library are registered by hand; outside any
// namespace, as Q_INIT_RESOURCE requires.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// One settings group for the window place, the splitter widths and both folders, so that
// showAndStart() reads back exactly what closeEvent() wrote.
QString group()
{
    return QStringLiteral("MainWindow");
}

} // namespace

// The order of the steps matters. buildWidgets() creates the panels and buttons the rest refers
// to; the settings are loaded before the F9 caption and the "Show hidden files" check mark are
// taken from them; buildMenus() creates the three device actions that buildToolBar() and
// wirePanel() then use.
shelfkeeper::shelfkeeper(UserPrompt *prompt, QWidget *parent)
    : QMainWindow(parent)
    , m_prompt(prompt)
{
    initResources();
    buildWidgets();
    setWindowTitle(QStringLiteral("Shelfwise"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/Graphics/shelfkeeper.png")));
    settings().loadSettings();
    updateF9Caption();
    buildMenus();
    buildToolBar();
    connectFunctionKeys();
    wirePanel(m_right, lFPanel, false);
    wirePanel(m_left, rFPanel, true);
    {
        // Adding the first item to an empty combo box changes its current index and emits signals.
        // The panel is already wired to this box, so without the blocker the filling would look
        // like a choice made by the user.
        const QSignalBlocker blocker(m_right.combo);
        m_right.combo->addItems(FPanel::logicalDrives());
    }
    info->reset();
    for (FPanel *panel : {lFPanel, rFPanel}) {
        connect(panel, &FPanel::confExitRequested, this, &shelfkeeper::confExit);
        connect(panel, &FPanel::statusMessage, statusText, &ElidedLabel::setFullText);
        // Each panel keeps the covers of its own books.
        auto *covers = new CoverCache(panel);
        // Both panels share one information frame. The lambda keeps its own copy of the covers
        // pointer, so a request from a panel is always paired with that panel's covers and its
        // bookInfoCache.
        connect(panel, &FPanel::infoReq, info,
            [this, covers](FPanel *p, const QString &dirname, const QString &fname) {
                info->infoReq(&p->bookInfoCache, covers, dirname, fname);
            });
    }
}

shelfkeeper::~shelfkeeper() = default;

// A prompt given to the constructor wins. Otherwise a message box prompt is made on the first
// question and kept for later ones, so the returned reference stays valid as long as the window.
UserPrompt &shelfkeeper::prompt()
{
    if (m_prompt)
        return *m_prompt;
    if (!m_defaultPrompt)
        m_defaultPrompt = std::make_unique<MessageBoxPrompt>();
    return *m_defaultPrompt;
}

void shelfkeeper::updateF9Caption()
{
    // The buttons start at F2, so index 7 is F9 (7 + 2).
    functionKeyButtons.at(7)->setText(settings().f9_lrf ? tr("F9 - FB2LRF") : tr("F9 - FB2/EPUB"));
}

// Null is a normal result, for instance while the focus is outside both panels; callers test it
// before use.
FPanel *shelfkeeper::activePanel() const
{
    if (lFPanel->active)
        return lFPanel;
    if (rFPanel->active)
        return rFPanel;
    return nullptr;
}

// ------------------------------------------------------------ start and stop

void shelfkeeper::showAndStart()
{
    restoreWindowPlace(this, group());
    SettingsStore store;
    store.beginGroup(group());
    if (store.contains(QStringLiteral("splitters"))) {
        // A damaged value would fold a pane away; it is skipped like an absent one.
        QList<int> sizes;
        const QStringList stored = store.value(QStringLiteral("splitters")).toStringList();
        for (const QString &s : stored) {
            bool ok = false;
            const int width = s.trimmed().toInt(&ok, 10);
            if (ok && width >= 0)
                sizes.append(width);
        }
        // Both counts are compared because skipped entries leave gaps. With two panes, "400, 461"
        // is applied; "400, x, 461" also yields two valid sizes, but three were stored, so the
        // list is rejected as a whole.
        if (sizes.size() == pSplitter->count() && sizes.size() == stored.size())
            pSplitter->setSizes(sizes);
    }
    const QString localDir = store.value(QStringLiteral("LocalDir"), QString()).toString();
    const QString eBookDir = store.value(QStringLiteral("eBookDir"), QStringLiteral("/")).toString();
    store.endGroup();

    show();

    // Work folders of conversions that were killed in the middle.
    for (const QString &dir : {settings().epub_tmp_dir, settings().fb2lrf_tmp_dir}) {
        for (const QString &path : Platform::removeLeftovers(dir))
            qCInfo(lcApp) << "removed" << path << "left by an interrupted run";
    }

    rFPanel->cd(localDir, false);
    rFPanel->setActive(false);

    // Watched before the search, so that a reader mounted meanwhile is offered.
    if (!m_readerWatch) {
        // The window owns the system table and the watch only borrows it. If watchMounts() was
        // called before with another table, that watch stays and the system's table isn't opened
        // at all.
        m_systemMounts = Platform::systemMountTable();
        watchMounts(m_systemMounts.get());
    }

    // The two results answer different questions: the return value decides whether the "not found"
    // message appears, while ok decides whether the left panel still needs a folder. In that case
    // it opens the stored one, or "/" on a first start.
    bool ok = false;
    if (!searchDevice(&ok))
        prompt().information(tr("Not found"), tr("Neither eBook nor SD-card found"));
    if (!ok) {
        lFPanel->cd(eBookDir, false);
        lFPanel->setActive(false);
    }
}

// Reached through closeAllWindows() in confExit() among other ways. The widths are stored as a
// list of numbers, which showAndStart() reads back as strings and parses again.
void shelfkeeper::closeEvent(QCloseEvent *event)
{
    storeWindowPlace(this, group());
    SettingsStore store;
    store.beginGroup(group());
    QVariantList widths;
    const QList<int> sizes = pSplitter->sizes();
    for (int w : sizes)
        widths.append(w);
    store.setValue(QStringLiteral("splitters"), widths);
    store.setValue(QStringLiteral("LocalDir"), rFPanel->currentPath);
    store.setValue(QStringLiteral("eBookDir"), lFPanel->currentPath);
    store.endGroup();
    event->accept();
}

// At most one question is asked. Unsaved order changes in either panel take precedence over the
// general exit question, and there the preselected answer is No, because Yes loses work; the plain
// exit question preselects Yes.
void shelfkeeper::confExit()
{
    if (lFPanel->orderChanged || rFPanel->orderChanged) {
        if (prompt().question(tr("Exit confirmation"),
                tr("Some changes are not saved. Do you\nwant to discard them and exit?"),
                UserPrompt::Yes | UserPrompt::No, UserPrompt::No)
            != UserPrompt::Yes)
            return;
    } else if (settings().conf_exit) {
        if (prompt().question(tr("Exit confirmation"), tr("Do you really want to quit Shelfwise?"),
                UserPrompt::Yes | UserPrompt::No, UserPrompt::Yes)
            != UserPrompt::Yes)
            return;
    }
    QApplication::closeAllWindows();
}

// ------------------------------------------------------------------- device

bool shelfkeeper::searchDevice(bool *ok)
{
    // ok may be null, as in the calls from findDevice() and searchDeviceAgain(). readerOpened()
    // can follow even a failed search, since it looks at the panel's mode itself.
    const bool found = lFPanel->findDevice(ok);
    readerOpened();
    return found;
}

void shelfkeeper::readerOpened()
{
    // "The eBook on ... was removed" is old news once a reader is open again.
    if (lFPanel->mode != Filesystem)
        deviceBar->forgetMessage();
}

// True at once when nothing is unsaved. Callers must ask before they touch the left panel, since a
// No has to leave it as it was.
bool shelfkeeper::mayLeaveDevice()
{
    if (lFPanel->orderChanged) {
        if (prompt().question(tr("New device confirmation"),
                tr("Some changes are not saved. Do you\nwant to discard them and continue\nto "
                   "work with another device?"),
                UserPrompt::Yes | UserPrompt::No, UserPrompt::No)
            != UserPrompt::Yes)
            return false;
        // The user has agreed to drop the changes; with the flag cleared, a later step doesn't ask
        // about the same changes again.
        lFPanel->setOrderChanged(false);
    }
    return true;
}

void shelfkeeper::findDevice()
{
    if (mayLeaveDevice())
        searchDevice(nullptr);
}

// After the settings changed (a book root may have): the search again, then
// back to the folder shown before when the same storage was chosen and the
// folder is still there, rather than the book root each time.
void shelfkeeper::searchDeviceAgain()
{
    // Copied before the search, which may move the panel to another storage and folder.
    const QString mediaBefore = lFPanel->mediaFile;
    const QString folderBefore = lFPanel->currentPath;
    searchDevice(nullptr);
    // Example: the panel showed /media/reader/books/sf and the search ends in /media/reader/books
    // on the same storage, so the panel returns to sf. An empty mediaBefore means there is no
    // earlier storage to compare with, and the search result stands.
    if (!mediaBefore.isEmpty() && lFPanel->mediaFile == mediaBefore && !folderBefore.isEmpty()
        && lFPanel->currentPath != folderBefore && QFileInfo(folderBefore).isDir())
        lFPanel->cd(folderBefore, false);
}

// May be called again with another table: deleting the old watch also drops its connections. The
// device bar outlives the watch, so its connection is made unique; otherwise a second call would
// open an offered reader twice. The table must live as long as the watch.
void shelfkeeper::watchMounts(MountTable *table)
{
    delete m_readerWatch;
    m_readerWatch = new ReaderWatch(table, this);
    connect(m_readerWatch, &ReaderWatch::readerMounted, this, &shelfkeeper::readerMounted);
    connect(m_readerWatch, &ReaderWatch::mountRemoved, this, &shelfkeeper::mountRemoved);
    connect(deviceBar, &DeviceBar::openRequested, this, &shelfkeeper::openOfferedReader, Qt::UniqueConnection);
}

void shelfkeeper::readerMounted(const QString &drive)
{
    qCInfo(lcApp) << "reader storage mounted at" << drive;
    if (lFPanel->mode != Filesystem && lFPanel->deviceRoot == drive)
        return; // already open
    deviceBar->offer(drive);
}

// An offer for a drive on the vanished mount is withdrawn first, so that it can't be accepted any
// more. Both panels are told, but only the left one leads to a message, and only when it reports
// that its storage was affected.
void shelfkeeper::mountRemoved(const QString &mountPoint)
{
    if (ReaderWatch::isOn(deviceBar->offeredDrive(), mountPoint))
        deviceBar->dismiss();
    rFPanel->storageRemoved(mountPoint);
    // Taken before storageRemoved(), so that the log and the message name the root the panel had
    // until then.
    const QString root = lFPanel->deviceRoot;
    if (lFPanel->storageRemoved(mountPoint)) {
        qCInfo(lcApp) << "reader storage at" << root << "went away";
        deviceBar->tell(tr("The eBook on %1 was removed. The left panel shows your home folder.").arg(root));
    }
}

// Opens the offered drive directly, without a search through the other storages. After a No the
// left panel keeps its device.
void shelfkeeper::openOfferedReader(const QString &drive)
{
    if (!mayLeaveDevice())
        return;
    lFPanel->openDevice(drive);
    readerOpened();
    lFPanel->setFocus();
}

void shelfkeeper::umount()
{
    ejectPanelDevice(*lFPanel, [](const QString &root) { return Platform::ejectStorage(root); });
}

// ------------------------------------------------------------ configuration

void shelfkeeper::config()
{
    Config dialog(this, m_prompt);
    connect(&dialog, &Config::f9ActionChanged, this, &shelfkeeper::updateF9Caption);
    // Copies, not references: the dialog works on the same global settings, and the old values are
    // needed afterwards to see what changed.
    const QString hiddenBefore = settings().hide_files;
    const QStringList rootsBefore = bookRoots();
    if (dialog.exec() != QDialog::Accepted)
        return;
    applySettings(settings().hide_files != hiddenBefore);
    // Changed book roots take effect; unsaved order changes are asked about
    // first. Any other setting leaves the open reader as it is: searching
    // again would ask the user to choose among the storages once more.
    if (bookRoots() != rootsBefore && mayLeaveDevice())
        searchDeviceAgain();
}

// Compared as a whole list before and after the dialog, so a change of a single root is enough to
// trigger a new search.
QStringList shelfkeeper::bookRoots()
{
    const Settings &s = settings();
    return {s.root_prs, s.root_sd, s.root_prst};
}

// Colours and hidden files take effect at once in both panels; a listing
// with unsaved order changes is left as it is.
void shelfkeeper::applySettings(bool relist)
{
    updateF9Caption();
    for (FPanel *panel : {lFPanel, rFPanel}) {
        // Both setters get the value the panel already holds; the calls are made so that the panel
        // shows its state again with the new colours.
        panel->setActive(panel->active);
        panel->setOrderChanged(panel->orderChanged);
        if (relist && !panel->orderChanged)
            panel->refresh();
    }
}

void shelfkeeper::showHidden(bool on)
{
    // Also ends the round trip from config_revert() and config_import(): they update the setting
    // first and then the check mark, whose toggled signal arrives here and finds nothing left to
    // do.
    if (settings().show_hidden == on)
        return;
    settings().show_hidden = on;
    settings().saveSettings();
    applySettings(true);
}

void shelfkeeper::config_revert()
{
    if (prompt().question(tr("Revert to default"),
            tr("Every setting goes back to its default value. Continue?"), UserPrompt::Yes | UserPrompt::No,
            UserPrompt::No)
        != UserPrompt::Yes)
        return;
    Settings &s = settings();
    s.resetSettingsToDefaults();
    s.compileRules();
    updateF9Caption();
    // Comes after the reset, so that showHidden() sees equal values and returns without saving or
    // relisting; the save below covers all settings together.
    showHiddenAction->setChecked(s.show_hidden);
    s.saveSettings();
    searchDeviceAgain();
}

void shelfkeeper::config_import()
{
    const QString file = prompt().openFileName(
        tr("Select configuration file for import"), QStringLiteral("."), tr("Configuration file (*.ini)"));
    if (file.isEmpty())
        return;
    const QStringList refused = Settings::importFrom(file);
    if (!refused.isEmpty()) {
        QString lines;
        // The message is rich text, so a line containing < or & has to be escaped or it would be
        // taken for markup.
        for (const QString &line : refused)
            lines += QStringLiteral("<br>") + line.toHtmlEscaped();
        prompt().warning(tr("Import"),
            tr("These settings of <b>%1</b> were not imported; they keep their values:").arg(file.toHtmlEscaped())
                + lines);
    }
    // The imported values reach the running program here, even when some lines were refused. The
    // caption, the check mark and the device search depend on them and therefore follow.
    settings().loadSettings();
    updateF9Caption();
    showHiddenAction->setChecked(settings().show_hidden);
    searchDeviceAgain();
}

void shelfkeeper::config_export()
{
    QString file = prompt().saveFileName(
        tr("Select configuration file for export"), QStringLiteral("."), tr("Configuration file (*.ini)"));
    if (file.isEmpty())
        return;
    // The file dialog leaves a typed name as it is; import only offers *.ini.
    if (QFileInfo(file).suffix().isEmpty())
        file += file.endsWith(QLatin1Char('.')) ? QStringLiteral("ini") : QStringLiteral(".ini");
    // Examples of the name by now: "backup" and "backup." have both become "backup.ini", while
    // "backup.txt" keeps its suffix.
    Settings::exportTo(file);
}

void shelfkeeper::keysHelp()
{
    KeysHelp dialog(this);
    dialog.exec();
}

void shelfkeeper::about()
{
    QMessageBox::about(nullptr, tr("Shelfwise"),
        tr("<h3><center>About program</center></h3><p>Shelfwise is a simple file manager for the Sony eBook "
           "Readers PRS-650 and PRS-T1, PRS-T2, PRS-T3. It provides basic two-panel file manager functionality "
           "as well as some Sony eBook Reader specific functions, like collection management</p><p>Shelfwise is aware of "
           "the .lrf, .fb2, .fb2.zip, .epub, .pdf and .rtf formats and shows author/title information for "
           "these types of files</p><center>Version: %1</center>")
            .arg(shelfwiseVersion()));
}

// ----------------------------------------------- commands on the active panel

void shelfkeeper::setSelection()
{
    // The pattern dialogs look at the right panel first.
    if (rFPanel->active)
        rFPanel->markDialog();
    else if (lFPanel->active)
        lFPanel->markDialog();
}

// Like setSelection(), the right panel is looked at first, unlike activePanel(), which prefers the
// left one.
void shelfkeeper::clearSelection()
{
    if (rFPanel->active)
        rFPanel->unmarkDialog();
    else if (lFPanel->active)
        lFPanel->unmarkDialog();
}

void shelfkeeper::moveUp()
{
    if (FPanel *panel = activePanel())
        panel->moveUp();
}

void shelfkeeper::moveDown()
{
    if (FPanel *panel = activePanel())
        panel->moveDown();
}

void shelfkeeper::saveOrder()
{
    if (FPanel *panel = activePanel())
        panel->saveOrder();
}

void shelfkeeper::enumerate()
{
    if (FPanel *panel = activePanel())
        panel->enumerate();
}

void shelfkeeper::unEnumerate()
{
    if (FPanel *panel = activePanel())
        panel->unEnumerate();
}

void shelfkeeper::sort()
{
    if (FPanel *panel = activePanel())
        panel->sort();
}

void shelfkeeper::bsort()
{
    if (FPanel *panel = activePanel())
        panel->bsort();
}

void shelfkeeper::asort()
{
    if (FPanel *panel = activePanel())
        panel->asort();
}

void shelfkeeper::F2()
{
    if (FPanel *panel = activePanel())
        panel->refresh();
}

void shelfkeeper::F3()
{
    if (FPanel *panel = activePanel())
        panel->viewCurrentFile();
}

void shelfkeeper::F4()
{
    if (FPanel *panel = activePanel())
        panel->startRename();
}

// F5, F6 and F9 share transferSelection() and differ only in its two flags: F5 passes neither, F6
// sets the first to move, F9 sets the second to convert while copying.
void shelfkeeper::F5()
{
    if (FPanel *panel = activePanel())
        panel->transferSelection(false, false);
}

void shelfkeeper::F6()
{
    if (FPanel *panel = activePanel())
        panel->transferSelection(true, false);
}

void shelfkeeper::F7()
{
    if (FPanel *panel = activePanel())
        panel->makeDirectory();
}

void shelfkeeper::F8()
{
    if (FPanel *panel = activePanel())
        panel->deleteSelection();
}

void shelfkeeper::F9()
{
    if (FPanel *panel = activePanel())
        panel->transferSelection(false, true);
}

// Slot of the F10 button. The menu's Quit entry, which holds the F10 shortcut, goes to confExit()
// directly and needs no active panel.
void shelfkeeper::F10()
{
    if (activePanel())
        confExit();
}
