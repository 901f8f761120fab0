#pragma once
// A UserPrompt for tests: records every box and answers from a queue.

#include "core/userprompt.h"

#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVariant>

class ScriptedPrompt : public UserPrompt
{
public:
    struct Box
    {
        QString kind; // "question", "information", "warning", "critical", "input", "open", "save", "dir"
        QString title;
        QString text;
        QStringList list; // of questionWithList
    };

    // Answers are taken in order: a UserPrompt::Button for question(), a
    // QString for text input and the choosers (a null QVariant cancels them).
    QQueue<QVariant> answers;
    QList<Box> boxes;

    Button question(const QString &title, const QString &text, Buttons buttons,
                    Button defaultButton) override;
    Button questionWithList(const QString &title, const QString &text, const QStringList &list,
                            Buttons buttons, Button defaultButton) override;
    void information(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    void critical(const QString &title, const QString &text) override;
    std::optional<QString> textInput(const QString &title, const QString &label,
                                     const QString &initial) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &title, const QString &dir) override;

    QStringList titles() const;
    QStringList kinds() const;

private:
    QVariant next(const QString &kind, const QString &title, const QString &text);
};
