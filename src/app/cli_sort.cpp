// `shelfwise sort [--device DIR]... [--storage N] [--by-database]
// [--criteria LIST] [--all | DIRECTORY...] [--force]`: the orders the Sort commands of the
// window write, from a script. An existing "index.order" is replaced only
// with --force.

#include "app/cli.h"
#include "app/cli_batch.h"
#include "app/cli_output.h"
#include "core/orderfile.h"
#include "core/replacefile.h"
#include "core/settings.h"
#include "core/storagepath.h"
#include "readerdb/devicefinder.h"
#include "readerdb/media.h"
#include "sorting/directorysorter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString kCommand = QStringLiteral("sort");

// Returns the failure code, so a caller can report and leave in one statement, or store the result
// in its own code and go on with the next directory.
int fail(const QString &reason)
{
    writeUtf8(stderr, QStringLiteral("shelfwise sort: %1\n").arg(reason));
    return CliExit::Failed;
}

// For contradictory or incomplete command lines; fail() is for work that was attempted and didn't
// succeed.
int usage(const QString &reason)
{
    return usageError(kCommand, reason);
}

// The storage's database, loaded as the reader panel loads it: its records
// give the database order and its cache the metadata the panel would use.
struct OpenStorage
{
    BookInfoCache cache;
    QList<BookInfo> records;
    // Built from the two members above, so it has to stay declared after them: members are
    // initialised in declaration order.
    Media media {cache, records};
    DeviceCandidate candidate;
    QString booksRoot;
};

// Fills `s` and returns 0, or returns a non-zero exit code after the reason has been reported. The
// steps depend on each other: the chosen candidate gives the books root, and loading the database
// needs both. After a non-zero return `s` may be half filled and shouldn't be used.
int openStorage(const QCommandLineParser &parser, OpenStorage &s)
{
    if (const int code = chooseStorage(kCommand, parser.values(QStringLiteral("device")),
            parser.value(QStringLiteral("storage")), s.candidate, parser.value(QStringLiteral("storage-kind"))))
        return code;
    s.booksRoot = DeviceFinder::rootPath(s.candidate.drive, DeviceFinder::bookRootSetting(s.candidate));
    QString error;
    // The error is reduced to plain text, and simplified() folds its line breaks into spaces, so
    // that the reason stays on one line of standard error.
    if (!DeviceFinder::loadDatabase(s.media, s.candidate, s.booksRoot, error))
        return fail(
            QStringLiteral("can't load %1: %2").arg(s.candidate.mediaFile, plainText(error).simplified()));
    return 0;
}

// Sorts the whole tree below the books root in one sortTree() call. Directories whose order file
// was left alone are collected by the sorter and reported afterwards, not while the tree is
// walked.
int sortAll(const QCommandLineParser &parser, const SortCriteria &criteria, bool force)
{
    OpenStorage storage;
    if (const int code = openStorage(parser, storage))
        return code;
    // The database can load while the books folder itself is absent, so the folder is checked
    // before the walk starts.
    if (!QFileInfo(storage.booksRoot).isDir())
        return fail(booksRootMissingText(storage.candidate, storage.booksRoot));

    BatchPrompt prompt(kCommand);
    StdoutLog log;
    DirectorySorter sorter(criteria, storage.cache, prompt);
    // Has to be set before sortTree(), which decides by it whether an existing order file is
    // replaced.
    sorter.setKeepExisting(!force);
    log.appendText(QStringLiteral("Sorting directories:\n"));
    sorter.sortTree(storage.booksRoot, storage.candidate.drive, log);
    log.finish(false);
    for (const QString &dir : sorter.kept())
        writeUtf8(stderr,
            QStringLiteral("shelfwise sort: %1 kept; pass --force to replace it\n")
                .arg(QDir(dir).filePath(OrderFile::orderFileName())));
    // A kept file counts as a failure too: if forty directories are written and one is kept, the
    // exit code is Failed, because that one doesn't have the requested order.
    return sorter.failed() == 0 && sorter.kept().isEmpty() ? CliExit::Done : CliExit::Failed;
}

