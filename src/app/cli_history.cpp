// `shelfwise history --device DIR [--storage N] [--json]`: the copies of a
// storage's database kept on this computer.
// `shelfwise restore --device DIR --from ID (--plan | --write) [--force-storage]`:
// one of them put back, after a plan of what changes.

#include "app/cli_history.h"

#include "app/cli.h"
#include "app/cli_batch.h"
#include "app/cli_output.h"
#include "core/settings.h"
#include "readerdb/databaselock.h"
#include "readerdb/devicefinder.h"
#include "readerdb/history/historydescribe.h"
#include "readerdb/history/historyrestore.h"
#include "readerdb/history/historystore.h"
#include "readerdb/history/storagekey.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Puts both values in with one arg() call, which fills the two places in a single pass, so a "%1"
// inside a file name in `reason` is printed as it stands. The returned 1 is the exit code the
// callers hand on.
int fail(const QString &command, const QString &reason)
{
    writeUtf8(stderr, QStringLiteral("shelfwise %1: %2\n").arg(command, reason));
    return 1;
}

void addStorageOptions(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addOption({QStringLiteral("device"),
        QStringLiteral("Search DIR, a reader mounted elsewhere or a copy of one, instead of the mounted drives\n"
                       "(repeatable)."),
        QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("storage"),
        QStringLiteral("The Nth storage found (1 = first), when there are several."), QStringLiteral("N")});
    parser.addOption(storageKindOption());
}

// A count below zero stands for one that is not known and shows as "?"; 0 is a real count and
// shows as "0".
QString countText(int n)
{
    return n < 0 ? QStringLiteral("?") : QString::number(n);
}

// Header and rows are laid out by the same widths, a negative one padding on the right and a
// positive one on the left. A change to a width here has to be made in both. Padding never cuts:
// an ID longer than 27 characters pushes the rest of its row to the right.
QString listText(const QString &storage, const QList<HistoryCopy> &copies)
{
    QString out = QStringLiteral("History of storage %1: %2 cop%3\n")
                      .arg(storage)
                      .arg(copies.size())
                      .arg(copies.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
    // An empty history gives the line "0 copies" and no column heads.
    if (copies.isEmpty())
        return out;
    out += QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
               .arg(QStringLiteral("ID"), -27)
               .arg(QStringLiteral("DATE"), -19)
               .arg(QStringLiteral("KIND"), -9)
               .arg(QStringLiteral("BOOKS"), 6)
               .arg(QStringLiteral("COLL"), 5)
               .arg(QStringLiteral("STATE"), 6)
               .arg(QStringLiteral("WRITTEN BY"));
    for (const HistoryCopy &c : copies) {
        // The part all rows share ends with two blanks, after 27 + 2 + 19 + 2 + 9 + 2 = 61
        // characters, so the counts or the damage text start at the same place.
        out += QStringLiteral("%1  %2  %3  ")
                   .arg(c.id, -27)
                   .arg(c.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), -19)
                   .arg(c.kind, -9);
        // A damaged copy keeps its row, so its ID stays visible, but the reason takes the place of
        // the counts.
        if (c.damaged) {
            out += QStringLiteral("damaged: %1\n").arg(c.damage);
            continue;
        }
        out += QStringLiteral("%1  %2  %3  %4, %5\n")
                   .arg(countText(c.books), 6)
                   .arg(countText(c.collections), 5)
                   .arg(countText(c.withState), 6)
                   .arg(c.program, c.reason);
    }
    return out;
}

} // namespace

