/*
 * Puts a yes-or-no question to the user, or answers it from a remembered choice without prompting.
 * Only the two "to All" answers are stored, so a plain Yes or No holds for one question.
 */
#include "fileops/answers.h"

#include "core/userprompt.h"

#include <QCoreApplication>

bool askRemembered(UserPrompt &prompt, RememberedAnswer &remembered, const QString &text)
{
    if (remembered == YesToAll)
        return true;
    if (remembered == NoToAll)
        return false;
    const UserPrompt::Button answer = prompt.question(QCoreApplication::translate("FPanel", "Confirmation"),
        text, UserPrompt::Yes | UserPrompt::YesToAll | UserPrompt::No | UserPrompt::NoToAll, UserPrompt::No);
    switch (answer) {
    case UserPrompt::YesToAll:
        remembered = YesToAll;
        return true;
    case UserPrompt::NoToAll:
        remembered = NoToAll;
        return false;
    case UserPrompt::Yes:
        return true;
    // No and any other result mean do not go ahead.
    default:
        return false;
    }
}
