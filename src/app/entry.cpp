#include "app/entry.h"
#include "app/cli.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTextStream>
#include <cstdio>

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
            QStringList args = QCoreApplication::arguments().mid(2);
            return command->run(args);
        }
    }
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Shelfwise"));
    window.show();
    return app.exec();
}
