#include "panels/fpanel.h"

#include "books/booktooltip.h"
#include "books/getbookinfo.h"
#include "books/pdfinfo.h"
#include "core/booktype.h"
#include "core/logging.h"
#include "core/orderfile.h"
#include "core/settings.h"
#include "core/storagepath.h"
#include "core/userprompt.h"
#include "core/wildcard.h"
#include "panels/nameedit.h"
#include "panels/pathcombo.h"
#include "panels/typetofind.h"
#include "platform/dirlist.h"
#include "platform/drives.h"
#include "platform/leftovers.h"
#include "ui/messageboxprompt.h"

#include "readerdb/devicefinder.h"
#include "readerdb/media.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

FPanelItem::FPanelItem(const QString &dirPath, const QString &name, bool isDir)
    : QListWidgetItem(name, nullptr, ItemType)
    , m_dirPath(dirPath)
    , m_isDir(isDir)
{
}

void FPanelItem::setInitialColours(const QColor &fg, const QColor &bg)
{
    m_fg = fg;
    m_bg = bg;
}

QVariant FPanelItem::data(int role) const
{
    switch (role) {
    case Qt::DecorationRole: {
        static const QIcon dirIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        static const QIcon fileIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        return m_isDir ? dirIcon : fileIcon;
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        const QVariant set = QListWidgetItem::data(role);
        if (set.isValid())
            return set;
        const QColor &c = role == Qt::ForegroundRole ? m_fg : m_bg;
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    default:
        return QListWidgetItem::data(role);
    }
}

QString FPanelItem::filePath() const
{
    if (m_dirPath.endsWith(QLatin1Char('/')))
        return m_dirPath + text();
    return m_dirPath + QLatin1Char('/') + text();
}

namespace {

const QString kDotDot = QStringLiteral("..");

// `path` lies on the device whose root is `root`. A drive letter ("E:") is a
// plain prefix; a mount directory must match whole path components, so that
// "/media/reader2" is not inside "/media/reader".
bool isInsideRoot(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return true;
    if (root.endsWith(QLatin1Char(':')) || root.endsWith(QLatin1Char('/')))
        return path.startsWith(root, Qt::CaseInsensitive)
            || path.compare(root.chopped(1), Qt::CaseInsensitive) == 0;
    return path.compare(root, Qt::CaseInsensitive) == 0
        || path.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive);
}

} // namespace

FPanel::FPanel(QWidget *parent)
    : QListWidget(parent)
    , directory(QDir::currentPath())
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSortingEnabled(false);
    // Marking and the cursor bar are drawn with item colours.
    setUniformItemSizes(true);

    Settings &s = settings();
    textColour = &s.reg_fg_color;
    baseColour = &s.reg_bg_color;
    markedTextColour = &s.sel_fg_color;
    markedBaseColour = &s.sel_bg_color;

    // On the reader, a book is found by its title too, as far as the
    // reader's database or an earlier look at the file knows it: typing
    // never waits for book files to be read.
    m_find = new TypeToFind(this);
    m_find->setSecondText([this](const QListWidgetItem *it) {
        if (mode == Filesystem)
            return QString();
        return bookInfoCache.value(currentPath + QLatin1Char('/') + it->text()).title;
    });

    connect(this, &QListWidget::itemActivated, this, &FPanel::action);
    connect(this, &QListWidget::currentItemChanged, this, &FPanel::newCurent);
    connect(this, &QListWidget::entered, this, &FPanel::entered);
}

FPanel::~FPanel()
{
    forgetToolTip();
}

UserPrompt &FPanel::prompt()
{
    if (m_prompt)
        return *m_prompt;
    if (!m_defaultPrompt)
        m_defaultPrompt = std::make_unique<MessageBoxPrompt>();
    return *m_defaultPrompt;
}

