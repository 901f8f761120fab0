// The panel's own keyboard handling: type-to-find, marking, order, the
// function keys and the Ctrl+arrow jumps between the two panels, tested in
// this order.

#include "panels/fpanel.h"
#include "panels/typetofind.h"

#include "core/settings.h"

#include <QFileInfo>
#include <QKeyEvent>

namespace {

// Keypad arrows carry an extra modifier on some platforms.
Qt::KeyboardModifiers plainModifiers(const QKeyEvent *event)
{
    return event->modifiers() & ~Qt::KeypadModifier;
}

} // namespace

// Accepting the override makes Qt send the key as an ordinary key press instead of firing a
// shortcut, so it arrives in keyPressEvent, where the search is asked first.
bool FPanel::event(QEvent *event)
{
    // Keys typed into an open search are text, not the window's shortcuts
    // ("+" would open the Select dialog).
    if (event->type() == QEvent::ShortcutOverride && m_find->wouldTake(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QListWidget::event(event);
}

void FPanel::keyPressEvent(QKeyEvent *event)
{
    if (m_find->keyPress(event))
        return;

    const int key = event->key();
    const Qt::KeyboardModifiers mods = plainModifiers(event);
    // Exact match: Ctrl+Shift+S does not save the order, while Ctrl with a keypad key still counts
    // because that modifier is stripped.
    const bool ctrl = mods == Qt::ControlModifier;
    QListWidgetItem *cur = currentItem();

    // With the setting off, Insert falls through to the list. On the last of 3 rows r is 2 and 3 <
    // 3 fails, so the cursor stays and the entry is recoloured here.
    if (key == Qt::Key_Insert && cur && settings().insert_selects) {
        toggleMark(cur);
        const int r = row(cur);
        if (r + 1 < count())
            setCurrentRow(r + 1);
        else
            colourItem(cur);
        return;
    }

    if (cur) {
        if (key == Qt::Key_Backspace) {
            if (!isRoot())
                cdUp();
            QListWidget::keyPressEvent(event);
            return;
        }
        // Caught before the base class, which would use Shift with an arrow for its own cursor and
        // selection handling.
        if (mods == Qt::ShiftModifier && key == Qt::Key_Up) {
            moveUp();
            return;
        }
        if (mods == Qt::ShiftModifier && key == Qt::Key_Down) {
            moveDown();
            return;
        }
    }

    if (ctrl && key == Qt::Key_L) {
        focusPathBox();
        return;
    }
    if (ctrl && key == Qt::Key_S) {
        saveOrder();
        return;
    }
    if (ctrl && key == Qt::Key_E) {
        enumerate();
        return;
    }
    if (ctrl && key == Qt::Key_W) {
        unEnumerate();
        return;
    }

    // Apart from R, these cases ignore modifiers, so Shift+F5 copies just as F5 does.
    switch (key) {
    case Qt::Key_Plus:
        markDialog();
        return;
    case Qt::Key_Minus:
        unmarkDialog();
        return;
    case Qt::Key_F2:
        refresh();
        return;
    case Qt::Key_R:
        if (ctrl) {
            refresh();
            return;
        }
        // R without Ctrl goes on to the list like other unhandled keys.
        break;
    case Qt::Key_F3:
        viewCurrentFile();
        return;
    case Qt::Key_F4:
        startRename();
        return;
    case Qt::Key_F5:
        transferSelection(false, false);
        return;
    case Qt::Key_F6:
        transferSelection(true, false);
        return;
    case Qt::Key_F7:
        makeDirectory();
        return;
    case Qt::Key_F8:
    case Qt::Key_Delete:
        deleteSelection();
        return;
    case Qt::Key_F9:
        transferSelection(false, true);
        return;
    case Qt::Key_F10:
        Q_EMIT confExitRequested();
        return;
    default:
        break;
    }

    // A mask test, unlike ctrl above: Ctrl+Shift with the arrow jumps too.
    if ((mods & Qt::ControlModifier) && otherPanel) {
        if (key == keyToOther && cur) {
            // On folder "b" in "/a" the other panel opens "/a/b"; on a file it opens "/a".
            const QString entry = currentPath + QLatin1Char('/') + cur->text();
            otherPanel->cd(QFileInfo(entry).isDir() ? entry : currentPath);
            // cd gives the other panel the focus; the user stays here.
            setFocus(Qt::OtherFocusReason);
        } else if (key == keyFromOther) {
            cd(otherPanel->currentPath);
        }
    }
    // Also reached after a Ctrl+arrow jump, so the list sees that key as well.
    QListWidget::keyPressEvent(event);
}
