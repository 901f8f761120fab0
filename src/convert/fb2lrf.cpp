#include "convert/fb2lrf.h"

#include "convert/externaltools.h"
#include "convert/fb2lrfcommand.h"
#include "convert/fb2lrflog.h"
#include "convert/tooloutput.h"
#include "core/logging.h"
#include "core/replacefile.h"
#include "core/settings.h"
#include "core/workfiles.h"
#include "core/writeall.h"
#include "platform/toolgroup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

// How long one wait for output lasts before the log window gets its events
// and the cancel flag is looked at.
constexpr int kPollMs = 100;
// A cancelled tool gets this long to end on SIGTERM before it is killed.
constexpr int kTerminateGraceMs = 3000;

enum class RunEnd { Finished, Crashed, Cancelled, TimedOut };

// The tool and everything it started: a converter that runs helpers of its
// own leaves none of them working on.
void stopProcess(QProcess &process, Platform::ToolGroup &group)
{
    group.terminate();
    if (!process.waitForFinished(kTerminateGraceMs)) {
        group.kill();
        process.waitForFinished(-1);
    }
    group.release();
}

// Pumps the tool's output into `output` until it ends, the user cancels or
// the time limit (0 = none) has passed.
RunEnd waitForTool(
    QProcess &process, Platform::ToolGroup &group, ToolOutput &output, LogSink &log, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        process.waitForReadyRead(kPollMs);
        output.add(process.readAll());
        if (process.state() == QProcess::NotRunning)
            break;
        log.pump();
        if (log.isCancelled()) {
            stopProcess(process, group);
            return RunEnd::Cancelled;
        }
        if (limitMs > 0 && clock.elapsed() > limitMs) {
            stopProcess(process, group);
            return RunEnd::TimedOut;
        }
    }
    output.add(process.readAll());
    if (process.exitStatus() != QProcess::CrashExit)
        return RunEnd::Finished;
    // A signal sent to the tool's group from outside while the user asked to
    // stop ended it because of that ask, not by a crash of its own.
    return log.isCancelled() ? RunEnd::Cancelled : RunEnd::Crashed;
}

// A failed run leaves no half-written destination behind; one that was there
// before the run is not the tool's and stays.
void removeUnfinished(const QString &destination, bool existedBefore)
{
    if (!existedBefore && QFileInfo::exists(destination) && !QFile::remove(destination))
        qCWarning(lcConvert) << "cannot remove the unfinished" << destination;
}

bool moveIntoPlace(const QString &output, const QString &destination, Fb2LrfLog &lines, LogSink &log)
{
    lines.move(output, destination);
    log.pump();
    // Written as a new file in its folder: a link standing at the name is
    // replaced, not written through.
    QFile produced(output);
    ReplacingFile target(destination);
    if (!produced.open(QIODevice::ReadOnly)) {
        lines.copyFailed(produced.errorString());
        return false;
    }
    if (!target.open()) {
        lines.copyFailed(target.errorString());
        return false;
    }
    for (;;) {
        const QByteArray chunk = produced.read(1 << 20);
        if (chunk.isEmpty())
            break;
        if (!writeAll(target.device(), chunk)) {
            lines.copyFailed(target.errorString());
            return false;
        }
    }
    if (produced.error() != QFileDevice::NoError) {
        lines.copyFailed(produced.errorString());
        return false;
    }
    if (!target.commit()) {
        lines.copyFailed(target.errorString());
        return false;
    }
    produced.close();
    if (!produced.remove()) {
        lines.removeFailed(produced.errorString());
        return false;
    }
    lines.moved();
    log.pump();
    return true;
}

} // namespace

bool convertFb2ToLrf(const QString &source, const QString &destination, LogSink &log)
{
    return convertFb2ToLrfWithin(source, destination, log, qMax(0, settings().fb2lrf_timeout) * qint64(60));
}

bool convertFb2ToLrfWithin(
    const QString &sourcePath, const QString &destinationPath, LogSink &log, qint64 limitSeconds)
{
    const QString source = QFileInfo(sourcePath).absoluteFilePath();
    const QString destination = QFileInfo(destinationPath).absoluteFilePath();
    const Settings &s = settings();
    Fb2LrfLog lines(log);
    const bool destinationExisted = QFileInfo::exists(destination);
    const Fb2LrfTool tool = fb2LrfTool(s);
    if (!isValidFb2LrfTemplate(tool.commandTemplate)) {
        lines.badTemplate();
        lines.fail();
        return false;
    }

    QString output = destination;
    // The tool writes into a directory of this run's own: a file of the same
    // name already in the temporary directory is neither overwritten nor taken
    // for the book, and a failed run leaves nothing behind.
    std::optional<QTemporaryDir> work;
    if (s.fb2lrf_usetmp) {
        if (!QFileInfo(s.fb2lrf_tmp_dir).isDir()) {
            lines.missingTempDir(s.fb2lrf_tmp_dir);
            lines.fail();
            return false;
        }
        work.emplace(WorkFiles::templatePath(s.fb2lrf_tmp_dir, QStringLiteral("lrf"), false));
        if (!work->isValid()) {
            lines.workDirNotCreated(s.fb2lrf_tmp_dir, work->errorString());
            lines.fail();
            return false;
        }
        output = work->filePath(QFileInfo(destination).fileName());
    }

    const Fb2LrfCommand command = buildFb2LrfCommand(
        tool.commandTemplate, {tool.program, s.fb2lrf_styles_file, s.fb2lrf_tmp_dir, source, output});
    QProcess process;
    Platform::ToolGroup group;
    Platform::ToolGroup::prepare(process);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setEnvironment(
        mergeFb2LrfEnvironment(QProcess::systemEnvironment(), s.fb2lrf_env, s.fb2lrf_override_env));
    process.start(command.program, command.arguments, QIODevice::ReadOnly);
    if (s.fb2lrf_show_cmd) {
        lines.command(command.displayText());
        log.pump();
    }
    if (!process.waitForStarted(-1)) {
        lines.notStarted(command.program, command.arguments, process.errorString());
        log.pump();
        lines.fail();
        return false;
    }

    group.watch(process.processId());

    ToolOutput toolOutput(log, !s.fb2lrf_show_on_error, s.fb2lrf_show_cmd);
    const RunEnd end = waitForTool(process, group, toolOutput, log, limitSeconds * 1000);
    // What the tool left running ends with it.
    group.release();
    toolOutput.finish();
    if (end != RunEnd::Finished || process.exitCode() != 0) {
        lines.lineEnd();
        log.appendText(toolOutput.collected());
        log.pump();
        if (end == RunEnd::Cancelled)
            lines.cancelled();
        else if (end == RunEnd::TimedOut)
            lines.timedOut(limitSeconds);
        else if (end == RunEnd::Crashed)
            lines.crashed();
        else
            lines.exitCode(process.exitCode());
        removeUnfinished(destination, destinationExisted);
        return false;
    }
    // A tool may end well and still have written nothing.
    if (!QFileInfo(output).isFile()) {
        lines.noOutput(output);
        return false;
    }

    lines.ok();
    if (!s.fb2lrf_usetmp) {
        lines.lineEnd();
        log.pump();
        return true;
    }
    if (moveIntoPlace(output, destination, lines, log))
        return true;
    // The log names where the converted book is: it stays there.
    if (QFileInfo::exists(output))
        work->setAutoRemove(false);
    return false;
}
