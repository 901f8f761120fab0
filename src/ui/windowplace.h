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
