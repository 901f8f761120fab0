#pragma once
// Shared by the reader and writer tests: readable result names for QCOMPARE,
// in-memory extraction and the external tools the interop tests run.

#include "zip/unzip.h"
#include "zip/zip.h"

#include <QBuffer>
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

char *toString(UnZipResult result);
char *toString(ZipResult result);

// Opens an UnZip over a copy of the bytes in memory.
UnZipResult openBytes(UnZip &unzip, const QByteArray &bytes);
UnZipResult extractToBytes(UnZip &unzip, const QString &name, QByteArray *content);

struct ToolRun
{
    bool started = false;
    int exitCode = -1;
    QByteArray output; // stdout
    QByteArray errors; // stderr
};

// Runs an outside tool; `started` is false when it is not installed.
ToolRun runTool(const QString &program, const QStringList &arguments, const QString &workDir = QString(),
    const QByteArray &input = QByteArray());
