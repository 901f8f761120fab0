// `shelfwise devices [--device DIR]...`: which drives hold a reader database
// and whether it loads, so a user sees at once why the reader is not found.

#include "app/cli.h"
#include "app/cli_batch.h"
#include "app/cli_output.h"
#include "core/settings.h"
#include "platform/drives.h"
#include "readerdb/devicefinder.h"
#include "readerdb/media.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// One field of a tab-separated line: the loader's rich-text message as
// plain text, its lines joined by "; ".
QString field(const QString &text)
{
    // Each line is simplified before the empty ones are dropped, so a line of blanks goes too.
    // Plain text of "a", a blank line and " b  c" becomes "a; b c", and tsvField gets the joined
    // text last.
    QStringList lines = plainText(text).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.simplified();
    lines.removeAll(QString());
    return tsvField(lines.join(QStringLiteral("; ")));
}

void write(FILE *stream, const QString &text)
{
    writeUtf8(stream, text);
}

} // namespace

// Tries to load every candidate and prints one line for each, in the order DeviceFinder returned
// them. A database that fails to load is reported in its line and does not end the loop.
int runDevicesCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the drives holding a reader database (media.xml, cache.xml or books.db), in search order, "
        "one tab-separated line each: drive, kind, database file, book root, and \"loaded\" or "
        "\"not loaded: \" with the reason. Exit code 0 when at least one database loaded, 1 otherwise."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("device"),
        QStringLiteral("Search DIR, a reader mounted elsewhere or a copy of one, instead of the mounted drives "
                       "(repeatable)."),
        QStringLiteral("DIR")});
    if (const int code = parseSubcommand(parser, QStringLiteral("devices"), args); code >= 0)
        return code;
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("devices"),
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    settings().loadSettings();
    // The extra directories have to be registered before searchDrives is called below, since its
    // answer is the list searched.
    for (const QString &dir : parser.values(QStringLiteral("device")))
        Platform::addExtraDrive(dir);

    QStringList drives;
    for (const DriveInfo &d : Platform::searchDrives())
        drives.append(d.text);
    const QList<DeviceCandidate> found = DeviceFinder::candidates(drives);
    // The message names the drives that were searched, so it is built from the same list.
    if (found.isEmpty()) {
        write(stderr, QStringLiteral("shelfwise devices: %1\n").arg(noReaderDatabaseText(drives)));
        return CliExit::Failed;
    }

    bool anyLoaded = false;
    for (const DeviceCandidate &c : found) {
        // The root is not checked for existence here, as the collections command does; it is
        // passed to the loader and shown in the line even when loading fails.
        const QString root = DeviceFinder::rootPath(c.drive, DeviceFinder::bookRootSetting(c));
        // Made anew for each candidate, so records of one database do not mix with those of the
        // next.
        BookInfoCache cache;
        QList<BookInfo> records;
        Media media(cache, records);
        QString error;
        const bool loaded = DeviceFinder::loadDatabase(media, c, root, error);
        // One success is enough: results of false, true, false still give exit code Done.
        anyLoaded = anyLoaded || loaded;
        // Five columns in each line. The error passes through field(), so a reason of several
        // lines stays in the last column.
        const QStringList line = {field(c.drive), DeviceFinder::kindText(c), field(c.mediaFile), field(root),
                                  loaded ? QStringLiteral("loaded") : QStringLiteral("not loaded: ") + field(error)};
        write(stdout, line.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
    return anyLoaded ? CliExit::Done : CliExit::Failed;
}
