#include "app/entry.h"
#include "app/cli.h"
#include "app/demoreader.h"
#include "app/shelfkeeper.h"

#include "platform/drives.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTranslator>

namespace {

// Qt's own texts (standard buttons, file dialogs) in the user's language.
void installQtTranslator(QApplication &app, QTranslator &translator)
{
    const QString name = QStringLiteral("qt_") + QLocale::system().name();
    if (translator.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
}

// The program's texts: shelfwise_<locale>.qm in the working directory, or
// else beside the executable (where the build puts it).
void installOwnTranslator(QApplication &app, QTranslator &translator)
{
    const QString name = QStringLiteral("shelfwise_") + QLocale::system().name();
    if (translator.load(name) || translator.load(name, QCoreApplication::applicationDirPath()))
        app.installTranslator(&translator);
}

int runWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("shelfwise"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Two-panel file manager for the Sony Reader PRS-650."));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Open a simulated reader kept in the user's data folder."));
    const QCommandLineOption device(QStringLiteral("device"),
                                    QStringLiteral("Offer DIR as a drive to the reader search (repeatable)."),
                                    QStringLiteral("DIR"));
    parser.addOption(demo);
    parser.addOption(device);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << "Unknown command: " << parser.positionalArguments().constFirst() << "\n\n"
                            << cliHelpText();
        return 2;
    }
    const QStringList devices = parser.values(device);
    for (const QString &dir : devices)
        Platform::addExtraDrive(QDir(dir).absolutePath());
    if (parser.isSet(demo)) {
        QString error;
        const QStringList demoDrives = DemoReader::prepare(&error);
        if (demoDrives.isEmpty()) {
            QTextStream(stderr) << "Cannot make the demo reader: " << error << "\n";
            return 1;
        }
        for (const QString &dir : demoDrives)
            Platform::addExtraDrive(dir);
    }

    QTranslator qtTranslator;
    QTranslator ownTranslator;
    installQtTranslator(app, qtTranslator);
    installOwnTranslator(app, ownTranslator);

    int code = 0;
    {
        shelfkeeper window;
        window.showAndStart();
        code = app.exec();
    }
    return code;
}

} // namespace

int shelfwiseMain(int argc, char **argv)
{
    if (argc >= 2) {
        const QString first = QString::fromLocal8Bit(argv[1]);
        if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
            QCoreApplication app(argc, argv);
            QTextStream(stdout) << cliHelpText();
            return 0;
        }
        if (const CliCommand *command = findCliCommand(first)) {
            QCoreApplication app(argc, argv);
            // Developer diagnostics would bury a command's own output and its
            // one-line reasons; QT_LOGGING_RULES still turns them on.
            QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.*.debug=false"));
            QStringList args = QCoreApplication::arguments().mid(2);
            return command->run(args);
        }
    }
    return runWindow(argc, argv);
}
