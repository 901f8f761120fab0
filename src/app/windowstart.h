#pragma once
// Starting the window from the command line: its options, whether a display
// can be reached, the application object and the translators.

#include <QString>
#include <QStringList>

#include <memory>

class QApplication;
class QCoreApplication;
class QTranslator;

struct WindowOptions
{
    bool demo = false;
    bool demoRebuild = false; // --demo-rebuild: the demo's databases made anew first, as the reader would
    QStringList devices; // --device DIR, in the order given
};

enum class WindowArguments { Window, Help, Version, Invalid };

// `args` is the whole command line, the program name first. On Invalid,
// `error` says which word was not understood.
WindowArguments parseWindowArguments(const QStringList &args, WindowOptions *options, QString *error);

// False, with the reason, when the window could not possibly appear (no
// display named on a system that needs one).
bool displayAvailable(const QStringList &args, QString *reason);

// The application object. When the windowing system cannot be reached after
// all, the process ends here with a one-line message and exit code 1.
std::unique_ptr<QApplication> createWindowApplication(int &argc, char **argv);

// The locale of the window's texts: the "language" setting's ("en", "ru"),
// or `system` when it names none.
QString windowLocale(const QString &language, const QString &system);

// Qt's own texts and the program's, in the language of the settings or else
// of the system locale. `plurals` carries the English plural forms of counted
// texts ("1 file", "2 files"): installed first, it answers whatever the
// locale's catalogue does not.
void installTranslators(
    QApplication &app, QTranslator &qtTranslator, QTranslator &ownTranslator, QTranslator &plurals);
// The English plural forms alone, for the headless commands.
bool installPlurals(QCoreApplication &app, QTranslator &plurals);
