/*
 * Starts a child process under a private home, waits for it to end and packs its exit code and
 * both output streams into a CommandLineRun.
 */
#include "commandline.h"

#include <QProcess>
#include <QTemporaryDir>

QStringList CommandLineRun::errLines() const
{
    return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

CommandLineRun runCommandLine(const QString &program, const QStringList &args, const QStringList &wrapper,
    const QStringList &environment, int timeoutMs)
{
    // Default settings, whoever runs the test.
    static QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    for (const QString &entry : environment) {
        // Split at the first '=', so "A=b=c" sets A to "b=c".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    const QStringList command = wrapper + QStringList {program} + args;
    process.start(command.first(), command.mid(1));
    CommandLineRun r;
    // Also false when the program could not be started. Either way the caller gets exitCode -1 and
    // no output, even if something was printed before the kill.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}
