#pragma once
// Directories of books for the sorting tests: each entry written with the
// metadata and modification time the test gives it.

#include <QString>
#include <QStringList>

// Creates one entry in `dir` per line of `lines`, each
// "name|author|title|minute|series|number":
// - a name ending in '/' is a directory;
// - a name with author or title is an FB2 book with that metadata (its
//   title-info sequence when a series is given), modified `minute` minutes
//   after a fixed moment;
// - "name|!" is an FB2 file whose metadata cannot be read;
// - a bare name is a file of a few bytes.
void makeSortEntries(const QString &dir, const QStringList &lines);

// The order file of dir, one name per element; empty when it is missing.
QStringList orderLines(const QString &dir);
