#pragma once
// The text files of the debug information archive that describe the program
// and the storage: "general" (state and every setting) and "full_list" (a
// listing of the storage with file sizes).

#include <QString>
#include <QStringList>

// What the archive tells about the panel the collection update ran on.
struct DebugContext
{
    int mode = 2; // the panel's mode: 0 internal memory, 1 SD card, 2 file system
    QString panelName; // the panel's object name
    QString deviceRoot;
    QString currentPath;
    QString mediaFile;
    QString logText; // the whole plain text of the update's log window
};

namespace DebugTexts {

// "Internal memory", "SD", "Filesystem", or "???".
QString modeText(int mode);

// Version, date, the panel's state, then every key of the settings store.
QString general(const DebugContext &context);

// `root`, then its tree: files first with their sizes right-aligned to the
// widest size of their directory, then each subdirectory after an empty line
// and its full path. One element per line or block, as written.
QStringList fullList(const QString &root);

} // namespace DebugTexts
