// The window's form: widgets with their object names, menus, toolbar and the
// wiring of the two panels.

#include "app/shelfkeeper.h"
#include "core/settings.h"

#include "panels/fpanel.h"
#include "panels/nameedit.h"
#include "panels/pathcombo.h"
#include "app/devicebar.h"
#include "app/historydialog.h"
#include "ui/elidedlabel.h"
#include "ui/info.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

namespace {

// The path points into the compiled-in resources, so initResources() must have run before an icon
// is loaded.
QIcon icon(const char *name)
{
    return QIcon(QStringLiteral(":/icons/Graphics/") + QLatin1String(name));
}

// Makes the "/" and ".." buttons of a pane's header. The parent owns the button; the caller places
// it in the layout.
QPushButton *smallButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    QFont bold = b->font();
    bold.setBold(true);
    b->setFont(bold);
    b->setMaximumWidth(31);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Commands go to the panel with the keyboard focus, so a click on the button must not take the
    // focus away from it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Creates the widgets the other build steps rely on, so it runs first. The grid has nine columns,
// one per function key; the splitter (row 0), the information frame (row 1) and the device bar
// (row 3) span all of them, and the keys fill row 2.
void shelfkeeper::buildWidgets()
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(861, 597);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout_3"));

    pSplitter = new QSplitter(Qt::Horizontal, central);
    pSplitter->setObjectName(QStringLiteral("pSplitter"));
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With this stretch the splitter takes the extra height when the window grows, instead of
    // sharing it with the rows below.
    sp.setVerticalStretch(1);
    pSplitter->setSizePolicy(sp);
    grid->addWidget(pSplitter, 0, 0, 1, 9);

    auto *leftHost = new QWidget(pSplitter);
    leftHost->setObjectName(QStringLiteral("layoutWidget"));
    m_left = buildPane(leftHost, true);
    auto *rightHost = new QWidget(pSplitter);
    rightHost->setObjectName(QStringLiteral("layoutWidget1"));
    m_right = buildPane(rightHost, false);
    // Fixes the order of the panes: left is index 0, right is index 1. The splitter widths are
    // stored and restored in this order.
    pSplitter->addWidget(leftHost);
    pSplitter->addWidget(rightHost);
    lFPanel = m_left.panel;
    rFPanel = m_right.panel;

    info = new Info(central);
    grid->addWidget(info, 1, 0, 1, 9);

    // Below the function keys, where it shifts nothing the user aims at.
    deviceBar = new DeviceBar(central);
    grid->addWidget(deviceBar, 3, 0, 1, 9);

    static const char *const captions[] = {
        QT_TR_NOOP("F2 - Refresh"),
        QT_TR_NOOP("F3 - View"),
        QT_TR_NOOP("F4 - Rename"),
        QT_TR_NOOP("F5 - Copy"),
        QT_TR_NOOP("F6 - Move"),
        QT_TR_NOOP("F7 - Make dir"),
        QT_TR_NOOP("F8 - Delete"),
        QT_TR_NOOP("F9 - FB2/EPUB"),
        QT_TR_NOOP("F10 - Exit"),
    };
    for (int i = 0; i < 9; ++i) {
        // The captions are only marked for translation in the static table; the lookup happens
        // here, at run time, when the translators are installed.
        auto *b = new QPushButton(tr(captions[i]), central);
        // i runs from 0 to 8, which gives the names F2 to F10.
        b->setObjectName(QStringLiteral("F%1").arg(i + 2));
        // The panel keeps the focus while the button is pressed; otherwise activePanel() could
        // return null and the command would do nothing.
        b->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(b, 2, i);
        // The position in this list has a meaning: updateF9Caption() takes index 7 for F9, and
        // connectFunctionKeys() pairs the buttons with its handlers by index.
        functionKeyButtons.append(b);
    }
    functionKeyButtons.at(7)->setToolTip(tr("Copy and convert every FB2 file to EPUB"));

    setCentralWidget(central);
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menubar"));
    setMenuBar(bar);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusbar"));
    // A label rather than the bar's own message: a long path is shortened in
    // the middle, where the bar's message would cut off its end.
    statusText = new ElidedLabel(status);
    statusText->setObjectName(QStringLiteral("statusText"));
    status->addWidget(statusText, 1);
    setStatusBar(status);
}