// Only reads and prints: an empty list or one with damaged copies still ends with 0, and 1 is left
// for a bad argument.
int runHistoryCommand(const QStringList &args)
{
    const QString command = QStringLiteral("history");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the copies of a storage's reader database kept on this computer before each write:\n"
        "date, kind, books, collections, records with the reader's state, and what wrote it.\n"
        "A copy that does not load is listed as damaged."));
    addStorageOptions(parser);
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print the list as JSON.")});
    // parseSubcommand() says "go on" with -1, since 0 is already the exit code after --help; hence
    // >= 0 here, where chooseStorage() below stops on anything but 0.
    if (const int code = parseSubcommand(parser, command, args); code >= 0)
        return code;
    if (!parser.positionalArguments().isEmpty())
        return fail(command, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    // Loaded after the argument checks, so --help and a wrong option end the command before the
    // settings are read.
    settings().loadSettings();
    DeviceCandidate c;
    if (const int code = chooseStorage(command, parser.values(QStringLiteral("device")),
            parser.value(QStringLiteral("storage")), c, parser.value(QStringLiteral("storage-kind"))))
        return code;
    // The history is filed by this key, not by the mount path itself; `restore` takes the same key
    // as its default storage.
    const QString storage = StorageKey::forRoot(c.drive);
    const HistoryStore store;
    const QList<HistoryCopy> copies = HistoryDescribe::describedCopies(store, storage);
    // The JSON form also names the history folder, which the text form leaves out; with no copies
    // "copies" is an empty array.
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const HistoryCopy &copy : copies)
            list.append(copy.toJson());
        const QJsonObject o {{QStringLiteral("storage"), storage}, {QStringLiteral("folder"), store.root()},
            {QStringLiteral("copies"), list}};
        writeUtf8(stdout, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
        return 0;
    }
    writeUtf8(stdout, listText(storage, copies));
    return 0;
}

// Runs in a fixed order: arguments, storage, copy, plan, and only then lock and write. Each step
// returns early on failure, so nothing before the lock has asked for a write.
int runRestoreCommand(const QStringList &args)
{
    const QString command = QStringLiteral("restore");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Puts one copy of the history back on its storage as it was. Records whose book file no\n"
        "longer exists are left out and listed. The present file is kept in the history first, so\n"
        "a restore can be undone. Exit code 0 on success, 1 on failure or refusal."));
    addStorageOptions(parser);
    parser.addOption({QStringLiteral("from"),
        QStringLiteral("The copy: its ID as 'history' lists it, or STORAGE/ID for another storage's."),
        QStringLiteral("ID")});
    parser.addOption({QStringLiteral("plan"), QStringLiteral("Print what the restore changes; write nothing.")});
    parser.addOption({QStringLiteral("write"), QStringLiteral("Write the copy back.")});
    parser.addOption({QStringLiteral("json"), QStringLiteral("With --plan: print it as JSON.")});
    parser.addOption({QStringLiteral("force-storage"),
        QStringLiteral("Write a copy kept from another storage to this one.")});
    if (const int code = parseSubcommand(parser, command, args); code >= 0)
        return code;
    if (!parser.positionalArguments().isEmpty())
        return fail(command, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    const bool planOnly = parser.isSet(QStringLiteral("plan"));
    const bool doWrite = parser.isSet(QStringLiteral("write"));
    // Equal means both given or neither. The choice has to be explicit, so a bare `restore --from
    // ID` never writes by default.
    if (planOnly == doWrite)
        return fail(command, QStringLiteral("give either --plan or --write"));
    if (!parser.isSet(QStringLiteral("from")))
        return fail(command, QStringLiteral("name the copy with --from ID (see 'shelfwise history')"));
    settings().loadSettings();
    DeviceCandidate c;
    if (const int code = chooseStorage(command, parser.values(QStringLiteral("device")),
            parser.value(QStringLiteral("storage")), c, parser.value(QStringLiteral("storage-kind"))))
        return code;
    const QString own = StorageKey::forRoot(c.drive);
    QString from = parser.value(QStringLiteral("from"));
    // Without a storage in --from the copy is looked for in the history of the chosen storage
    // itself.
    QString storage = own;
    // Split at the first slash: "A/B" gives storage "A" and ID "B". A slash at the very start
    // names no storage, so "/B" is looked up whole as an ID of the own storage. `storage` must be
    // taken before `from` is overwritten.
    if (const qsizetype slash = from.indexOf(QLatin1Char('/')); slash > 0) {
        storage = from.left(slash);
        from = from.mid(slash + 1);
    }
    HistoryStore store;
    const std::optional<HistoryCopy> copy = store.find(storage, from);
    if (!copy)
        return fail(command, QStringLiteral("no copy %1 in the history of storage %2").arg(from, storage));
    // One plan serves both modes: what is printed below is the same object that write() gets. The
    // force flag goes in here, so it bears on whether the plan can be written at all.
    const RestorePlan plan = HistoryRestore::plan(*copy, c.drive, parser.isSet(QStringLiteral("force-storage")));
    // With --write, --json has no effect and the plan is printed as text.
    if (planOnly && parser.isSet(QStringLiteral("json"))) {
        writeUtf8(stdout, QString::fromUtf8(QJsonDocument(plan.toJson()).toJson(QJsonDocument::Indented)));
        return plan.canWrite() ? 0 : 1;
    }
    writeUtf8(stdout, plan.toText());
    // A plan that cannot be written ends with 1 under --plan too, so a script can test a restore
    // by its exit code before it runs it.
    if (!plan.canWrite())
        return 1;
    if (planOnly) {
        writeUtf8(stdout, QStringLiteral("\nNot written: pass --write to restore it.\n"));
        return 0;
    }
    // Locks the file the plan names, so it needs the plan first. A --plan run has returned by now
    // and takes no lock. The object has to outlive write() below, so keep it in this scope.
    DatabaseLock lock(plan.target);
    QString error;
    // simplified() folds line breaks and runs of blanks, which keeps the message on one line.
    if (!lock.tryLock(error))
        return fail(command, plainText(error).simplified());
    if (!HistoryRestore::write(plan, store, error))
        return fail(command, QStringLiteral("%1 was not restored: %2").arg(plan.target, error));
    writeUtf8(stdout, QStringLiteral("Restored %1 from %2\n").arg(plan.target, copy->id));
    return 0;
}

