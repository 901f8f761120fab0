#include "app/entry.h"
#include "app/cli.h"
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

    for (const QString &dir : options.devices)
        Platform::addExtraDrive(QDir(dir).absolutePath());
    if (options.demo) {
        QString error;
        const QStringList demoDrives = DemoReader::prepare(&error);
        if (demoDrives.isEmpty()) {
            QTextStream(stderr) << "shelfwise: cannot make the demo reader: " << error << "\n";
            return 1;
        }
        if (options.demoRebuild && !DemoReader::rebuildDatabases(demoDrives, &error)) {
            QTextStream(stderr) << "shelfwise: cannot make the demo's databases anew: " << error << "\n";
            return 1;
        }
        for (const QString &dir : demoDrives)
            Platform::addExtraDrive(dir);
    }

    QTranslator qtTranslator;
    QTranslator ownTranslator;
    QTranslator plurals;
    installTranslators(*app, qtTranslator, ownTranslator, plurals);

    int code = 0;
    {
        shelfkeeper window;
        window.showAndStart();
        code = app->exec();
    }
    return code;
}

QStringList arguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

} // namespace

int shelfwiseMain(int argc, char **argv)
{
    const QStringList args = arguments(argc, argv);
    if (args.size() >= 2) {
        if (const CliCommand *command = findCliCommand(args.at(1))) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationVersion(shelfwiseVersion());
            // Developer diagnostics would bury a command's own output and its
            // one-line reasons; QT_LOGGING_RULES still turns them on.
            QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.*.debug=false"));
            // The commands speak English, with English plurals ("1 book", "2 books").
            QTranslator plurals;
            installPlurals(app, plurals);
            return command->run(QCoreApplication::arguments().mid(2));
        }
    }

    // Everything else is the window's command line, read before any display
    // is needed so that --help, --version and typos answer on a bare console.
    WindowOptions options;
    QString error;
    switch (parseWindowArguments(args, &options, &error)) {
    case WindowArguments::Help:
        std::fputs(cliHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    case WindowArguments::Version:
        std::printf("shelfwise %s\n", shelfwiseVersion().toLocal8Bit().constData());
        return 0;
    case WindowArguments::Invalid:
        std::fprintf(stderr, "shelfwise: %s\n\n%s", error.toLocal8Bit().constData(),
            cliHelpText().toLocal8Bit().constData());
        return 2;
    case WindowArguments::Window:
        break;
    }
    if (!displayAvailable(args, &error)) {
        std::fprintf(stderr, "shelfwise: cannot open the window: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return runWindow(argc, argv, options);
}
