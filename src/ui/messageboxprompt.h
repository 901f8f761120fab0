#pragma once
// The UserPrompt of the windowed program: the toolkit's standard message
// boxes, text input dialog and file choosers.

#include "core/userprompt.h"

#include <QPointer>

class QWidget;

class MessageBoxPrompt : public UserPrompt
{
public:
    // Boxes are parented to `parent` when it is given and still alive; most
    // boxes of the program have no parent at all.
    explicit MessageBoxPrompt(QWidget *parent = nullptr);

    Button question(const QString &title, const QString &text, Buttons buttons = Yes | No,
        Button defaultButton = No) override;
    Button questionWithList(const QString &title, const QString &text, const QStringList &list,
        Buttons buttons = Yes | No, Button defaultButton = No) override;
    void information(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    void critical(const QString &title, const QString &text) override;
    std::optional<QString> textInput(
        const QString &title, const QString &label, const QString &initial = QString()) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &title, const QString &dir) override;

private:
    // `details`, when not empty, is the box's detailed text, shown open.
    Button ask(const QString &title, const QString &text, const QString &details, Buttons buttons,
        Button defaultButton);

    QPointer<QWidget> m_parent; // not owned
};
