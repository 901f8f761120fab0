#pragma once
// Two panels wired to each other and to their name editors in one shown
// window, as the main window sets them up, with a scripted prompt.

#include "panels/fpanel.h"
#include "panels/nameedit.h"
#include "scriptedprompt.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <memory>

struct PanelPair
{
    PanelPair();

    std::unique_ptr<QWidget> window;
    FPanel *left = nullptr;
    FPanel *right = nullptr;
    NameEdit *leftName = nullptr;
    NameEdit *rightName = nullptr;
    QLabel *leftTitle = nullptr;
    QLabel *rightTitle = nullptr;
    ScriptedPrompt prompt;
};

// Creates the entries in dir: a name ending in '/' is a directory, any other
// a file holding its own name.
void makeEntries(const QString &dir, const QStringList &names);
// Texts of the panel's rows, top to bottom.
QStringList rowTexts(const FPanel *panel);
QStringList sortedMarks(const FPanel *panel);
// Names in dir (files and directories, hidden ones too), sorted.
QStringList namesOnDisk(const QString &dir);
QByteArray fileBytes(const QString &path);
QString canonical(const QString &path);
