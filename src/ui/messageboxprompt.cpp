/*
 * Puts the program's questions, notices, text requests and file choices on screen as modal Qt
 * dialogs and hands the answer back in the program's own terms. Both kinds of question go through
 * one routine that translates the buttons to Qt's, runs the box and translates the pressed one
 * back, using the same table both ways. Whatever opens a dialog first creates a guard on the stack
 * that returns the keyboard focus when the call ends.
 */
#include "ui/messageboxprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace {

struct ButtonPair
{
    UserPrompt::Button ours;
    QMessageBox::StandardButton theirs;
};

// Read in both directions. A button with no row here would be left out of the box, and a press of
// it would come back as NoButton.
constexpr ButtonPair kButtons[] = {
    {UserPrompt::Yes, QMessageBox::Yes},
    {UserPrompt::No, QMessageBox::No},
    {UserPrompt::YesToAll, QMessageBox::YesToAll},
    {UserPrompt::NoToAll, QMessageBox::NoToAll},
    {UserPrompt::Ok, QMessageBox::Ok},
    {UserPrompt::Cancel, QMessageBox::Cancel},
    {UserPrompt::Save, QMessageBox::Save},
    {UserPrompt::Discard, QMessageBox::Discard},
};

// Flags without a row in the table are dropped; Yes | No becomes QMessageBox::Yes |
// QMessageBox::No.
QMessageBox::StandardButtons toToolkit(UserPrompt::Buttons buttons)
{
    QMessageBox::StandardButtons out;
    for (const ButtonPair &p : kButtons) {
        if (buttons & p.ours)
            out |= p.theirs;
    }
    return out;
}

QMessageBox::StandardButton toToolkit(UserPrompt::Button button)
{
    for (const ButtonPair &p : kButtons) {
        if (button == p.ours)
            return p.theirs;
    }
    return QMessageBox::NoButton;
}

UserPrompt::Button fromToolkit(int button)
{
    for (const ButtonPair &p : kButtons) {
        if (button == p.theirs)
            return p.ours;
    }
    return UserPrompt::NoButton;
}

// Gives the keyboard back to the widget that had it when a box opened. Without
// a window manager (and on some desktops) closing a box activates no window,
// and the next key would go nowhere.
class FocusReturn
{
public:
    // Must be constructed before the dialog opens, while the focus is still where the user left
    // it.
    FocusReturn()
        : m_widget(QApplication::focusWidget())
    {
    }
    ~FocusReturn()
    {
        // The widget may have been deleted or hidden while the dialog ran its event loop, or may
        // have the focus back already; nothing is done then.
        if (!m_widget || !m_widget->isVisible() || QApplication::focusWidget() == m_widget)
            return;
        // The window comes first: focus set in an inactive window takes effect only once that
        // window is active.
        m_widget->window()->activateWindow();
        m_widget->setFocus(Qt::ActiveWindowFocusReason);
    }
    FocusReturn(const FocusReturn &) = delete;
    FocusReturn &operator=(const FocusReturn &) = delete;

private:
    // Becomes null if the widget is destroyed while the dialog is open, which the destructor tests
    // for.
    QPointer<QWidget> m_widget;
};

} // namespace

MessageBoxPrompt::MessageBoxPrompt(QWidget *parent)
    : m_parent(parent)
{
}

UserPrompt::Button MessageBoxPrompt::question(
    const QString &title, const QString &text, Buttons buttons, Button defaultButton)
{
    return ask(title, text, QString(), buttons, defaultButton);
}

UserPrompt::Button MessageBoxPrompt::questionWithList(
    const QString &title, const QString &text, const QStringList &list, Buttons buttons, Button defaultButton)
{
    // One list item per line. An empty list gives an empty string, so the box then opens as a
    // plain question.
    return ask(title, text, list.join(QLatin1Char('\n')), buttons, defaultButton);
}

UserPrompt::Button MessageBoxPrompt::ask(
    const QString &title, const QString &text, const QString &details, Buttons buttons, Button defaultButton)
{
    // Declared before the box, so it is destroyed after it: the focus moves back only when the box
    // is gone.
    const FocusReturn focusReturn;
    // An empty set of buttons would leave nothing to answer with, so it becomes Yes and No.
    const Buttons offered = buttons ? buttons : Buttons(Yes | No);
    QMessageBox box(QMessageBox::Question, title, text, toToolkit(offered), m_parent);
    // Qt ignores a default that is not among the box's buttons, so NoButton leaves the choice to
    // the toolkit.
    box.setDefaultButton(toToolkit(defaultButton));
    if (!details.isEmpty()) {
        // The detailed text is a scrollable list; it is opened at once, since
        // the question cannot be answered without it.
        box.setDetailedText(details);
        for (QAbstractButton *button : box.buttons()) {
            // Setting a detailed text makes Qt add a button that unfolds it, and that button has
            // the action role. None of the buttons in kButtons has this role, so the click cannot
            // answer the question.
            if (box.buttonRole(button) == QMessageBox::ActionRole) {
                button->click();
                break;
            }
        }
    }
    // With No and No to All both offered the toolkit finds no escape button by
    // itself, and Escape or the window's close button would do nothing.
    if (offered & Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (offered & No)
        box.setEscapeButton(QMessageBox::No);
    box.exec();
    // A box closed through its escape button reports that button as clicked. With no clicked
    // button the lookup gives NoButton, which leads to the fallback below.
    const Button pressed = fromToolkit(box.standardButton(box.clickedButton()));
    if (pressed != NoButton)
        return pressed;
    // Dismissed without a button (Escape with no escape button): the safe answer.
    return (buttons & Cancel) ? Cancel : No;
}

void MessageBoxPrompt::information(const QString &title, const QString &text)
{
    const FocusReturn focusReturn;
    QMessageBox::information(m_parent, title, text);
}

void MessageBoxPrompt::warning(const QString &title, const QString &text)
{
    const FocusReturn focusReturn;
    QMessageBox::warning(m_parent, title, text);
}

void MessageBoxPrompt::critical(const QString &title, const QString &text)
{
    const FocusReturn focusReturn;
    QMessageBox::critical(m_parent, title, text);
}

// An accepted empty text is returned as an empty string; only a cancelled dialog gives nullopt.
std::optional<QString> MessageBoxPrompt::textInput(
    const QString &title, const QString &label, const QString &initial)
{
    const FocusReturn focusReturn;
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

// Cancelling gives an empty string, as it does in the two choosers below.
QString MessageBoxPrompt::openFileName(const QString &title, const QString &dir, const QString &filter)
{
    const FocusReturn focusReturn;
    return QFileDialog::getOpenFileName(m_parent, title, dir, filter);
}

QString MessageBoxPrompt::saveFileName(const QString &title, const QString &dir, const QString &filter)
{
    const FocusReturn focusReturn;
    return QFileDialog::getSaveFileName(m_parent, title, dir, filter);
}

QString MessageBoxPrompt::existingDirectory(const QString &title, const QString &dir)
{
    const FocusReturn focusReturn;
    return QFileDialog::getExistingDirectory(m_parent, title, dir);
}