void FPanel::wire(const PanelControls &c)
{
    titleLabel = c.titleLabel;
    freeLabel = c.freeLabel;
    pathCombo = c.pathCombo;
    rootButton = c.rootButton;
    upButton = c.upButton;
    revertButton = c.revertButton;
    nameLabel = c.nameLabel;
    nameEdit = c.nameEdit;
    umountAction = c.umountAction;
    scanAction = c.scanAction;
    findAction = c.findAction;
    otherPanel = c.otherPanel;
    functionKeyButtons = c.functionKeyButtons;
    keyToOther = c.keyToOther;
    keyFromOther = c.keyFromOther;

    if (titleLabel)
        titleLabel->setAutoFillBackground(true);
    setOrderChanged(false);
    if (pathCombo)
        pathCombo->setInsertPolicy(QComboBox::NoInsert);
    if (revertButton)
        revertButton->setIcon(QIcon(QStringLiteral(":/icons/Graphics/revert.png")));
    setFilesystemMode();

    if (revertButton)
        connect(revertButton, &QAbstractButton::pressed, this, &FPanel::collRevert);
    if (rootButton)
        connect(rootButton, &QAbstractButton::pressed, this, &FPanel::cdRoot);
    if (upButton)
        connect(upButton, &QAbstractButton::pressed, this, &FPanel::cdUp);
    // A path typed into the box is gone to with Enter, not letter by letter
    // ("/" on the way to "/home" would list the root).
    if (pathCombo)
        connect(pathCombo, &QComboBox::textActivated, this, &FPanel::pathChosen);
    if (auto *box = qobject_cast<PathCombo *>(pathCombo)) {
        connect(box, &PathCombo::pathEntered, this, &FPanel::goToTypedPath);
        connect(box, &PathCombo::escaped, this, &FPanel::leavePathBox);
    }
    if (nameEdit)
        connect(nameEdit, &QLineEdit::textChanged, this, &FPanel::cname_changed);
    if (auto *editor = qobject_cast<NameEdit *>(nameEdit))
        connect(editor, &NameEdit::saveName, this, &FPanel::saveOrder);
}

// ---------------------------------------------------------------- navigation

bool FPanel::cd(const QString &dir)
{
    return cd(dir, false);
}

bool FPanel::cd(const QString &dir, bool force)
{
    if (orderChanged
        && !mayLeaveUnsaved(
            QDir::cleanPath(dir.isEmpty() ? directory.absolutePath() : directory.absoluteFilePath(dir))))
        return false;

    QString resolved = directory.absolutePath();
    if (!dir.isEmpty() && dir != QLatin1String("."))
        resolved = directory.absoluteFilePath(dir);
    QFileInfo info(resolved);
    // Out of a directory that vanished while listed: "gone/.." no longer
    // resolves on disk, but its parent may still be there.
    if (!info.isDir())
        info.setFile(QDir::cleanPath(resolved));
    if (!info.isDir())
        return false;
    QString target = info.canonicalFilePath();
    if (target.isEmpty())
        target = QDir::cleanPath(info.absoluteFilePath());

    if (target == currentPath)
        return true;
    if (!force && !isInsideRoot(target, deviceRoot))
        return false;
    if (!directory.cd(target))
        return false;

    setFocus(Qt::OtherFocusReason);
    currentPath = target;
    markedNames.clear();
    refresh();
    showWhatIsListed();
    setCollectionName(target);
    const bool writable = QFileInfo(target).isWritable();
    if (nameLabel)
        nameLabel->setEnabled(writable);
    if (nameEdit)
        nameEdit->setEnabled(writable);
    setOrderChanged(false);
    return true;
}

void FPanel::setCollectionName(const QString &path)
{
    if (!nameEdit)
        return;
    QString ignored;
    nameEdit->setText(OrderFile::collectionName(path, &ignored));
    if (!ignored.isEmpty())
        qCWarning(lcPanels).noquote() << ignored;
}

void FPanel::pathChosen(const QString &text)
{
    // The combo reports a choice twice (edit text, then activation) and every
    // keystroke typed into it: only a real directory other than the listed one
    // is worth a cd, and a question just declined is not asked again for the
    // same choice.
    if (text.isEmpty())
        return;
    const QFileInfo info(directory.absoluteFilePath(text));
    if (!info.isDir())
        return;
    QString target = info.canonicalFilePath();
    if (target.isEmpty())
        target = QDir::cleanPath(info.absoluteFilePath());
    if (target == currentPath || (orderChanged && target == m_declinedPath))
        return;
    const bool wasChanged = orderChanged;
    if (cd(text) || !wasChanged || !orderChanged)
        return;
    m_declinedPath = target;
    QTimer::singleShot(0, this, [this] { m_declinedPath.clear(); });
    if (pathCombo) {
        const QSignalBlocker blocker(pathCombo);
        pathCombo->setEditText(currentPath);
    }
}

