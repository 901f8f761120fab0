#include "ui/windowplace.h"

#include "core/settings.h"

#include <QPoint>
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

void showSaved(QWidget *window, const QString &group)
{
    restoreWindowPlace(window, group);
    window->show();
}