// Handles the DIRECTORY arguments one by one. A bad argument sets the exit code and the loop goes
// on, and no later success resets it: with three arguments of which the second is not a directory,
// the first and third are still sorted and the result is Failed.
int sortDirectories(const QCommandLineParser &parser, const SortCriteria &criteria, bool force)
{
    const bool byDatabase = parser.isSet(QStringLiteral("by-database"));
    // Loaded only for --by-database. Otherwise the sorter below gets the cache as it was
    // constructed, with nothing read from a reader.
    OpenStorage storage;
    QString booksRoot; // canonical; --by-database orders only folders below it
    if (byDatabase) {
        if (const int code = openStorage(parser, storage))
            return code;
        booksRoot = QFileInfo(storage.booksRoot).canonicalFilePath();
    }
    BatchPrompt prompt(kCommand);
    DirectorySorter sorter(criteria, storage.cache, prompt);
    int code = 0;
    for (const QString &arg : parser.positionalArguments()) {
        const QFileInfo info(arg);
        // Tested before the canonical path is taken, because canonicalFilePath() gives an empty
        // string for a path that doesn't exist.
        if (!info.isDir()) {
            code = fail(QStringLiteral("%1 is not a directory").arg(arg));
            continue;
        }
        // The panel works on canonical paths; the database's paths are
        // matched against them.
        const QString dir = info.canonicalFilePath();
        // The database speaks for the reader's books only: a folder of the
        // computer would get an order file it never asked for.
        if (byDatabase && !isOnStorage(dir, booksRoot)) {
            code = fail(QStringLiteral("%1 is not under the books root %2 of the reader")
                            .arg(arg, QDir::toNativeSeparators(storage.booksRoot)));
            continue;
        }
        const QString orderPath = QDir(dir).filePath(OrderFile::orderFileName());
        // Refused here, before any sorting work. This path doesn't call setKeepExisting(), so the
        // sorter's list of kept directories belongs to --all alone.
        if (!force && existsNoFollow(orderPath)) {
            code = fail(QStringLiteral("%1 exists; pass --force to replace it").arg(orderPath));
            continue;
        }
        // sortByDatabase() is called on the class, not on `sorter`: the order comes from the
        // loaded records, and the criteria play no part in it.
        const DirectorySorter::Outcome outcome = byDatabase
            ? DirectorySorter::sortByDatabase(dir, storage.records, storage.media.deviceRoot(), prompt)
            : sorter.sortDirectory(dir);
        // Only paths of written files go to standard output, so a script can read them line by
        // line; remarks go to standard error. A directory with nothing to order leaves the exit
        // code as it is, while any other outcome than these two makes it Failed.
        if (outcome == DirectorySorter::Written)
            writeUtf8(stdout, orderPath + QLatin1Char('\n'));
        else if (outcome == DirectorySorter::NothingToOrder)
            writeUtf8(stderr, QStringLiteral("shelfwise sort: %1: nothing to order\n").arg(dir));
        else
            code = CliExit::Failed;
    }
    return code;
}

} // namespace

// Parses the arguments, refuses contradictory options, works out the criteria and hands over to
// one of the two sorters. The option checks come before the settings or a storage are touched, so
// a wrong command line has no effect.
int runSortCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the \"index.order\" of each DIRECTORY: directories, then other files, then the books by "
        "the sort criteria of the settings (author, title, date, series and their rules), or those given "
        "with --criteria. By series: the series the book file names, then the number in it (1, 1.5, 2, "
        "10); books without a series come last in either direction. With --by-database "
        "the books come in the order of the reader's database. With --all every directory under the "
        "books root of the reader storage is sorted by the criteria. "
        "An existing order file is replaced only with --force. Each order file written is printed; "
        "with --all each directory is printed as it is sorted, and the ones kept go to standard error. "
        "Exit code 0 when every order file was written, 1 otherwise (the reasons on standard error), "
        "2 for a wrong command line, 3 when several storages were found and none was chosen with --storage."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DIRECTORY"), QStringLiteral("Directories to sort."),
        QStringLiteral("[--all | DIRECTORY...]"));
    // Read with values(), which returns each DIR given; `storage` is read with value(), where the
    // last one given counts.
    parser.addOption({QStringLiteral("device"),
        QStringLiteral("Search DIR, a reader mounted elsewhere or a copy of one, instead of the mounted drives "
                       "(repeatable)."),
        QStringLiteral("DIR")});
    parser.addOption(storageKindOption());
    parser.addOption({QStringLiteral("storage"),
        QStringLiteral("Use the Nth storage found (1 = first), when there are several."),
        QStringLiteral("N")});
    parser.addOption({QStringLiteral("by-database"),
        QStringLiteral("Order the books of each DIRECTORY, a folder under the books root of the storage, "
                       "as the reader's database lists them.")});
    parser.addOption(
        {QStringLiteral("all"), QStringLiteral("Sort every directory under the books root of the storage.")});
    parser.addOption({QStringLiteral("force"), QStringLiteral("Replace existing order files.")});
    parser.addOption({QStringLiteral("criteria"),
        QStringLiteral("Sort by LIST instead of the settings' criteria: up to three of author, title, "
                       "date and series, comma-separated (\"series,title\"); each keeps the replacement "
                       "rule the settings give it, and the direction is the settings' one."),
        QStringLiteral("LIST")});
    // A negative code means "carry on". 0 is already a final result here, so the test is >= 0,
    // unlike the plain non-zero tests on openStorage().
    if (const int code = parseSubcommand(parser, QStringLiteral("sort"), args); code >= 0)
        return code;

    const bool all = parser.isSet(QStringLiteral("all"));
    if (all && !parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("--all sorts the whole books root; give no DIRECTORY with it"));
    if (all && parser.isSet(QStringLiteral("by-database")))
        return usage(
            QStringLiteral("--by-database orders the DIRECTORY arguments; it does not go with --all"));
    if (!all && parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("nothing to sort: give DIRECTORY... or --all"));
    if (parser.isSet(QStringLiteral("criteria")) && parser.isSet(QStringLiteral("by-database")))
        return usage(QStringLiteral("--by-database orders as the database does; it takes no --criteria"));

    // Has to come first: both the default criteria and those parsed from --criteria take values
    // from the settings.
    settings().loadSettings();
    SortCriteria criteria = SortCriteria::fromSettings(settings());
    if (parser.isSet(QStringLiteral("criteria"))) {
        QString error;
        const std::optional<SortCriteria> given
            = SortCriteria::fromList(parser.value(QStringLiteral("criteria")), settings(), &error);
        if (!given)
            return usage(QStringLiteral("--criteria: %1").arg(error));
        // The given list replaces the settings' criteria as a whole; the two are not merged level
        // by level.
        criteria = *given;
    }
    const bool force = parser.isSet(QStringLiteral("force"));
    return all ? sortAll(parser, criteria, force) : sortDirectories(parser, criteria, force);
}
