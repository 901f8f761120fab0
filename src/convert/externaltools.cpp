/*
 * Chooses the outside program for a conversion or a view by trying the configured one first and
 * then what is installed on this machine. Both fb2LrfTool and viewerFor test the setting with
 * installedProgram and turn to an ordered list of names only where no choice of the user's own
 * would be overridden. Nothing is started or remembered here, so each call searches again.
 */
#include "convert/externaltools.h"

#include "core/settings.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

// fb2LrfTool compares this with fb2lrf_cmd character for character: one extra blank makes the
// template count as the user's own.
const QString kDefaultTemplate = QStringLiteral("%FB2LRF -p -x %INP %OUT");

QString firstInstalled(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// The settings' own defaults, which a user who never chose a viewer has.
QString builtInViewer(BookType type)
{
    const Settings defaults;
    return type == Lrf ? defaults.lrf_viewer : defaults.fb2_viewer;
}

QString installedViewerFor(BookType type)
{
    switch (type) {
    case Fb2:
        return firstInstalled({"fbreader", "ebook-viewer"});
    case Lrf:
        return firstInstalled({"ebook-viewer", "lrfviewer"});
    case Epub:
        return firstInstalled({"ebook-viewer", "fbreader"});
    default:
        return QString();
    }
}

} // namespace

QString installedProgram(const QString &program)
{
    if (program.isEmpty())
        return QString();
    // A bare name ("fbreader") is looked up in the PATH, as a shell would.
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    // A directory can carry the execute permission too, hence the separate test for a file.
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable() ? program : QString();
}

Fb2LrfTool fb2LrfTool(const Settings &s)
{
    // A changed template keeps the configured pair even when the program is missing, because its
    // options need not suit ebook-convert.
    if (installedProgram(s.fb2lrf).isEmpty() && s.fb2lrf_cmd == kDefaultTemplate) {
        const QString convert = firstInstalled({"ebook-convert"});
        if (!convert.isEmpty())
            return {convert, QStringLiteral("%FB2LRF %INP %OUT")};
    }
    return {s.fb2lrf, s.fb2lrf_cmd};
}

ViewerChoice viewerFor(BookType type, const Settings &s)
{
    // EPUB has no setting of its own: the machine's EPUB reader opens it.
    const QString configured = type == Fb2 ? s.fb2_viewer : type == Lrf ? s.lrf_viewer : QString();
    const QString program = installedProgram(configured);
    if (!program.isEmpty())
        return {program, QString()};
    // For an EPUB `configured` is empty, so the first test already fails and builtInViewer, which
    // has no EPUB answer, is not asked.
    const bool userChoice = !configured.isEmpty() && configured != builtInViewer(type);
    if (userChoice)
        return {QString(), configured};
    const QString installed = installedViewerFor(type);
    if (installed.isEmpty())
        return {QString(), configured};
    return {installed, QString()};
}