// Builds one side of the window and returns plain pointers to its widgets, which belong to host.
// The header is in row 0, the panel in row 1 and the name editor in row 2, on six columns. Apart
// from the title, both sides differ only in their object names; their behaviour is set later by
// wirePanel().
shelfkeeper::Pane shelfkeeper::buildPane(QWidget *host, bool left)
{
    // Picks the object name for this side. The result only refers to the text, which is fine for
    // string literals, as they last as long as the program.
    const auto name = [left](const char *l, const char *r) { return QLatin1String(left ? l : r); };
    auto *grid = new QGridLayout(host);
    grid->setObjectName(left ? QStringLiteral("gridLayout") : QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(0, 0, 0, 0);

    Pane p;
    p.combo = new PathCombo(host);
    p.combo->setObjectName(name("lFselect", "rFselect"));
    QSizePolicy cp(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cp.setHorizontalStretch(1);
    p.combo->setSizePolicy(cp);
    grid->addWidget(p.combo, 0, 0, 1, 2);

    p.title = new ElidedLabel(left ? tr("eBook") : tr("Local Files"), host);
    p.title->setObjectName(name("ebook_label", "local_label"));
    p.title->setAlignment(Qt::AlignCenter);
    grid->addWidget(p.title, 0, 2);
    p.freeSpace = new QLabel(QStringLiteral(" /"), host);
    p.freeSpace->setObjectName(name("ebook_free", "local_free"));
    grid->addWidget(p.freeSpace, 0, 3);
    // A longer storage name or free-space text is shortened (the free space
    // cut), but never widens the window.
    p.freeSpace->setMinimumWidth(1);
    // The path box takes whatever width the header row leaves, and never
    // less than room for a path's start and end.
    grid->setColumnStretch(1, 1);
    // The minimum follows the font: with an average character width of 7 pixels it is 7 * 28 = 196
    // pixels.
    p.combo->setMinimumWidth(p.combo->fontMetrics().averageCharWidth() * 28);
    p.root = smallButton(QStringLiteral("/"), name("lb_root", "rb_root"), host);
    grid->addWidget(p.root, 0, 4);
    p.up = smallButton(QStringLiteral(".."), name("lb_up", "rb_up"), host);
    grid->addWidget(p.up, 0, 5);

    p.panel = new FPanel(host);
    p.panel->setObjectName(name("lFPanel", "rFPanel"));
    grid->addWidget(p.panel, 1, 0, 1, 6);

    p.nameLabel = new QLabel(tr("Coll.name:"), host);
    p.nameLabel->setObjectName(name("lcname_l", "rcname_l"));
    grid->addWidget(p.nameLabel, 2, 0);
    p.nameEdit = new NameEdit(host);
    p.nameEdit->setObjectName(name("lcname", "rcname"));
    QFont bold = p.nameEdit->font();
    bold.setBold(true);
    p.nameEdit->setFont(bold);
    // The editor takes the focus by a mouse click but isn't reached with Tab, so tabbing doesn't
    // stop in it.
    p.nameEdit->setFocusPolicy(Qt::ClickFocus);
    QPalette pal = p.nameEdit->palette();
    // The palette has separate colour groups. Blue is set for both Active and Inactive, so that
    // the text keeps its colour when the window loses the focus; only a disabled editor turns
    // grey.
    pal.setColor(QPalette::Active, QPalette::Text, QColor(0, 0, 255));
    pal.setColor(QPalette::Inactive, QPalette::Text, QColor(0, 0, 255));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(190, 190, 190));
    p.nameEdit->setPalette(pal);
    grid->addWidget(p.nameEdit, 2, 1, 1, 4);
    p.revert = new QPushButton(host);
    p.revert->setObjectName(name("coll_revertl", "coll_revertr"));
    p.revert->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(p.revert, 2, 5);
    return p;
}

// Needs loaded settings for the check mark, and must run before buildToolBar() and wirePanel(),
// since findAction, scanAction, umountAction and showHiddenAction are null until here.
void shelfkeeper::buildMenus()
{
    QMenuBar *bar = menuBar();

    QMenu *file = bar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addAction(icon("select.png"), tr("S&elect"), QKeySequence(QStringLiteral("+")), this,
        &shelfkeeper::setSelection);
    file->addAction(icon("unselect.png"), tr("&Unselect"), QKeySequence(QStringLiteral("-")), this,
        &shelfkeeper::clearSelection);
    file->addSeparator();
    // The F10 key itself is bound to this entry; the button of that name has its own slot.
    file->addAction(icon("exit.png"), tr("&Quit"), QKeySequence(Qt::Key_F10), this, &shelfkeeper::confExit);

    QMenu *conf = bar->addMenu(tr("&Configuration"));
    conf->setObjectName(QStringLiteral("menuConfiguration"));
    conf->addAction(icon("config.png"), tr("&Configure..."), this, &shelfkeeper::config);
    conf->addAction(tr("&Revert to default"), this, &shelfkeeper::config_revert);
    conf->addSeparator();
    conf->addAction(tr("&Import configuration"), this, &shelfkeeper::config_import);
    conf->addAction(tr("&Export configuration"), this, &shelfkeeper::config_export);
    conf->addSeparator();
    showHiddenAction = conf->addAction(tr("Show &hidden files"));
    showHiddenAction->setObjectName(QStringLiteral("showHiddenAction"));
    showHiddenAction->setCheckable(true);
    // Set before the connection below is made, so the initial state doesn't call showHidden().
    showHiddenAction->setChecked(settings().show_hidden);
    showHiddenAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    connect(showHiddenAction, &QAction::toggled, this, &shelfkeeper::showHidden);

    QMenu *acts = bar->addMenu(tr("&Actions"));
    acts->setObjectName(QStringLiteral("menuActions"));
    acts->addAction(icon("up.png"), tr("Move item &Up"), QKeySequence(QStringLiteral("Shift+Up")), this,
        &shelfkeeper::moveUp);
    acts->addAction(icon("down.png"), tr("Move item &Down"), QKeySequence(QStringLiteral("Shift+Down")), this,
        &shelfkeeper::moveDown);
    // These three keys belong to the panels and the name editors; the menu
    // only shows them.
    const auto widgetScope = [](QAction *a) { a->setShortcutContext(Qt::WidgetShortcut); };
    // With widget scope the shortcut fires only while a widget holding the action has the focus.
    // The default window scope would compete with the panels for Ctrl+S, Ctrl+E and Ctrl+W, and a
    // key claimed twice triggers neither action normally.
    widgetScope(acts->addAction(icon("save.png"), tr("Save &Order"), QKeySequence(QStringLiteral("Ctrl+S")),
        this, &shelfkeeper::saveOrder));
    acts->addSeparator();
    widgetScope(acts->addAction(icon("enum.png"), tr("Enumerate"), QKeySequence(QStringLiteral("Ctrl+E")),
        this, &shelfkeeper::enumerate));
    acts->addSeparator();
    widgetScope(acts->addAction(icon("unenum.png"), tr("Unenumerate"),
        QKeySequence(QStringLiteral("Ctrl+W")), this, &shelfkeeper::unEnumerate));
    acts->addSeparator();
    acts->addAction(
        icon("sort.png"), tr("So&rt"), QKeySequence(QStringLiteral("Ctrl+F3")), this, &shelfkeeper::sort);
    acts->addAction(icon("bsort.png"), tr("Sort by &XML"), QKeySequence(QStringLiteral("Ctrl+F4")), this,
        &shelfkeeper::bsort);
    acts->addAction(icon("asort.png"), tr("Sort &all collections"), QKeySequence(QStringLiteral("Ctrl+F5")),
        this, &shelfkeeper::asort);
    acts->addSeparator();

    // The three device actions are created as members first and added to the menu further down,
    // because the toolbar shows the same objects and the panels receive them too. Scanning and
    // unmounting start disabled, as no reader is open yet.
    findAction = new QAction(icon("bookshelf.png"), tr("Look for eBook or SD card"), this);
    findAction->setObjectName(QStringLiteral("findAction"));
    connect(findAction, &QAction::triggered, this, &shelfkeeper::findDevice);
    scanAction = new QAction(icon("books.png"), tr("&Scan and create collections"), this);
    scanAction->setObjectName(QStringLiteral("scanAction"));
    scanAction->setEnabled(false);
    // U for update; it works on the reader wherever the focus is.
    scanAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    // Goes straight to the left panel instead of through activePanel(), so it doesn't depend on
    // the focus.
    connect(scanAction, &QAction::triggered, this, [this] { lFPanel->updateColl(); });
    umountAction = new QAction(icon("umount.png"), tr("Un&mount"), this);
    umountAction->setObjectName(QStringLiteral("umountAction"));
    umountAction->setEnabled(false);
    connect(umountAction, &QAction::triggered, this, &shelfkeeper::umount);
    acts->addAction(findAction);
    acts->addAction(scanAction);
    acts->addAction(umountAction);
    acts->addSeparator();
    // Passes the active panel and its opposite, both determined when the entry is chosen. When no
    // panel is active, the first argument is null and the second is the left panel.
    QAction *history = acts->addAction(tr("&History..."), this, [this] {
        showHistory(activePanel(), activePanel() == lFPanel ? rFPanel : lFPanel, prompt(), this);
    });
    history->setObjectName(QStringLiteral("historyAction"));

    QMenu *help = bar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    QAction *keys = help->addAction(tr("&Keys"), QKeySequence(Qt::Key_F1), this, &shelfkeeper::keysHelp);
    keys->setObjectName(QStringLiteral("keysAction"));
    help->addAction(icon("shelfkeeper.png"), tr("&About"), this, &shelfkeeper::about);
    help->addAction(icon("qticon.png"), tr("About &Qt"), qApp, &QApplication::aboutQt);
}

// Runs after buildMenus(), whose device actions it shows. The other buttons get actions of their
// own without shortcuts, so no key is assigned twice.
void shelfkeeper::buildToolBar()
{
    QToolBar *tools = new QToolBar(tr("Tools"), this);
    tools->setObjectName(QStringLiteral("toolBar"));
    tools->setMovable(false);
    addToolBar(Qt::TopToolBarArea, tools);

    const auto twoSeparators = [tools] {
        tools->addSeparator();
        tools->addSeparator();
    };
    tools->addAction(icon("select.png"), tr("Select"), this, &shelfkeeper::setSelection);
    tools->addAction(icon("unselect.png"), tr("Unselect"), this, &shelfkeeper::clearSelection);
    twoSeparators();
    tools->addAction(icon("config.png"), tr("Configure"), this, &shelfkeeper::config);
    twoSeparators();
    tools->addAction(icon("up.png"), tr("Move item up"), this, &shelfkeeper::moveUp);
    tools->addAction(icon("down.png"), tr("Move item down"), this, &shelfkeeper::moveDown);
    tools->addAction(icon("save.png"), tr("Save order"), this, &shelfkeeper::saveOrder);
    tools->addAction(icon("enum.png"), tr("Enumerate"), this, &shelfkeeper::enumerate);
    tools->addAction(icon("unenum.png"), tr("Unenumerate"), this, &shelfkeeper::unEnumerate);
    twoSeparators();
    tools->addAction(icon("sort.png"), tr("Sort"), this, &shelfkeeper::sort);
    tools->addAction(icon("bsort.png"), tr("Sort by XML"), this, &shelfkeeper::bsort);
    tools->addAction(icon("asort.png"), tr("Sort all collections"), this, &shelfkeeper::asort);
    twoSeparators();
    // These are the menu's own action objects, so enabling or disabling one changes the menu entry
    // and the toolbar button together.
    tools->addAction(findAction);
    tools->addAction(scanAction);
    tools->addAction(umountAction);
}

// Pairs button i with handler i: button 0 is F2 and calls F2(), button 8 is F10 and calls F10().
// The loop runs over the buttons, so the table needs an entry for each one; a new key has to be
// added here and to the captions in buildWidgets() at the same position.
void shelfkeeper::connectFunctionKeys()
{
    void (shelfkeeper::*const handlers[])() = {
        &shelfkeeper::F2,
        &shelfkeeper::F3,
        &shelfkeeper::F4,
        &shelfkeeper::F5,
        &shelfkeeper::F6,
        &shelfkeeper::F7,
        &shelfkeeper::F8,
        &shelfkeeper::F9,
        &shelfkeeper::F10,
    };
    // Uses pressed, not clicked, so the command starts when the mouse button goes down.
    for (int i = 0; i < functionKeyButtons.size(); ++i)
        connect(functionKeyButtons.at(i), &QPushButton::pressed, this, handlers[i]);
}

// Hands one panel the widgets around it, the shared actions and its counterpart. Both panels and
// the menu actions must exist by then, which is why the constructor calls it after all the build
// steps, once for each side.
void shelfkeeper::wirePanel(const Pane &pane, FPanel *other, bool left)
{
    // A prompt given to the window (a script, in tests) answers the panels'
    // boxes too; otherwise each panel makes its own, so that the boxes that
    // belong to it have it as their parent.
    if (m_prompt)
        pane.panel->setPrompt(m_prompt);
    PanelControls c;
    c.titleLabel = pane.title;
    c.freeLabel = pane.freeSpace;
    c.pathCombo = pane.combo;
    c.rootButton = pane.root;
    c.upButton = pane.up;
    c.revertButton = pane.revert;
    c.nameLabel = pane.nameLabel;
    c.nameEdit = pane.nameEdit;
    // Both panels get the same three action objects, so a change of state made through one panel
    // shows for the whole window.
    c.umountAction = umountAction;
    c.scanAction = scanAction;
    c.findAction = findAction;
    c.otherPanel = other;
    // as_const makes the loop use const iterators, so the shared list isn't detached and copied.
    for (QPushButton *b : std::as_const(functionKeyButtons))
        c.functionKeyButtons.append(b);
    // The arrow keys follow the layout: from the left panel the right arrow leads to the other
    // one, and the left arrow leads back. For the right panel the two are swapped.
    c.keyToOther = left ? Qt::Key_Right : Qt::Key_Left;
    c.keyFromOther = left ? Qt::Key_Left : Qt::Key_Right;
    // Comes last, when every field of c is filled in and a given prompt is already set on the
    // panel.
    pane.panel->wire(c);
}
