#pragma once
// Small directory trees for the file-operation tests.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Writes `data` to `path`, making its directories; an mtime when valid.
bool writeFile(const QString &path, const QByteArray &data, const QDateTime &mtime = QDateTime());
QByteArray readFile(const QString &path);
// Every entry below `dir`, relative, sorted; directories end in '/', links in '@'.
QStringList treeOf(const QString &dir);
QDateTime mtimeOf(const QString &path);
bool runningAsRoot();
