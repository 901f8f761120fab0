#pragma once
// Finding the reader among the machine's drives and opening its database,
// apart from any widget: the panel and the command line both use it.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Media;
class UserPrompt;

// One drive that holds a reader database.
struct DeviceCandidate
{
    QString drive;     // the drive's text: a drive letter, or a mount path here
    QString mediaFile; // drive + "/" + mediaName, the file that exists
    QString mediaName; // the database name relative to the drive
    bool isSd = false;
    bool isPrst = false; // a PRS-T books.db (SQLite), not media.xml / cache.xml
    // Why a books.db cannot be read (not SQLite, damaged, locked by another
    // program); empty when it can. Such a library is one candidate, whose
    // kind (isSd) is unknown unless given.
    QString problem;
    bool kindKnown = true;
};

namespace DeviceFinder {

// The database names, relative to a drive's root.
QString internalMediaName(); // "database/cache/media.xml"
QString sdMediaName();       // "Sony Reader/database/cache.xml"
QString prstMediaName();     // "Sony_Reader/database/books.db"

// Drives holding a database, in drive order; a drive gives at most one
// candidate (internal memory winning), a drive listed twice counts once. The
// candidate's drive is the canonical path of the one given. A PRS-T
// books.db tells by its rows whether it is the internal memory's or the
// card's; one without rows gives both candidates, for the user to choose.
// `prstCard`, when set, decides that for every books.db found. A books.db
// that cannot be read gives one candidate that says why.
QList<DeviceCandidate> candidates(const QStringList &drives, std::optional<bool> prstCard = std::nullopt);

// "Internal memory" or "SD card".
QString kindText(bool isSd);
// The same for a candidate: "PRS-T internal memory" and "PRS-T SD card"
// too, and "PRS-T storage" where the library cannot tell.
QString kindText(const DeviceCandidate &c);
// "its library cannot be read: REASON" for a candidate with a problem;
// empty otherwise.
QString problemText(const DeviceCandidate &c);
// What the device choice shows for a candidate: its drive, and the kind
// where the drive alone does not tell, and why its library cannot be read.
QString choiceText(const DeviceCandidate &c);
// The storage's name for people, the reader's family with the kind:
// "PRS-650 internal memory", "PRS-650 SD card", "PRS-T internal memory".
QString storageName(const DeviceCandidate &c);
// The labels of the device choice, one per candidate: the part of the drive
// that tells it from the others ("READER", not "/media/someone/READER") and
// the storage's name.
QStringList choiceLabels(const QList<DeviceCandidate> &candidates);
// The storage of a reader whose root holds `path`, when there is one.
std::optional<DeviceCandidate> storageHolding(const QString &path, const QStringList &drives);
// The books-root setting of the kind ("root_prs" / "root_sd"), as stored.
QString bookRootSetting(bool isSd);
QString bookRootSetting(const DeviceCandidate &c);
// drive + "/" + bookRoot without trailing '/' (an empty root gives the drive).
QString rootPath(const QString &drive, const QString &bookRoot);
// `dir` + "/" + `name` without doubling the separator after a root "/".
QString joinPath(const QString &dir, const QString &name);

// Loads the candidate's database into `media` with the matching loader.
bool loadDatabase(Media &media, const DeviceCandidate &c, const QString &rootPath, QString &error);

// Rich texts of the two boxes of the search.
QString directoryNotFoundText(const DeviceCandidate &c, const QString &bookRoot);
QString foundText(const DeviceCandidate &c, const QString &rootPath, bool loaded, const QString &error);
// The plain status line of a storage whose database was read without fault.
QString foundStatus(const DeviceCandidate &c, const QString &rootPath);

} // namespace DeviceFinder

// What the search needs of the panel it opens the reader in.
class DeviceHost
{
public:
    virtual ~DeviceHost() = default;
    // Lets the user pick one of several candidates; the chosen drive text,
    // or an empty string when cancelled.
    virtual QString selectDevice(const QList<DeviceCandidate> &candidates) = 0;
    // deviceRoot = drive, mediaFile, and the mode of the kind.
    virtual void setDevice(const DeviceCandidate &c) = 0;
    // cd without force; true when the panel now shows `path`.
    virtual bool enterDirectory(const QString &path) = 0;
    // Drops the panel's previous database and gives it a new, empty one.
    virtual Media &replaceMedia() = 0;
    // The eject entry's text and icon for the kind.
    virtual void setEjectKind(bool isSd) = 0;
    // The collection scan and the eject.
    virtual void setDeviceActionsEnabled(bool enabled) = 0;
    // A database read without fault is told in one line, not a box to close
    // after every open.
    virtual void showStatus(const QString &text) = 0;
};

// The whole search: false when no drive holds a database (nothing shown or
// changed); true otherwise. `ok` turns true only when a database was loaded.
bool findDevice(DeviceHost &host, UserPrompt &prompt, const QStringList &drives, bool *ok = nullptr);
