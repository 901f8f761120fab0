#pragma once
// File-system questions the file operations ask that QFileInfo answers only
// by following links or not at all: same file, inside a tree, link or not,
// replace by rename, keep times.

#include <QString>

namespace FsUtil {

// What an entry is, its link not followed.
enum class Kind { Missing, File, Link, Dir, Other };
Kind kind(const QString &path);

// All a copy needs to know of its source, from one look at the entry (its
// link not followed), so that a tree of small files costs few system calls.
struct Status
{
    Kind kind = Kind::Missing;
    qint64 size = 0; // bytes of a regular file, 0 for anything else
    // Permission bits and times, where the system has them.
    unsigned mode = 0;
    qint64 accessSec = 0, accessNsec = 0, modifySec = 0, modifyNsec = 0;
    bool hasAttributes = false;
};
Status status(const QString &path);

// lstat: the entry itself, a symbolic link is not followed.
bool isSymLink(const QString &path);
bool existsNoFollow(const QString &path);
// A real directory, not a link to one.
bool isRealDir(const QString &path);
// Bytes of a regular file, 0 for anything else.
qint64 fileSize(const QString &path);
// The text of "no such file or directory" in the system's words.
QString missingText();

// Both names lead to the same file (case-insensitive storage, links, "./").
bool sameFile(const QString &a, const QString &b);
// `path` is `dir` itself or lies anywhere below it.
bool isInsideOrSame(const QString &path, const QString &dir);

// Renames `from` to `to`, replacing a file at `to` in one step.
// crossDevice is set when the two are on different file systems.
bool renameReplacing(const QString &from, const QString &to, QString *error, bool *crossDevice = nullptr);
// Gives `to` the modification time and permissions of `from`; best effort,
// as some storage keeps neither.
void copyAttributes(const QString &from, const QString &to);
// The same with `from` already looked at.
void copyAttributes(const QString &from, const Status &fromStatus, const QString &to);
// A new symbolic link at `to` with the target of the link `from`.
bool copySymLink(const QString &from, const QString &to, QString *error);
bool makeDir(const QString &path, QString *error);
// Removes a file or link, or an empty directory.
bool removeEntry(const QString &path, QString *error);

} // namespace FsUtil
