/*
 * Finds reader databases on the given drives and opens the one the user wants. findDevice() is the
 * main path: candidates() probes the drives, the host lets the user choose if there are several,
 * the book root from the settings is entered, and loadDatabase() reads the database with the
 * loader for its kind. The remaining functions turn a DeviceCandidate into texts, labels and
 * paths, and storageHolding() goes the other way, from a path to the storage it lies on.
 */
#include "readerdb/devicefinder.h"

#include "core/richtext.h"
#include "core/settings.h"
#include "core/userprompt.h"
#include "readerdb/booksdb.h"
#include "readerdb/media.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// The context lupdate gives the texts of namespace DeviceFinder.
QString tr(const char *text)
{
    return QCoreApplication::translate("DeviceFinder", text);
}

} // namespace

namespace DeviceFinder {

QString internalMediaName()
{
    return QStringLiteral("database/cache/media.xml");
}

QString sdMediaName()
{
    return QStringLiteral("Sony Reader/database/cache.xml");
}

QString prstMediaName()
{
    return BooksDb::fileName();
}

QString joinPath(const QString &dir, const QString &name)
{
    // Roots such as "/" or "C:/" already end in a slash and must not get a second one.
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

// Returns the databases in the order of the drives. A drive yields at most one XML database, or
// else one books.db, which appears twice if its kind is open. `prstCard`, when given, settles that
// kind and overrules what the library's rows say.
QList<DeviceCandidate> candidates(const QStringList &drives, std::optional<bool> prstCard)
{
    QList<DeviceCandidate> out;
    QSet<QString> seen;
    for (const QString &given : drives) {
        // The panel works with canonical paths: a drive reached through a
        // symbolic link would otherwise never match the files listed on it.
        const QString canonical = QFileInfo(given).canonicalFilePath();
        // The canonical path is empty for a path that does not exist; the given one is then kept.
        const QString drive = canonical.isEmpty() ? given : canonical;
        // Two names for one drive, say a link and its target, are the same after resolving and
        // count once.
        if (seen.contains(drive))
            continue;
        seen.insert(drive);
        // The internal name is tried first and the first hit ends the search, so a drive holding
        // both files counts as internal memory.
        for (const bool isSd : {false, true}) {
            const QString name = isSd ? sdMediaName() : internalMediaName();
            const QString file = joinPath(drive, name);
            if (QFileInfo(file).isFile()) {
                out.append({drive, file, name, isSd, false, QString(), true});
                break;
            }
        }
        // The break above leaves only the inner loop, so this is where a drive with an XML
        // database skips the books.db test. Comparing with the last entry is enough because `seen`
        // lets each drive through once.
        if (!out.isEmpty() && out.constLast().drive == drive)
            continue;
        const QString library = joinPath(drive, prstMediaName());
        if (!QFileInfo(library).isFile())
            continue;
        QString problem;
        // Three outcomes: a problem text if the library cannot be read, a kind if the rows show
        // one, or neither, in which case both kinds are offered below.
        const std::optional<bool> rows = BooksDb::isCard(library, &problem);
        const std::optional<bool> card = prstCard ? prstCard : rows;
        if (!problem.isEmpty()) {
            // Which storage it is cannot be told, nor does it matter: the
            // user is to learn why it does not open, not to pick a kind.
            out.append({drive, library, prstMediaName(), card.value_or(false), true, problem, card.has_value()});
        } else if (card) {
            out.append({drive, library, prstMediaName(), *card, true, QString(), true});
        } else {
            // One library offered as both kinds for the user to decide. kindKnown is true in both,
            // because each entry stands for a definite choice.
            out.append({drive, library, prstMediaName(), false, true, QString(), true});
            out.append({drive, library, prstMediaName(), true, true, QString(), true});
        }
    }
    return out;
}

QString kindText(bool isSd)
{
    return isSd ? tr("SD card") : tr("Internal memory");
}

QString kindText(const DeviceCandidate &c)
{
    if (!c.isPrst)
        return kindText(c.isSd);
    // Without a known kind isSd is only a filler value, so no kind is named.
    if (!c.kindKnown)
        return tr("PRS-T storage");
    return c.isSd ? tr("PRS-T SD card") : tr("PRS-T internal memory");
}

QString problemText(const DeviceCandidate &c)
{
    return c.problem.isEmpty() ? QString() : tr("its library cannot be read: %1").arg(c.problem);
}

// Also serves as the key by which findDevice() recognises the user's choice, so the texts within
// one list must differ. The drive alone is enough for an XML database, as there is at most one per
// drive; the two entries of an undecided books.db differ in their kind.
QString choiceText(const DeviceCandidate &c)
{
    if (!c.problem.isEmpty())
        return QStringLiteral("%1 (%2; %3)").arg(c.drive, kindText(c), problemText(c));
    return c.isPrst ? QStringLiteral("%1 (%2)").arg(c.drive, kindText(c)) : c.drive;
}

QString storageName(const DeviceCandidate &c)
{
    if (c.isPrst)
        return kindText(c);
    return c.isSd ? tr("PRS-650 SD card") : tr("PRS-650 internal memory");
}

QStringList choiceLabels(const QList<DeviceCandidate> &candidates)
{
    // The folders all drives share ("/media/someone/") tell nothing apart.
    QStringList drives;
    for (const DeviceCandidate &c : candidates)
        drives.append(QDir::cleanPath(c.drive));
    // The length of the common beginning, cut back to just after a slash so that names stay whole.
    // "/media/user/READER" and "/media/user/CARD" share 12 characters and become "READER" and
    // "CARD"; "SD1" and "SD2" are not shortened to "1" and "2". A single drive keeps its full
    // path.
    int shared = 0;
    if (drives.size() > 1) {
        const QString &first = drives.first();
        for (int i = 0; i < first.size(); ++i) {
            const QChar ch = first.at(i);
            if (std::any_of(drives.cbegin() + 1, drives.cend(),
                    [&](const QString &d) { return i >= d.size() || d.at(i) != ch; }))
                break;
            if (ch == QLatin1Char('/'))
                shared = i + 1;
        }
    }
    QStringList labels;
    for (int i = 0; i < candidates.size(); ++i) {
        QString drive = drives.at(i).mid(shared);
        // A drive that is itself the shared part would be left without a name: with "/" and
        // "/media/card" the first keeps "/".
        if (drive.isEmpty())
            drive = drives.at(i);
        labels.append(QStringLiteral("%1 (%2)").arg(drive, storageName(candidates.at(i))));
    }
    return labels;
}

std::optional<DeviceCandidate> storageHolding(const QString &path, const QStringList &drives)
{
    // The innermost drive holding the path is the one it is on.
    QString best;
    for (const QString &drive : drives) {
        const QString root = QDir::cleanPath(drive);
        // The slash is added so that "/media/card" does not claim "/media/card2/book"; the root
        // "/" already has it.
        const bool holds = path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (holds && root.size() > best.size())
            best = root;
    }
    if (best.isEmpty())
        return std::nullopt;
    // Only the innermost drive is searched. If it has no database the answer is none, even if an
    // outer drive has one.
    const QList<DeviceCandidate> found = candidates({best});
    if (found.isEmpty())
        return std::nullopt;
    // For a books.db whose kind is open this is the internal memory entry, as candidates() puts it
    // first.
    return found.first();
}

QString bookRootSetting(bool isSd)
{
    return isSd ? settings().root_sd : settings().root_prs;
}

QString bookRootSetting(const DeviceCandidate &c)
{
    // Both kinds of PRS-T storage share one setting, while the others have one each.
    return c.isPrst ? settings().root_prst : bookRootSetting(c.isSd);
}

QString rootPath(const QString &drive, const QString &bookRoot)
{
    // An empty book root means the drive itself: "/media/card/" is cut to "/media/card". The size
    // test keeps "/" from becoming empty.
    QString path = joinPath(drive, bookRoot);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool loadDatabase(Media &media, const DeviceCandidate &c, const QString &rootPath, QString &error)
{
    // A books.db has the same name on both kinds of storage, so the kind has to be passed along;
    // for the XML databases the choice of loader already says it.
    if (c.isPrst)
        return media.loadBooksDb(c.drive, rootPath, c.mediaFile, c.isSd, error);
    return c.isSd ? media.loadCacheXml(c.drive, rootPath, c.mediaFile, error)
                  : media.loadMediaXml(c.drive, rootPath, c.mediaFile, error);
}

QString directoryNotFoundText(const DeviceCandidate &c, const QString &bookRoot)
{
    // The setting by the label the user finds it under.
    const QString setting = c.isPrst ? tr("PRS-T books directory (internal memory and SD card)")
        : c.isSd                     ? tr("SD card root directory")
                                     : tr("eBook reader root directory");
    return tr("%1 found on <b><font color=#0000ff>%2</font></b>, media file is <b><font "
              "color=#0000ff>%3</font></b> but directory <b><font color=#ff0000>%4</font></b> not found "
              "inside the book<br><br>Please create the directory, or set another one as <b>%5</b> in "
              "<b>Configuration &gt; Configure...</b>, tab <b>Collections</b>.")
        .arg(richPath(kindText(c)), richPath(c.drive), richPath(c.mediaName), richPath(bookRoot), setting);
}

QString foundText(const DeviceCandidate &c, const QString &rootPath, bool loaded, const QString &error)
{
    QString status;
    if (loaded) {
        status = c.isPrst ? tr("<b><font color=#008000>Library books.db has been read OK</font></b>")
            : c.isSd      ? tr("<b><font color=#008000>Cache file has been read and parsed OK</font></b>")
                        : tr("<b><font color=#008000>Media file has been read and parsed OK</font></b>");
    } else {
        status = (c.isPrst ? tr("<font color=#ff0000><b>Library books.db error:</b><br>%1")
            : c.isSd      ? tr("<font color=#ff0000><b>Cache file error:</b><br>%1")
                         : tr("<font color=#ff0000><b>Media file error:</b><br>%1"))
                     .arg(error);
    }
    // All five texts go in with one arg() call, so a "%1" inside a path or an error message is not
    // taken for a placeholder.
    return tr("%1 found on <b><font color=#0000ff>%2</font></b>, media file is <b><font "
              "color=#0000ff>%3</font></b><br>Start in <b><font color=#0000ff>%4</b><br>%5")
        .arg(richPath(kindText(c)), richPath(c.drive), richPath(c.mediaName), richPath(rootPath), status);
}

QString foundStatus(const DeviceCandidate &c, const QString &rootPath)
{
    if (c.isPrst) {
        // Plain text without tags, unlike foundText(), because it goes to the host's status
        // display and not into a box.
        return tr("%1 on %2: its database %3 was read without errors. Showing %4")
            .arg(kindText(c), c.drive, c.mediaName, rootPath);
    }
    return (c.isSd ? tr("SD card on %1: its database %2 was read without errors. Showing %3")
                   : tr("Internal memory on %1: its database %2 was read without errors. Showing %3"))
        .arg(c.drive, c.mediaName, rootPath);
}

} // namespace DeviceFinder

// The two results differ: false is returned only when no database was found at all, while `ok`
// tells whether one was loaded. A cancelled choice or a missing book directory therefore returns
// true with `ok` false.
bool findDevice(DeviceHost &host, UserPrompt &prompt, const QStringList &drives, bool *ok)
{
    using namespace DeviceFinder;
    if (ok)
        *ok = false;
    const QList<DeviceCandidate> found = candidates(drives);
    if (found.isEmpty())
        return false;

    DeviceCandidate chosen = found.first();
    if (found.size() > 1) {
        const QString selected = host.selectDevice(found);
        if (selected.isEmpty())
            return true;
        // The host has to hand back the exact choiceText() of an entry; any other text is treated
        // like a cancelled choice.
        const auto it = std::find_if(found.cbegin(), found.cend(),
                                     [&](const DeviceCandidate &c) { return choiceText(c) == selected; });
        if (it == found.cend())
            return true;
        chosen = *it;
    }

    const QString bookRoot = bookRootSetting(chosen);
    const QString root = rootPath(chosen.drive, bookRoot);
    host.setDevice(chosen);
    // Comes before replaceMedia(): when the directory is missing, the host is not asked for a new
    // Media and only has its device actions switched off.
    if (!host.enterDirectory(root)) {
        prompt.warning(QCoreApplication::translate("DeviceFinder", "Directory not found"), directoryNotFoundText(chosen, bookRoot));
        host.setDeviceActionsEnabled(false);
        return true;
    }

    Media &media = host.replaceMedia();
    QString error;
    const bool loaded = loadDatabase(media, chosen, root, error);
    // Set even if the load failed, since the storage was found all the same; the device actions
    // depend on the load.
    host.setEjectKind(chosen.isSd);
    host.setDeviceActionsEnabled(loaded);
    if (ok)
        *ok = loaded;
    if (loaded)
        host.showStatus(foundStatus(chosen, root));
    else
        prompt.critical(QCoreApplication::translate("DeviceFinder", "Found"), foundText(chosen, root, loaded, error));
    return true;
}
