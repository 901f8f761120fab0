#pragma once
// One directory's entries as copy, move and delete walk them: real
// directories apart from everything else (files, links, devices), each
// sorted by name. A link to a directory is not a directory here, so a walk
// never leaves the tree it was given.

#include <QStringList>

struct TreeListing
{
    QStringList dirs;
    QStringList files;
    bool ok = false; // the directory could be read

    static TreeListing read(const QString &dir);
    bool isEmpty() const { return dirs.isEmpty() && files.isEmpty(); }
};

// The length of the longest name, to line up the results.
int longestName(const QStringList &names);

// `dir`/`name`, whether or not `dir` ends in a slash (a root does).
QString childPath(const QString &dir, const QString &name);
// The name after the last slash.
QString lastComponent(const QString &path);
