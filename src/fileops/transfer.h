#pragma once
// Copies, moves, or copies and converts entries of one directory into
// another, writing one report line per file and asking before anything
// existing is replaced. Nothing of the user's is lost on the way: a target is
// replaced only by a complete copy, a source goes only after its copy is in
// place, and a copy onto itself or into its own subtree is refused.

#include "core/bookconverter.h"
#include "core/logsink.h"
#include "fileops/answers.h"
#include "fileops/fsutil.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class MoveRecorder;
class UserPrompt;

class Transfer
{
    Q_DECLARE_TR_FUNCTIONS(FPanel)

public:
    struct Options
    {
        bool move = false;
        bool convert = false;
        // For conversion: the converter and whether it writes LRF (else EPUB).
        BookConverter converter;
        bool lrf = false;
        // Told of each file a move put in its new place; not owned.
        MoveRecorder *recorder = nullptr;
    };

    // Above this many bytes in a run the log shows a progress bar.
    static constexpr qint64 progressThreshold = 4 * 1024 * 1024;

    Transfer(UserPrompt &prompt, LogSink &log, RememberedAnswers &answers, Options options);

    // Handles the entries `names` of `sourceDir`: the header, directories
    // first, then files. `done` is told each name handled in full. False when
    // anything failed, was skipped or the user cancelled.
    bool run(const QString &sourceDir, const QStringList &names, const QString &destination,
        const std::function<void(const QString &)> &done);

    bool copyFileEntry(const QString &source, const QString &destination, int width);
    // `nested`: a subdirectory of an entry being copied.
    bool copyDirectoryEntry(const QString &source, const QString &destinationParent, bool nested = false);
    // Whether the existing file `target` may be replaced. It is left in
    // place: the copy replaces it once complete.
    bool confirmOverwriteFile(const QString &target);
    // Whether the directory `target` may be replaced by a file.
    bool confirmReplaceDirectory(const QString &target);

private:
    void countTotals(const QString &sourceDir, const QStringList &names);
    void countTree(const QString &dir);
    // Reports bytes written in the current file; false when the user cancelled.
    bool fileProgress(qint64 written, qint64 size);
    void fileFinished(qint64 size);
    bool restrictedNames(const QString &dir);
    // Work files of killed runs in a folder the transfer writes into.
    void removeLeftovers(const QString &dir);
    // Puts a complete copy (file or link) of `source` beside `target`.
    bool makeTemp(const QString &source, const FsUtil::Status &sourceStatus, const QString &destination,
        QString *temp, QString *error);
    bool convertEntry(const QString &source, const QString &target, bool replacingDir, int pad);

    UserPrompt &m_prompt;
    LogSink &m_log;
    RememberedAnswers &m_answers;
    Options m_options;
    LogProgress m_progress;
    bool m_showProgress = false;
    QHash<QString, bool> m_restricted; // by destination directory
};