QList<QCommandLineOption> CliStateStep::options()
{
    return {{QStringLiteral("restore-state"),
                QStringLiteral("When the reader made its database anew, bring the reading state of its books\n"
                               "(positions, bookmarks, notes, collections made on the reader) back from the\n"
                               "history.")},
        {QStringLiteral("no-restore-state"), QStringLiteral("Do not bring the reader's state back, and do not ask.")}};
}

// Must run before after(), which acts on the offer and the wish stored here. `media` is only read
// at this point; changes to it wait for after().
void CliStateStep::before(const QCommandLineParser &parser, const Media &media, FILE *stream)
{
    m_wanted = parser.isSet(QStringLiteral("restore-state"));
    // Stops before the search, so m_offer stays empty. That makes --no-restore-state win when both
    // options are given, as after() does nothing without an offer.
    if (parser.isSet(QStringLiteral("no-restore-state")))
        return;
    m_offer = StateTransfer::find(media, HistoryStore());
    if (!m_offer)
        return;
    // The offer is told even when it was asked for; only the hint about the options depends on
    // m_wanted.
    writeUtf8(stream, m_offer->text() + QLatin1Char('\n'));
    if (!m_wanted)
        writeUtf8(stream,
            QStringLiteral("Not brought back: pass --restore-state to bring it back (or --no-restore-state to "
                           "stop this note).\n"));
}

// Having nothing to do, for want of an offer or of --restore-state, counts as success; false means
// that bringBack() itself failed.
bool CliStateStep::after(Media &media, QString &error)
{
    if (!m_offer || !m_wanted)
        return true;
    // m_applied is set only by a successful bringBack(), so after a failure planText() and
    // addToJson() stay silent whatever m_plan holds.
    m_applied = StateTransfer::bringBack(media, *m_offer, m_plan, error);
    return m_applied;
}

// The leading line break sets this part off from the plan text it is added to.
QString CliStateStep::planText() const
{
    return m_applied ? QStringLiteral("\n") + m_plan.toText() : QString();
}

// When nothing was brought back the key is absent, not null or empty, so readers of the JSON have
// to test for it.
void CliStateStep::addToJson(QJsonObject &plan) const
{
    if (m_applied)
        plan.insert(QStringLiteral("stateBroughtBack"), m_plan.toJson());
}
