/*
 * Answers prompts from a queue filled beforehand and records each as a Box. Calls that need an
 * answer go through next(), which records the box and then takes one answer; the three message
 * boxes only record and leave the queue alone. One queue serves all kinds of prompt, so answers
 * must be queued in the order the prompts will come. When it runs out, questions return their
 * default button and the other prompts act as cancelled.
 */
#include "scriptedprompt.h"

QVariant ScriptedPrompt::next(const QString &kind, const QString &title, const QString &text)
{
    boxes.append({kind, title, text, {}});
    return answers.isEmpty() ? QVariant() : answers.dequeue();
}

UserPrompt::Button ScriptedPrompt::question(const QString &title, const QString &text, Buttons,
                                            Button defaultButton)
{
    const QVariant a = next(QStringLiteral("question"), title, text);
    return a.isValid() ? static_cast<Button>(a.toInt()) : defaultButton;
}

UserPrompt::Button ScriptedPrompt::questionWithList(const QString &title, const QString &text,
                                                    const QStringList &list, Buttons, Button defaultButton)
{
    // Recorded under the same kind as question(), so kinds() does not tell the two apart.
    const QVariant a = next(QStringLiteral("question"), title, text);
    // next() has just appended this call's box, so it is the last one.
    boxes.last().list = list;
    return a.isValid() ? static_cast<Button>(a.toInt()) : defaultButton;
}

void ScriptedPrompt::information(const QString &title, const QString &text)
{
    boxes.append({QStringLiteral("information"), title, text, {}});
}

void ScriptedPrompt::warning(const QString &title, const QString &text)
{
    boxes.append({QStringLiteral("warning"), title, text, {}});
}

void ScriptedPrompt::critical(const QString &title, const QString &text)
{
    boxes.append({QStringLiteral("critical"), title, text, {}});
}

std::optional<QString> ScriptedPrompt::textInput(const QString &title, const QString &label,
                                                 const QString &)
{
    const QVariant a = next(QStringLiteral("input"), title, label);
    // An empty QString is still a valid QVariant, so it counts as text entered, not as a cancel.
    if (!a.isValid())
        return std::nullopt;
    return a.toString();
}

QString ScriptedPrompt::openFileName(const QString &title, const QString &, const QString &)
{
    // An invalid QVariant turns into an empty string, which is how a cancelled chooser looks to
    // the caller.
    return next(QStringLiteral("open"), title, QString()).toString();
}

QString ScriptedPrompt::saveFileName(const QString &title, const QString &, const QString &)
{
    return next(QStringLiteral("save"), title, QString()).toString();
}

QString ScriptedPrompt::existingDirectory(const QString &title, const QString &)
{
    return next(QStringLiteral("dir"), title, QString()).toString();
}

QStringList ScriptedPrompt::titles() const
{
    QStringList out;
    for (const Box &b : boxes)
        out << b.title;
    return out;
}

QStringList ScriptedPrompt::kinds() const
{
    QStringList out;
    for (const Box &b : boxes)
        out << b.kind;
    return out;
}
