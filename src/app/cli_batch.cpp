/*
 * Replaces the window's log and dialogs with the standard streams, and picks the reader storage a
 * command works on. Log text and information go to stdout, while warnings, errors and the storage
 * list go to stderr, so a script can separate results from problems. Questions get their default
 * answer and requests for input get an empty one, so nothing waits for a user. HTML meant for the
 * window passes through plainText first.
 */
#include "app/cli_batch.h"

#include "app/cli_output.h"
#include "platform/drives.h"

#include <QRegularExpression>

#include <cstdio>

// Turns "<b>A</b><br/>x &lt; y" into "A", a line break and "x < y". Only the entities replaced
// below are decoded; others stay as written.
QString plainText(QString html)
{
    static const QRegularExpression lineBreaks(
        QStringLiteral("<br\\s*/?>|</h\\d>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Must come before the tags are removed, or the breaks would vanish with them. Decoding
    // entities has to wait until after the removal, or text such as "&lt;b&gt;" would be taken for
    // a tag.
    html.replace(lineBreaks, QStringLiteral("\n"));
    html.remove(tags);
    html.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1String("&apos;"), QLatin1String("'"));
    html.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Decoded last so that nothing is decoded twice: "&amp;lt;" ends as the text "&lt;", not as
    // "<".
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

namespace {

QString oneLine(const QString &html)
{
    // Collapses line breaks and runs of spaces into single spaces, so a dialog text of several
    // lines becomes one line of output.
    return plainText(html).simplified();
}

} // namespace

void StdoutLog::appendHtml(const QString &fragment)
{
    // No line break is added here; the fragment has to bring its own.
    writeUtf8(stdout, plainText(fragment));
}

void StdoutLog::appendText(const QString &text)
{
    writeUtf8(stdout, text);
}

// Of the two forms of a report, only the text is printed; the HTML one is ignored.
void StdoutLog::report(const QString &, const QString &textForm)
{
    appendText(textForm);
}

void StdoutLog::finish(bool)
{
    flushOutput();
}

BatchPrompt::BatchPrompt(const QString &command)
    : m_command(command)
{
}

UserPrompt::Button BatchPrompt::question(const QString &, const QString &, Buttons, Button defaultButton)
{
    // The caller's default button decides, so a question that guards something destructive needs a
    // harmless default to be declined here.
    return defaultButton;
}

void BatchPrompt::information(const QString &, const QString &text)
{
    if (m_quiet)
        return;
    writeUtf8(stdout, oneLine(text) + QLatin1Char('\n'));
}

void BatchPrompt::warning(const QString &title, const QString &text)
{
    error(title, text);
}

void BatchPrompt::critical(const QString &title, const QString &text)
{
    error(title, text);
}

std::optional<QString> BatchPrompt::textInput(const QString &, const QString &, const QString &)
{
    // No value means no answer, which callers can tell from an empty string that was entered.
    return std::nullopt;
}

QString BatchPrompt::openFileName(const QString &, const QString &, const QString &)
{
    return QString();
}

QString BatchPrompt::saveFileName(const QString &, const QString &, const QString &)
{
    return QString();
}

QString BatchPrompt::existingDirectory(const QString &, const QString &)
{
    return QString();
}

void BatchPrompt::error(const QString &title, const QString &text) const
{
    // One arg call with all three strings fills the places in a single pass, so a "%1" inside a
    // title or a file name is printed as it is.
    writeUtf8(stderr, QStringLiteral("shelfwise %1: %2: %3\n").arg(m_command, oneLine(title), oneLine(text)));
}

QString noReaderDatabaseText(const QStringList &drives)
{
    return QStringLiteral("no reader database (%1, %2 or %3) on: %4")
        .arg(DeviceFinder::internalMediaName(), DeviceFinder::sdMediaName(), DeviceFinder::prstMediaName(),
            drives.isEmpty() ? QStringLiteral("(no drive found)") : drives.join(QStringLiteral(", ")));
}

QString booksRootMissingText(const DeviceCandidate &c, const QString &root)
{
    // The PRS-T test comes first, so a candidate with both flags set gets "root_prst", not
    // "root_sd".
    const QString key = c.isPrst ? QStringLiteral("root_prst")
        : c.isSd                 ? QStringLiteral("root_sd")
                                 : QStringLiteral("root_prs");
    return QStringLiteral("the books directory %1 does not exist; create it, or set the setting \"%2\" "
                          "to the reader's books directory (see shelfwise --help)")
        .arg(root, key);
}

QCommandLineOption storageKindOption()
{
    return {QStringLiteral("storage-kind"),
        QStringLiteral("internal or card: which storage a PRS-T reader's books.db is, when its rows "
                       "do not tell (a library without books)."),
        QStringLiteral("KIND")};
}

// Returns 0 once chosen is filled; any other result is the exit code for the caller to return,
// with chosen left untouched.
int chooseStorage(const QString &command, const QStringList &extraDevices, const QString &storage,
    DeviceCandidate &chosen, const QString &storageKind)
{
    const QString prefix = QStringLiteral("shelfwise %1: ").arg(command);
    // Three states: unset leaves the kind to the candidate search, while true and false carry the
    // user's explicit card or internal.
    std::optional<bool> prstCard;
    if (storageKind == QLatin1String("internal") || storageKind == QLatin1String("card")) {
        prstCard = storageKind == QLatin1String("card");
    } else if (!storageKind.isEmpty()) {
        return usageError(command, QStringLiteral("--storage-kind must be internal or card"));
    }
    // Has to precede searchDrives, so that the directories given by the user are part of the
    // search.
    for (const QString &dir : extraDevices)
        Platform::addExtraDrive(dir);
    QStringList drives;
    for (const DriveInfo &d : Platform::searchDrives())
        drives.append(d.text);
    const QList<DeviceCandidate> found = DeviceFinder::candidates(drives, prstCard);
    if (found.isEmpty()) {
        writeUtf8(stderr, prefix + noReaderDatabaseText(drives) + QLatin1Char('\n'));
        return CliExit::Failed;
    }

    int number = 0;
    // A given number is checked even when one storage is found: "--storage 2" is then a usage
    // error, not silently taken as 1.
    if (!storage.isEmpty()) {
        bool ok = false;
        number = storage.toInt(&ok);
        if (!ok || number < 1 || number > found.size())
            return usageError(command, QStringLiteral("--storage must be a number from 1 to %1").arg(found.size()));
    } else if (found.size() == 1) {
        number = 1;
    } else {
        QString list;
        for (int i = 0; i < found.size(); ++i) {
            const QString problem = DeviceFinder::problemText(found.at(i));
            list += QStringLiteral("  %1  %2  %3%4\n")
                        .arg(i + 1)
                        .arg(DeviceFinder::kindText(found.at(i)), found.at(i).mediaFile,
                            problem.isEmpty() ? QString() : QStringLiteral("  (%1)").arg(problem));
        }
        writeUtf8(stderr, prefix + QStringLiteral("several reader storages found; choose one with --storage N:\n") + list);
        return CliExit::ChooseStorage;
    }
    // Numbers shown to the user start at 1 and list positions at 0, so "--storage 2" takes
    // position 1. Each path to this line has left number between 1 and the list size.
    chosen = found.at(number - 1);
    return 0;
}
