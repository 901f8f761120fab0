/*
 * Keeps a window's size and position in a named settings group and applies them when the window is
 * shown again. A window lacking either value first gets a computed one; the stored values are then
 * laid over it, and only then is the window shown.
 */
#include "ui/windowplace.h"

#include "core/settings.h"

#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

namespace {
const QString kSize = QStringLiteral("size");
const QString kPos = QStringLiteral("pos");
} // namespace

void storeWindowPlace(const QWidget *window, const QString &group)
{
    SettingsStore store;
    store.beginGroup(group);
    store.setValue(kSize, window->size());
    // pos() and move() both count the window frame, while size() and resize() both leave it out,
    // so storing and restoring does not make the window drift or grow.
    store.setValue(kPos, window->pos());
    store.endGroup();
}

void restoreWindowPlace(QWidget *window, const QString &group)
{
    SettingsStore store;
    store.beginGroup(group);
    if (store.contains(kSize)) {
        const QVariant v = store.value(kSize);
        // A hand-edited store may hold anything; a window of no size is lost.
        if (v.canConvert<QSize>()) {
            const QSize size = v.toSize();
            if (size.isValid() && !size.isEmpty())
                window->resize(size);
        }
    }
    if (store.contains(kPos)) {
        const QVariant v = store.value(kPos);
        if (v.canConvert<QPoint>())
            window->move(v.toPoint());
    }
    store.endGroup();
}

void showSavedOrLarge(QWidget *window, const QString &group)
{
    bool hasSize = false;
    bool hasPos = false;
    {
        // Only the presence of the keys is looked up here; showSaved reads the values through a
        // store of its own after this one is gone.
        SettingsStore store;
        store.beginGroup(group);
        hasSize = store.contains(kSize);
        hasPos = store.contains(kPos);
    }
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : window->screen();
    if (screen && !(hasSize && hasPos)) {
        const QRect available = screen->availableGeometry();
        // Multiplied before dividing, to lose less to rounding: 1920 x 1040 available gives 1280 x
        // 693.
        if (!hasSize)
            window->resize(available.width() * 2 / 3, available.height() * 2 / 3);
        if (!hasPos) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(
                owner && owner->isVisible() ? owner->frameGeometry().center() : available.center());
            // Centred on an owner near the edge, it would hang off the screen.
            frame.moveLeft(qBound(
                available.left(), frame.left(), qMax(available.left(), available.right() - frame.width())));
            // With rows 0 to 1039 available and a height of 693, the top is kept within 0 to 346.
            // For a window taller than the screen qMax lifts the upper limit to the top edge,
            // since qBound needs its limits in order.
            frame.moveTop(qBound(
                available.top(), frame.top(), qMax(available.top(), available.bottom() - frame.height())));
            window->move(frame.topLeft());
        }
    }
    showSaved(window, group);
}

void showSaved(QWidget *window, const QString &group)
{
    restoreWindowPlace(window, group);
    window->show();
}
