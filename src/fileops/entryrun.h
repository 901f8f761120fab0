#pragma once
// The order in which copy, move and delete handle the entries a panel hands
// them: directories first, then files with their results lined up; a cancel
// stops between entries and says so in the report.

#include <QString>
#include <QStringList>

#include <functional>

class LogSink;

struct EntryHandlers
{
    // Each returns whether the entry was handled in full.
    std::function<bool(const QString &path)> directory;
    std::function<bool(const QString &path, int width)> file; // width: of the longest file name
};

// Hands each entry of `names` in `dir` ("." and ".." left out) to its
// handler; `done` is told each name handled in full. False when anything
// failed or the user cancelled.
bool runEntries(LogSink &log, const QString &dir, const QStringList &names, const EntryHandlers &handlers,
    const std::function<void(const QString &)> &done);
