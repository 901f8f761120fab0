#pragma once
// The prompt of a benchmark run that nobody watches: every question gets one
// fixed answer (or its default), and the texts of the other boxes are kept,
// so that a run can tell it met a failure.

#include "core/userprompt.h"

#include <QStringList>

#include <optional>

class BenchPrompt : public UserPrompt
{
public:
    // No answer: each question is answered with its default button.
    explicit BenchPrompt(std::optional<Button> answer = Yes)
        : m_answer(answer)
    {
    }

    QStringList boxes; // texts of the information, warning and critical boxes

    Button question(const QString &, const QString &, Buttons, Button defaultButton) override
    {
        return m_answer.value_or(defaultButton);
    }
    void information(const QString &, const QString &text) override { boxes << text; }
    void warning(const QString &, const QString &text) override { boxes << text; }
    void critical(const QString &, const QString &text) override { boxes << text; }
    std::optional<QString> textInput(const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }

private:
    std::optional<Button> m_answer;
};
