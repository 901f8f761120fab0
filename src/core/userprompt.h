#pragma once
// The only way logic below the widgets talks to the user: questions, messages,
// text input and file choosers. The GUI, the command line and tests each have one.

#include <QString>
#include <QStringList>
#include <optional>

class UserPrompt
{
public:
    enum Button {
        NoButton = 0x00,
        Yes = 0x01,
        No = 0x02,
        YesToAll = 0x04,
        NoToAll = 0x08,
        Ok = 0x10,
        Cancel = 0x20,
        Save = 0x40,
        Discard = 0x80,
    };
    using Buttons = int; // OR of Button values

    virtual ~UserPrompt() = default;

    // A question box; returns the button pressed (Cancel / No when dismissed).
    virtual Button question(const QString &title, const QString &text,
                            Buttons buttons = Yes | No, Button defaultButton = No) = 0;
    // A question about a list the user should see whole before answering
    // (one item a line, plain text): shown scrollable where the prompt can.
    virtual Button questionWithList(const QString &title, const QString &text, const QStringList &list,
                                    Buttons buttons = Yes | No, Button defaultButton = No)
    {
        QString items = list.join(QLatin1Char('\n')).toHtmlEscaped();
        items.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        return question(title, text + QStringLiteral("<br><br>") + items, buttons, defaultButton);
    }
    virtual void information(const QString &title, const QString &text) = 0;
    virtual void warning(const QString &title, const QString &text) = 0;
    virtual void critical(const QString &title, const QString &text) = 0;

    // One line of text; nullopt when the user cancels.
    virtual std::optional<QString> textInput(const QString &title, const QString &label,
                                             const QString &initial = QString()) = 0;

    // File and directory choosers; an empty string means cancelled.
    virtual QString openFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    virtual QString existingDirectory(const QString &title, const QString &dir) = 0;
};