bool FPanel::selectByName(const QString &name)
{
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *it = item(row);
        if (it->text() == name) {
            setCurrentItem(it);
            colourItem(it);
            return true;
        }
    }
    return false;
}

void FPanel::refreshOther(const QString &renamedFrom, const QString &renamedTo, const QString &tree)
{
    FPanel *other = otherPanel;
    // Listing again would drop the user's unsaved order, as a changed
    // setting would; it stays as it is then.
    if (!other || other == this || other->orderChanged)
        return;
    if (tree.isEmpty() ? other->currentPath != currentPath : !isOnStorage(other->currentPath, tree))
        return;
    const QListWidgetItem *cur = other->currentItem();
    QString name = cur ? cur->text() : QString();
    if (!renamedFrom.isEmpty() && name == renamedFrom)
        name = renamedTo;
    const int row = other->currentRow();
    other->refresh();
    if (!other->selectByName(name) && row > 0 && other->count() > 0)
        other->setCurrentRow(qMin(row, other->count() - 1));
    // Its new cursor took the information frame; it belongs to this panel,
    // where the change was made.
    if (currentItem())
        Q_EMIT infoReq(this, currentPath, currentItem()->text());
}

void FPanel::cdUp()
{
    const QString left = QFileInfo(currentPath).fileName();
    if (cd(kDotDot))
        selectByName(left);
}

void FPanel::cdRoot()
{
    if (mode == Filesystem)
        cd(QStringLiteral("/"));
    else
        cd(deviceRoot);
}

void FPanel::cname_changed()
{
    setOrderChanged(true);
}

void FPanel::collRevert() { }

void FPanel::action(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString left = QFileInfo(currentPath).fileName();
    const QString name = item->text();
    if (cd(directory.absoluteFilePath(name)) && name == kDotDot)
        selectByName(left);
}

bool FPanel::isRoot() const
{
    return directory.isRoot();
}

FPanelItem *FPanel::panelItem(int row) const
{
    QListWidgetItem *it = item(row);
    return it && it->type() == FPanelItem::ItemType ? static_cast<FPanelItem *>(it) : nullptr;
}

// ------------------------------------------------------------------- listing

