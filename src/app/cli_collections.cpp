// `shelfwise collections [--device DIR]... [--write] [--storage N]`: the
// collection update of one reader storage without a window. The log goes to
// standard output as plain text; the database is written (with its ".bak"
// backup) only with --write.

#include "app/cli.h"
#include "app/cli_output.h"
#include "core/logsink.h"
#include "core/settings.h"
#include "core/userprompt.h"
#include "platform/drives.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/databaselock.h"
#include "readerdb/devicefinder.h"
#include "readerdb/media.h"
#include "readerdb/xmlsave.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace {

void write(FILE *stream, const QString &text)
{
    writeUtf8(stream, text);
}

// Rich text of the log and the boxes, flattened for a terminal.
QString plain(QString html)
{
    static const QRegularExpression lineBreaks(
        QStringLiteral("<br\\s*/?>|</h\\d>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    html.replace(lineBreaks, QStringLiteral("\n"));
    html.remove(tags);
    html.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

QString oneLine(const QString &html)
{
    return plain(html).simplified();
}

class StdoutLog : public LogSink
{
public:
    void appendHtml(const QString &fragment) override { write(stdout, plain(fragment)); }
    void appendText(const QString &text) override { write(stdout, text); }
    void report(const QString &, const QString &textForm) override { appendText(textForm); }
    void pump() override { }
    bool isCancelled() const override { return false; }
    void finish(bool) override { fflush(stdout); }
};

// Nobody to ask: questions take their default, messages go to the streams.
class BatchPrompt : public UserPrompt
{
public:
    Button question(const QString &, const QString &, Buttons, Button defaultButton) override
    {
        return defaultButton;
    }
    void information(const QString &, const QString &text) override { write(stdout, oneLine(text) + '\n'); }
    void warning(const QString &title, const QString &text) override { error(title, text); }
    void critical(const QString &title, const QString &text) override { error(title, text); }
    std::optional<QString> textInput(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString existingDirectory(const QString &, const QString &) override { return QString(); }

private:
    static void error(const QString &title, const QString &text)
    {
        write(stderr, QStringLiteral("shelfwise collections: %1: %2\n").arg(oneLine(title), oneLine(text)));
    }
};

int fail(const QString &reason)
{
    write(stderr, QStringLiteral("shelfwise collections: %1\n").arg(reason));
    return 1;
}

} // namespace

int runCollectionsCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Rebuilds the reader's collections from its directories, records new books and drops\n"
        "records of vanished ones, on one storage. The log goes to standard output. The database\n"
        "is written, after a copy to a \".bak\" file, only with --write.\n"
        "Exit code 0 on success, 1 on failure (the reason on standard error), 2 when several\n"
        "storages were found and none was chosen with --storage."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("device"),
        QStringLiteral("Also search DIR, a reader mounted elsewhere or a copy of one (repeatable)."),
        QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("storage"),
        QStringLiteral("Update the Nth storage found (1 = first), when there are several."),
        QStringLiteral("N")});
    parser.addOption({QStringLiteral("write"), QStringLiteral("Write the database back (with a backup).")});
    parser.process(QStringList {QStringLiteral("shelfwise collections")} + args);
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    settings().loadSettings();
    for (const QString &dir : parser.values(QStringLiteral("device")))
        Platform::addExtraDrive(dir);
    QStringList drives;
    for (const DriveInfo &d : Platform::drives())
        drives.append(d.text);
    const QList<DeviceCandidate> found = DeviceFinder::candidates(drives);
    if (found.isEmpty())
        return fail(QStringLiteral("no reader database (%1 or %2) on: %3")
                        .arg(DeviceFinder::internalMediaName(), DeviceFinder::sdMediaName(),
                            drives.join(QStringLiteral(", "))));

    int chosen = 0;
    if (parser.isSet(QStringLiteral("storage"))) {
        bool ok = false;
        chosen = parser.value(QStringLiteral("storage")).toInt(&ok);
        if (!ok || chosen < 1 || chosen > found.size())
            return fail(QStringLiteral("--storage must be a number from 1 to %1").arg(found.size()));
    } else if (found.size() == 1) {
        chosen = 1;
    } else {
        QString list;
        for (int i = 0; i < found.size(); ++i)
            list += QStringLiteral("  %1  %2  %3\n")
                        .arg(i + 1)
                        .arg(DeviceFinder::kindText(found.at(i).isSd), found.at(i).mediaFile);
        write(stderr, QStringLiteral("Several reader storages found:\n") + list);
        write(stderr, QStringLiteral("shelfwise collections: choose one with --storage N\n"));
        return 2;
    }

    const DeviceCandidate &c = found.at(chosen - 1);
    const QString bookRoot = DeviceFinder::bookRootSetting(c.isSd);
    const QString root = DeviceFinder::rootPath(c.drive, bookRoot);
    // As the window does: without its books root the storage would look as
    // if every book on it had been deleted.
    if (!QFileInfo(root).isDir())
        return fail(QStringLiteral("Directory not found: %1")
                        .arg(oneLine(DeviceFinder::directoryNotFoundText(c, bookRoot))));
    // From the load to the save, so that no other update writes in between.
    DatabaseLock lock(c.mediaFile);
    QString lockError;
    if (parser.isSet(QStringLiteral("write")) && !lock.tryLock(lockError))
        return fail(oneLine(lockError));
    BookInfoCache cache;
    QList<BookInfo> records;
    Media media(cache, records);
    QString error;
    if (!DeviceFinder::loadDatabase(media, c, root, error))
        return fail(QStringLiteral("can't load %1: %2").arg(c.mediaFile, oneLine(error)));

    StdoutLog log;
    QString stopReason;
    const bool done = updateCollections(media, log, &stopReason);
    log.finish(false);
    if (!done) {
        if (!stopReason.isEmpty())
            return fail(QStringLiteral("%1; nothing written").arg(stopReason));
        return fail(QStringLiteral("the update stopped before the end; nothing written"));
    }

    if (!parser.isSet(QStringLiteral("write"))) {
        write(stdout,
            QStringLiteral(
                "\nNot written: pass --write to write %1 (a copy of the present file goes to %1.bak)\n")
                .arg(media.fileName()));
        return 0;
    }
    BatchPrompt prompt;
    return saveXml(media, prompt) ? 0 : 1;
}
