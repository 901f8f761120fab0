// Compiled into every test executable: a test run by hand, outside CTest,
// still gets a throw-away home so it never touches the user's own settings,
// and a reader search that sees only the folders the test names, never a
// reader mounted on the machine.

#include <QByteArray>
#include <QCoreApplication>
#include <QTranslator>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

void isolateHome()
{
    // Inherited by the programs a test runs, the command line among them.
    qputenv("SHELFWISE_TEST_OWN_DRIVES", "1");
    if (qEnvironmentVariableIsSet("SHELFWISE_TEST_HOME"))
        return; // CTest already gave this run its own home
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/shelfwise-test-XXXXXX"));
    if (!dir.isValid())
        return;
    dir.setAutoRemove(false);
    const QByteArray home = QFile::encodeName(dir.path());
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("SHELFWISE_TEST_HOME", home);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The English plural forms ("1 file", "2 files"), as the program installs
// them: a test sees the texts a user reads.
void installPlurals()
{
#ifdef SHELFWISE_QM_DIR
    auto *plurals = new QTranslator(QCoreApplication::instance());
    if (plurals->load(QStringLiteral("shelfwise_en"), QStringLiteral(SHELFWISE_QM_DIR)))
        QCoreApplication::installTranslator(plurals);
#endif
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(isolateHome)
Q_COREAPP_STARTUP_FUNCTION(installPlurals)