void FPanel::refresh()
{
    m_find->close();
    DirListing listing = Platform::readDirectory(currentPath);
    if (!listing.ok())
        qCWarning(lcPanels) << "cannot list" << currentPath << listing.error;
    // A copy or save under way is not shown; one that was killed is cleared.
    for (const QString &path : Platform::setAsideWork(currentPath, listing.entries))
        qCInfo(lcPanels) << "removed" << path << "left by an interrupted run";
    QString ignored;
    const QStringList order = OrderFile::readOrder(currentPath, &ignored);
    if (!ignored.isEmpty())
        qCWarning(lcPanels).noquote() << ignored;
    const bool root = directory.isRoot();
    const WildcardList hide(settings().hide_files, Qt::CaseInsensitive);
    // Entries named in index.order sit between the other directories and the
    // other files, in the file's order, and are shown even when hidden.
    // Folders and files are hidden by the same patterns, unless the user
    // asked to see everything (Ctrl+H).
    const bool showHidden = settings().show_hidden;
    const QList<DirEntry> entries = OrderFile::arrange(listing.entries, order, [&](const DirEntry &e) {
        if (e.name == QLatin1String("."))
            return false;
        if (e.name == kDotDot)
            return !root;
        if (!e.isDir && OrderFile::isIndexFile(e.name))
            return false;
        return showHidden || !hide.matches(e.name);
    }, mode == Filesystem);

    if (!markedNames.isEmpty()) {
        QSet<QString> shown;
        for (const DirEntry &e : entries)
            shown.insert(e.name);
        markedNames.intersect(shown);
    }

    // Items are coloured before they join the list, where every change of
    // an item would be reported to the view; the first one is the cursor.
    setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(this);
        clear();
    }
    for (int r = 0; r < entries.size(); ++r) {
        const DirEntry &e = entries.at(r);
        auto *item = new FPanelItem(currentPath, e.name, e.isDir);
        const bool marked = markedNames.contains(e.name);
        const QColor &fg = marked ? *markedTextColour : *textColour;
        const QColor &bg = marked ? *markedBaseColour : *baseColour;
        if (r == 0)
            item->setInitialColours(bg, fg);
        else
            item->setInitialColours(fg, bg);
        addItem(item);
    }
    if (count() > 0)
        setCurrentRow(0);

    const bool atTop = mode == Filesystem ? root : currentPath == QDir::cleanPath(deviceRoot);
    if (rootButton)
        rootButton->setEnabled(!atTop);
    if (upButton)
        upButton->setEnabled(!atTop);

    if (pathCombo && !currentPath.isEmpty()) {
        if (pathCombo->findText(currentPath, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            pathCombo->addItem(currentPath);
        pathCombo->setEditText(currentPath);
    }

    if (QListWidgetItem *first = item(0))
        colourItem(first);
    setUpdatesEnabled(true);
    updateFreeSpace();
    reportMarks();
}

// ------------------------------------------------------------------- colours

void FPanel::colourItem(QListWidgetItem *item)
{
    if (!item)
        return;
    const bool marked = markedNames.contains(item->text());
    QColor fg = marked ? *markedTextColour : *textColour;
    QColor bg = marked ? *markedBaseColour : *baseColour;
    if (item == currentItem())
        std::swap(fg, bg);
    item->setForeground(fg);
    item->setBackground(bg);
}

void FPanel::setItemColours(QListWidgetItem *item, bool exchanged)
{
    const Settings &s = settings();
    const bool marked = markedNames.contains(item->text());
    QColor fg = marked ? s.sel_fg_color : s.reg_fg_color;
    QColor bg = marked ? s.sel_bg_color : s.reg_bg_color;
    if (exchanged)
        std::swap(fg, bg);
    item->setForeground(fg);
    item->setBackground(bg);
}

void FPanel::newCurent(QListWidgetItem *curr, QListWidgetItem *prev)
{
    if (curr == prev)
        return;
    if (prev)
        setItemColours(prev, false);
    if (curr) {
        setItemColours(curr, true);
        Q_EMIT infoReq(this, currentPath, curr->text());
    }
}

void FPanel::setActive(bool flag)
{
    active = flag;
    Settings &s = settings();
    textColour = flag ? &s.reg_fg_color : &s.nf_reg_fg_color;
    baseColour = flag ? &s.reg_bg_color : &s.nf_reg_bg_color;
    markedTextColour = flag ? &s.sel_fg_color : &s.nf_sel_fg_color;
    markedBaseColour = flag ? &s.sel_bg_color : &s.nf_sel_bg_color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, *baseColour);
    setPalette(pal);
    for (int row = 0; row < count(); ++row)
        colourItem(item(row));
    // The list is painted anew at once, not when the toolkit gets round to
    // it: a panel left painted as active after Tab was seen.
    viewport()->update();
}

void FPanel::setOrderChanged(bool flag)
{
    if (titleLabel) {
        const QColor &c = flag ? settings().ord_changed_color : settings().ord_unchanged_color;
        QPalette pal = titleLabel->palette();
        pal.setColor(QPalette::Active, QPalette::Window, c);
        pal.setColor(QPalette::Inactive, QPalette::Window, c);
        titleLabel->setPalette(pal);
    }
    orderChanged = flag;
}

void FPanel::showWhatIsListed()
{
    // The reader's own panel names its storage from the device search.
    if (!titleLabel || mode != Filesystem)
        return;
    QStringList roots;
    for (const DriveInfo &drive : Platform::drives())
        roots.append(drive.root);
    const std::optional<DeviceCandidate> storage = DeviceFinder::storageHolding(currentPath, roots);
    titleLabel->setText(storage ? DeviceFinder::storageName(*storage) : tr("Local Files"));
}

void FPanel::setFilesystemMode()
{
    if (titleLabel)
        titleLabel->setText(tr("Local Files"));
    mode = Filesystem;
}

void FPanel::focusInEvent(QFocusEvent *event)
{
    for (QAbstractButton *b : std::as_const(functionKeyButtons))
        b->setEnabled(true);
    setActive(true);
    QListWidget::focusInEvent(event);
    // The information frame follows the active panel.
    if (QListWidgetItem *cur = currentItem())
        Q_EMIT infoReq(this, currentPath, cur->text());
}

