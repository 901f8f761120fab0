#pragma once
// Answers a user gave "for all" during one copy, move or delete run, so the
// same question is not asked again until the next run.

#include <QString>

class UserPrompt;

enum RememberedAnswer { YesToAll = 0, NoToAll = 1, Ask = 2 };

struct RememberedAnswers
{
    RememberedAnswer overwrite = Ask;
    RememberedAnswer replaceDir = Ask;
    RememberedAnswer nonEmptyDir = Ask;

    void reset() { *this = RememberedAnswers(); }
};

// Asks a Yes / Yes to All / No / No to All question titled "Confirmation"
// unless `remembered` already holds the answer; updates it for the "to All"
// answers. True means go ahead.
bool askRemembered(UserPrompt &prompt, RememberedAnswer &remembered, const QString &text);
