#pragma once
// Remembering where a secondary window was: "size" and "pos" in a settings
// group of its own ("LogWidget", "Confirm", "PreviewXml").

#include <QString>

class QWidget;

void storeWindowPlace(const QWidget *window, const QString &group);
// Applies whichever of the two values the group holds; an absent or unusable
// value leaves the window as built.
void restoreWindowPlace(QWidget *window, const QString &group);
void showSaved(QWidget *window, const QString &group);
// Like showSaved, but a window that has no stored place yet opens at about two
// thirds of the screen, centred on the window it belongs to: report and
// preview windows are unusable at their small form sizes.
void showSavedOrLarge(QWidget *window, const QString &group);