void FPanel::focusOutEvent(QFocusEvent *event)
{
    // The name editor of F4 is the panel's own: the panel stays active, in
    // its colours, while the user types the new name.
    if (QWidget *to = QApplication::focusWidget(); to && to != this && isAncestorOf(to)) {
        QListWidget::focusOutEvent(event);
        return;
    }
    m_find->close();
    for (QAbstractButton *b : std::as_const(functionKeyButtons))
        b->setEnabled(false);
    setActive(false);
    QListWidget::focusOutEvent(event);
}

// ------------------------------------------------------------------ tool tips

void FPanel::forgetToolTip()
{
    ++m_tipSerial;
    cancelPdfInfo(m_tipTicket);
    m_tipTicket = 0;
}

void FPanel::entered(const QModelIndex &ind)
{
    forgetToolTip();
    setToolTip(QString());
    QToolTip::hideText();
    // A directory is never a book, whatever its name ends with.
    const FPanelItem *it = ind.isValid() ? panelItem(ind.row()) : nullptr;
    if (!it || it->isDir())
        return;
    const QString name = it->text();
    const QString dir = currentPath;
    const QString path = dir + QLatin1Char('/') + name;
    if (!bookInfoAtHand(bookInfoCache, path, bookType(name))) {
        // The name's plain values now, the PDF's own when the probe answers
        // and the mouse is still on this entry.
        setToolTip(waitingToolTip(name));
        const quint64 serial = m_tipSerial;
        m_tipTicket = requestPdfInfo(path, this, [this, serial, dir, name] {
            if (serial != m_tipSerial)
                return;
            m_tipTicket = 0;
            const QString tip = bookToolTip(bookInfoCache, dir, name);
            setToolTip(tip);
            if (QToolTip::isVisible())
                QToolTip::showText(QCursor::pos(), tip, this);
        });
        if (m_tipTicket != 0)
            return;
    }
    const QString tip = bookToolTip(bookInfoCache, dir, name);
    if (!tip.isEmpty())
        setToolTip(tip);
}

void FPanel::leaveEvent(QEvent *event)
{
    forgetToolTip();
    setToolTip(QString());
    QToolTip::hideText();
    QListWidget::leaveEvent(event);
}

// ---------------------------------------------------------------- free space

QString FPanel::formatSize(quint64 n)
{
    // The units as the user's language writes them, with its decimal sign.
    static const struct
    {
        quint64 limit;
        const char *unit;
    } units[] = {{quint64(1) << 40, QT_TR_NOOP("T")}, {quint64(1) << 30, QT_TR_NOOP("G")},
        {quint64(1) << 20, QT_TR_NOOP("M")}, {1024, QT_TR_NOOP("K")}};
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (const auto &u : units) {
        if (n > u.limit)
            return QStringLiteral("<font color=#0000ff>%1</font>%2")
                .arg(locale.toString(double(n) / double(u.limit), 'f', 1), tr(u.unit));
    }
    return QStringLiteral("<font color=#0000ff>%1</font>%2").arg(n).arg(tr("B"));
}

QStringList FPanel::logicalDrives()
{
    QStringList out;
    const auto drives = Platform::drives();
    for (const DriveInfo &d : drives) {
        const QString root = QDir::cleanPath(d.root);
        if (!out.contains(root))
            out.append(root);
    }
    return out;
}

void FPanel::updateFreeSpace()
{
    if (!freeLabel)
        return;
    const VolumeSpace space = currentPath.isEmpty() ? VolumeSpace() : Platform::volumeSpace(currentPath);
    // Without drive letters the volume is named by its mount directory,
    // which can be long: its last component is shown, the whole in the tip.
    const QString volume = space.ok ? Platform::driveText(currentPath) : QString();
    const QString last = QFileInfo(QDir::cleanPath(volume)).fileName();
    const QString drive = last.isEmpty() ? volume : last;
    freeLabel->setToolTip(QDir::toNativeSeparators(volume));
    const quint64 freeBytes = space.ok ? quint64(qMax<qint64>(0, space.freeBytes)) : 0;
    const quint64 totalBytes = space.ok ? quint64(qMax<qint64>(0, space.totalBytes)) : 0;
    freeLabel->setText(QStringLiteral("%1 %2/%3").arg(drive, formatSize(freeBytes), formatSize(totalBytes)));
}
