#include "app/windowstart.h"
#include "core/settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Options the toolkit itself takes from the command line (it removes them
// before the program sees its arguments); they must not count as typos.
const char *const kToolkitValueOptions[]
    = {"platform", "platformpluginpath", "platformtheme", "plugin", "style", "stylesheet", "session",
        "display", "geometry", "qwindowgeometry", "qwindowtitle", "qwindowicon", "name", "title"};
const char *const kToolkitFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString gPlatformProblem; // the first complaint of the platform plugin
QtMessageHandler gPreviousHandler = nullptr;

// While the application object is made, the platform plugin's warnings and
// its fatal error (which would abort with a core dump) become one line.
void startupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool platform = context.category && std::strncmp(context.category, "qt.qpa", 6) == 0;
    if (type == QtFatalMsg) {
        const QString reason
            = gPlatformProblem.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : gPlatformProblem;
        std::fprintf(stderr, "shelfwise: cannot open the window: %s\n", reason.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (platform) {
        if (gPlatformProblem.isEmpty() && type != QtDebugMsg)
            gPlatformProblem = message.section(QLatin1Char('\n'), 0, 0);
        return;
    }
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

// The file dialog's type column asks for these, and the toolkit's Russian
// catalogue for Qt 6 lacks them (their context was renamed), so "Folder"
// stayed English there; the program's catalogue carries them. Listed here
// so that lupdate keeps them.
struct ToolkitText
{
    const char *source;
    const char *comment;
};
[[maybe_unused]] const ToolkitText kToolkitTexts[] = {
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Folder", "All other platforms"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Shortcut", "All other platforms"),
};
[[maybe_unused]] const char *const kToolkitPlainTexts[] = {
    QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "Drive"),
    QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "Unknown"),
};

// Where `cmake --install` puts the translations, relative to the binary so a
// package unpacked anywhere still finds them.
QString installedTranslations()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral(SHELFWISE_TRANSLATIONS_FROM_BIN));
}

} // namespace

WindowArguments parseWindowArguments(const QStringList &args, WindowOptions *options, QString *error)
{
    QCommandLineParser parser;
    // "-platform xcb" is one option, as the toolkit reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList {QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList {QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption demo(QStringLiteral("demo"));
    const QCommandLineOption demoRebuild(QStringLiteral("demo-rebuild"));
    const QCommandLineOption device(QStringLiteral("device"), QString(), QStringLiteral("DIR"));
    parser.addOptions({help, version, demo, demoRebuild, device});
    for (const char *name : kToolkitValueOptions)
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    for (const char *name : kToolkitFlagOptions)
        parser.addOption(QCommandLineOption(QLatin1String(name)));

    if (!parser.parse(args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString &name = unknown.constFirst();
            *error = QStringLiteral("unknown option: %1%2")
                         .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
        } else {
            *error = parser.errorText();
        }
        return WindowArguments::Invalid;
    }
    if (parser.isSet(help))
        return WindowArguments::Help;
    if (parser.isSet(version))
        return WindowArguments::Version;
    const QStringList words = parser.positionalArguments();
    if (!words.isEmpty()) {
        *error = QStringLiteral("unknown command: %1").arg(words.constFirst());
        return WindowArguments::Invalid;
    }
    options->demoRebuild = parser.isSet(demoRebuild);
    options->demo = parser.isSet(demo) || options->demoRebuild;
    options->devices = parser.values(device);
    return WindowArguments::Window;
}

bool displayAvailable(const QStringList &args, QString *reason)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // A platform named outright (offscreen, vnc...) is the user's choice.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || args.contains(QStringLiteral("-platform"))
        || args.contains(QStringLiteral("--platform")))
        return true;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        *reason = QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                                 "'shelfwise --help' lists the commands that need none");
        return false;
    }
#else
    Q_UNUSED(args);
    Q_UNUSED(reason);
#endif
    return true;
}

std::unique_ptr<QApplication> createWindowApplication(int &argc, char **argv)
{
    gPreviousHandler = qInstallMessageHandler(startupMessageHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(gPreviousHandler);
    gPlatformProblem.clear();
    return app;
}

namespace {

// Where the program's catalogues may come from: beside the executable when
// it runs in the build tree it was built in, else where an installation
// keeps them. Never the working directory, nor any path that depends on it:
// a catalogue put there by someone else would speak for the program.
QString ownTranslationsDir()
{
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString buildBin = QDir(QStringLiteral(SHELFWISE_BUILD_BIN_DIR)).canonicalPath();
    if (!buildBin.isEmpty() && QDir(binDir).canonicalPath() == buildBin)
        return binDir;
    return installedTranslations();
}

bool loadOwn(QTranslator &translator, const QString &name)
{
    const QString dir = ownTranslationsDir();
    return QDir::isAbsolutePath(dir) && translator.load(name, dir);
}

} // namespace

bool installPlurals(QCoreApplication &app, QTranslator &plurals)
{
    return loadOwn(plurals, QStringLiteral("shelfwise_en")) && app.installTranslator(&plurals);
}

QString windowLocale(const QString &language, const QString &system)
{
    if (language == QLatin1String("en"))
        return QStringLiteral("en_US");
    if (language == QLatin1String("ru"))
        return QStringLiteral("ru_RU");
    return system;
}

void installTranslators(
    QApplication &app, QTranslator &qtTranslator, QTranslator &ownTranslator, QTranslator &plurals)
{
    installPlurals(app, plurals);
    // The language chosen in the settings, else the system's.
    settings().loadSettings();
    const QString locale = windowLocale(settings().language, QLocale::system().name());
    if (locale != QLocale::system().name())
        QLocale::setDefault(QLocale(locale));
    if (qtTranslator.load(QStringLiteral("qt_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    // An English locale has its texts already, and its plurals above.
    if (!locale.startsWith(QLatin1String("en")) && loadOwn(ownTranslator, QStringLiteral("shelfwise_") + locale))
        app.installTranslator(&ownTranslator);
}
