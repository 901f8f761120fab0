#pragma once
// Deletes files and whole directory trees, writing one report line per file
// and asking once before a chosen directory that is not empty goes.

#include "fileops/answers.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class LogSink;
class UserPrompt;

class Deleter
{
    Q_DECLARE_TR_FUNCTIONS(FPanel)

public:
    Deleter(UserPrompt &prompt, LogSink &log, RememberedAnswers &answers);

    // Deletes the entries `names` of `dir`: the header, directories first,
    // then files. `done` is told each name that is gone. False when anything
    // failed, was skipped or the user cancelled.
    bool run(const QString &dir, const QStringList &names, const std::function<void(const QString &)> &done);

    bool deleteFileEntry(const QString &path, int width);
    // Empties the directory, recursively; the directory itself stays for the caller.
    bool deleteDirectoryTree(const QString &path, bool askIfNotEmpty);
    bool confirmDeleteNonEmpty(const QString &path);

    // deleteDirectoryTree, then the directory itself; a failure to remove it
    // is reported under the tree's lines.
    bool deleteDirectory(const QString &path, bool askIfNotEmpty);

private:
    UserPrompt &m_prompt;
    LogSink &m_log;
    RememberedAnswers &m_answers;
};
