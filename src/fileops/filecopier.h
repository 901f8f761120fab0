#pragma once
// Copies one regular file into a fresh temporary name beside its target, in
// chunks, so that a big file can show progress and be cancelled, and so that
// the target is replaced only once the copy is complete.

#include <QString>

#include <functional>

class FileCopier
{
public:
    // Called after every chunk with the bytes written so far in this file;
    // returning false cancels the copy.
    using ChunkHook = std::function<bool(qint64 written)>;

    static constexpr qint64 chunkSize = 1024 * 1024;

    enum Status { Done, Failed, Cancelled };
    struct Result
    {
        Status status = Failed;
        QString tempPath; // the complete copy, when Done
        QString error; // for the user, when Failed
    };

    // On Failed or Cancelled nothing is left in targetDir. Times are the
    // caller's business: some storage resets them when the copy is renamed.
    static Result copyToTemp(const QString &source, const QString &targetDir, const ChunkHook &hook = {});

    // A name in `dir` that no entry has, ending in `suffix`, for work in progress.
    static QString freeTempName(const QString &dir, const QString &suffix = QStringLiteral(".tmp"));
};
