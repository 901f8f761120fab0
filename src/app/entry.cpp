/*
 * Chooses between a console command and the window, and gives the process its exit code.
 * shelfwiseMain() decodes the arguments once and tries the first as a command name; if none
 * matches, the whole line is parsed as window options. Only when those are valid and a display is
 * available does runWindow() create the GUI application, add the extra drives and start the event
 * loop. Each path makes its own application object, so at most one exists in a run.
 */
#include "app/entry.h"
#include "app/cli.h"
#include "app/cli_names.h"
#include "app/cli_output.h"
#include "app/demoreader.h"
#include "app/demorebuild.h"
#include "app/shelfkeeper.h"
#include "app/windowstart.h"

#include "platform/drives.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>

namespace {

int runWindow(int argc, char **argv, const WindowOptions &options)
{
    std::unique_ptr<QApplication> app = createWindowApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("shelfwise"));
    QCoreApplication::setApplicationVersion(shelfwiseVersion());

    // A relative path is resolved against the working directory at start. All extra drives are
    // added before the window is created.
    for (const QString &dir : options.devices)
        Platform::addExtraDrive(QDir(dir).absolutePath());
    if (options.demo) {
        QString error;
        // An empty list is the sign of failure; the reason is then in `error`.
        const QStringList demoDrives = DemoReader::prepare(&error);
        if (demoDrives.isEmpty()) {
            QTextStream(stderr) << "shelfwise: cannot make the demo reader: " << error << "\n";
            return 1;
        }
        // Done before the demo drives are added and the window starts, so the databases are not
        // rewritten under an open window. Without the demo option, demoRebuild has no effect here.
        if (options.demoRebuild && !DemoReader::rebuildDatabases(demoDrives, &error)) {
            QTextStream(stderr) << "shelfwise: cannot make the demo's databases anew: " << error << "\n";
            return 1;
        }
        for (const QString &dir : demoDrives)
            Platform::addExtraDrive(dir);
    }

    // The application keeps only pointers to installed translators, so they must live until exec()
    // has returned.
    QTranslator qtTranslator;
    QTranslator ownTranslator;
    QTranslator plurals;
    installTranslators(*app, qtTranslator, ownTranslator, plurals);

    int code = 0;
    {
        // Widgets must be destroyed before the QApplication; the block ends the window's life as
        // soon as the event loop is over.
        shelfkeeper window;
        window.showAndStart();
        code = app->exec();
    }
    return code;
}

// The arguments as given: a file name that is not UTF-8 keeps its bytes.
QStringList arguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(decodeArgument(QByteArray(argv[i])));
    return args;
}

} // namespace

int shelfwiseMain(int argc, char **argv)
{
    const QStringList args = arguments(argc, argv);
    if (args.size() >= 2) {
        // args.at(0) is the program itself. For "shelfwise history X" the command is looked up as
        // "history" and run() receives only "X".
        if (const CliCommand *command = findCliCommand(args.at(1))) {
            // A core application needs no display, so commands also work over a plain console.
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationVersion(shelfwiseVersion());
            // Developer diagnostics would bury a command's own output and its
            // one-line reasons; QT_LOGGING_RULES still turns them on.
            QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.*.debug=false"));
            // The commands speak English, with English plurals ("1 book", "2 books").
            QTranslator plurals;
            installPlurals(app, plurals);
            const int code = command->run(args.mid(2));
            // The exit code is what finishOutput() returns, which need not be `code`.
            return finishOutput(QStringLiteral("shelfwise ") + args.at(1), code);
        }
    }

    // Everything else is the window's command line, read before any display
    // is needed so that --help, --version and typos answer on a bare console.
    WindowOptions options;
    QString error;
    switch (parseWindowArguments(args, &options, &error)) {
    case WindowArguments::Help:
        writeUtf8(stdout, cliHelpText());
        return finishOutput(QStringLiteral("shelfwise"), CliExit::Done);
    case WindowArguments::Version:
        writeUtf8(stdout, QStringLiteral("shelfwise %1\n").arg(shelfwiseVersion()));
        return finishOutput(QStringLiteral("shelfwise"), CliExit::Done);
    case WindowArguments::Invalid:
        // A bad command line is explained on stderr together with the help, so stdout stays empty.
        writeUtf8(stderr, QStringLiteral("shelfwise: %1\n\n%2").arg(shownText(error), cliHelpText()));
        return CliExit::Usage;
    case WindowArguments::Window:
        break;
    }
    // Asked before a QApplication is made, because Qt ends the process itself when it cannot reach
    // a display; this way the user gets a reason and an ordinary exit code.
    if (!displayAvailable(args, &error)) {
        writeUtf8(stderr, QStringLiteral("shelfwise: cannot open the window: %1\n").arg(error));
        return CliExit::Failed;
    }
    return runWindow(argc, argv, options);
}
