// `shelfwise collections [--device DIR]... [--write] [--storage N] [--plan [--json]]`:
// the collection update of one reader storage without a window. The log (or,
// with --plan, what the update changes) goes to standard output as plain
// text; the database is written (with its ".bak" backup) only with --write.

#include "app/cli.h"
#include "app/cli_batch.h"
#include "app/cli_history.h"
#include "app/cli_output.h"
#include "core/settings.h"
#include "readerdb/booksdb.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/databaselock.h"
#include "readerdb/devicefinder.h"
#include "readerdb/media.h"
#include "readerdb/updateplan.h"
#include "readerdb/databasesave.h"
#include "readerdb/xmlsave.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>

namespace {

void write(FILE *stream, const QString &text)
{
    writeUtf8(stream, text);
}

// Prints the reason with the command's prefix and a newline, so callers pass the bare reason. It
// hands back the exit code, which lets a failing step end the command with `return fail(...)`.
int fail(const QString &reason)
{
    write(stderr, QStringLiteral("shelfwise collections: %1\n").arg(reason));
    return CliExit::Failed;
}

} // namespace

// Works in one pass: parse the options, pick one storage, check its books root, lock and load the
// database, update the records held by `media`, then print the result. The only call here that
// saves the database is saveDatabase at the very end, reached only with --write and after every
// earlier step has succeeded. A new step that can fail belongs before it, so that "nothing
// written" in the messages stays true.
int runCollectionsCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Rebuilds the reader's collections from its directories, records new books and drops "
        "records of vanished ones, on one storage. The log goes to standard output. The database "
        "is written, after a copy to a \".bak\" file, only with --write. "
        "Exit code 0 on success, 1 on failure (the reason on standard error), 2 for a wrong command line, "
        "3 when several storages were found and none was chosen with --storage."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("device"),
        QStringLiteral("Search DIR, a reader mounted elsewhere or a copy of one, instead of the mounted drives "
                       "(repeatable)."),
        QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("storage"),
        QStringLiteral("Update the Nth storage found (1 = first), when there are several."),
        QStringLiteral("N")});
    parser.addOption(storageKindOption());
    parser.addOption({QStringLiteral("write"), QStringLiteral("Write the database back (with a backup).")});
    parser.addOption({QStringLiteral("plan"),
        QStringLiteral("Print what the update changes (books added, moved, removed, collections, ids) "
                       "instead of its log; with --write, that is what is written.")});
    parser.addOption({QStringLiteral("json"), QStringLiteral("With --plan: print it as JSON.")});
    parser.addOption({QStringLiteral("recover"),
        QStringLiteral("With --write: roll back a write of another program that was cut off and left its "
                       "journal beside a PRS-T books.db (both files are copied first).")});
    // These options go into the same parser that state.before reads later, so they have to be
    // added before the arguments are parsed.
    for (const QCommandLineOption &o : CliStateStep::options())
        parser.addOption(o);
    // A negative code means go on. Zero counts as an exit code too, so the test is `>= 0`, unlike
    // the one for chooseStorage below, where zero means go on.
    if (const int code = parseSubcommand(parser, QStringLiteral("collections"), args); code >= 0)
        return code;
    const QString command = QStringLiteral("collections");
    if (!parser.positionalArguments().isEmpty())
        return usageError(command, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    // Despite its name this does not rule out writing: --plan chooses what is printed, and --plan
    // with --write prints the plan and then saves.
    const bool planOnly = parser.isSet(QStringLiteral("plan"));
    const bool json = parser.isSet(QStringLiteral("json"));
    if (json && !planOnly)
        return usageError(command, QStringLiteral("--json goes with --plan"));

    settings().loadSettings();
    DeviceCandidate c;
    // A nonzero code is the exit code, and chooseStorage has already reported the reason, so
    // nothing is printed here. On zero `c` is set.
    if (const int code = chooseStorage(QStringLiteral("collections"), parser.values(QStringLiteral("device")),
            parser.value(QStringLiteral("storage")), c, parser.value(QStringLiteral("storage-kind"))))
        return code;

    const QString bookRoot = DeviceFinder::bookRootSetting(c);
    const QString root = DeviceFinder::rootPath(c.drive, bookRoot);
    // As the window does: without its books root the storage would look as
    // if every book on it had been deleted.
    if (!QFileInfo(root).isDir())
        return fail(booksRootMissingText(c, root));
    // From the load to the save, so that no other update writes in between.
    const bool booksDb = QFileInfo(c.mediaFile).fileName() == QLatin1String("books.db");
    if (parser.isSet(QStringLiteral("write")) && booksDb) {
        // Refused before the lock file is made: nothing appears beside it.
        if (const QString why = BooksDb::modeRefusal(c.mediaFile); !why.isEmpty())
            return fail(why);
    }
    // Declared outside the test for --write so that it lives until the function returns, past
    // saveDatabase. A dry run creates the object but never calls tryLock.
    DatabaseLock lock(c.mediaFile);
    QString lockError;
    if (parser.isSet(QStringLiteral("write")) && !lock.tryLock(lockError))
        return fail(plainText(lockError).simplified());
    // Declared before `media`, which is built on them, so they are destroyed after it.
    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    if (!DeviceFinder::loadDatabase(media, c, root, error))
        return fail(QStringLiteral("can't load %1: %2").arg(c.mediaFile, plainText(error).simplified()));

    CliStateStep state;
    media.setAfterWrite({});
    // Has to come before updateCollections, with state.after following it. With --json the stream
    // is standard error, which keeps standard output to the JSON document.
    state.before(parser, media, json ? stderr : stdout);

    StdoutLog stdoutLog;
    NullLogSink nullLog;
    // The two sinks are sibling classes with no common type for `?:`, so one side is cast to the
    // base.
    LogSink &log = planOnly ? static_cast<LogSink &>(nullLog) : stdoutLog;
    QString stopReason;
    UpdatePlan plan;
    const bool done = updateCollections(media, log, &stopReason, {}, &plan);
    log.finish(false);
    if (!done) {
        // An update can stop without giving a reason; the general message below covers that case.
        if (!stopReason.isEmpty())
            return fail(QStringLiteral("%1; nothing written").arg(stopReason));
        return fail(QStringLiteral("the update stopped before the end; nothing written"));
    }
    if (!state.after(media, stopReason))
        return fail(QStringLiteral("the reader's state was not brought back: %1; nothing written").arg(stopReason));

    if (planOnly) {
        // Without --json this object is filled but not printed; the state's part of the plan then
        // comes from planText.
        QJsonObject planJson = json ? plan.toJson() : QJsonObject();
        state.addToJson(planJson);
        write(stdout,
            json ? QString::fromUtf8(QJsonDocument(planJson).toJson(QJsonDocument::Indented))
                 : plan.toText() + state.planText());
    } else {
        write(stdout, state.planText());
    }
    if (!parser.isSet(QStringLiteral("write"))) {
        if (planOnly)
            return 0;
        // Both %1 markers are replaced by the one argument: for "media.xml" the text names
        // "media.xml" and "media.xml.bak". With --plan the note is left out, so the output is the
        // plan alone.
        write(stdout,
            QStringLiteral(
                "\nNot written: pass --write to write %1 (a copy of the present file goes to %1.bak)\n")
                .arg(media.fileName()));
        return 0;
    }
    BatchPrompt prompt(QStringLiteral("collections"));
    // The plan as JSON stays the whole of standard output.
    if (json)
        prompt.setQuiet(true);
    // The prompt answers any question of the save with its default. --recover is read only here,
    // so it changes nothing in a dry run.
    return saveDatabase(media, prompt, parser.isSet(QStringLiteral("recover"))) ? CliExit::Done : CliExit::Failed;
}
