/*
 * Turns result codes into text for failed comparisons, opens and extracts archives in memory, and
 * runs outside programs to collect their exit code and output.
 */
#include "ziptesthelpers.h"

// Qt Test frees the returned text with delete[], hence the qstrdup copy. The names are found by
// number, so they must stay in the order of the enum's values.
char *toString(UnZipResult result)
{
    static const char *const names[]
        = {"Ok", "CannotOpen", "PartlyDamaged", "Damaged", "NotFound", "ReadError", "WriteError", "SeekError",
            "NoDevice", "NotAnArchive", "HeaderMismatch", "DecompressError", "DecryptFailed"};
    const int i = int(result);
    return qstrdup(i >= 0 && i < int(std::size(names)) ? names[i] : "UnZipResult(?)");
}

char *toString(ZipResult result)
{
    return qstrdup(QByteArray("ZipResult(" + QByteArray::number(int(result)) + ')').constData());
}

UnZipResult openBytes(UnZip &unzip, const QByteArray &bytes)
{
    auto *buffer = new QBuffer;
    buffer->setData(bytes);
    return unzip.open(buffer);
}

UnZipResult extractToBytes(UnZip &unzip, const QString &name, QByteArray *content)
{
    content->clear();
    QBuffer out(content);
    out.open(QIODevice::WriteOnly);
    return unzip.extractEntry(name, &out);
}

ToolRun runTool(
    const QString &program, const QStringList &arguments, const QString &workDir, const QByteArray &input)
{
    ToolRun run;
    if (QStandardPaths::findExecutable(program).isEmpty())
        return run;
    QProcess process;
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return run;
    run.started = true;
    if (!input.isEmpty())
        process.write(input);
    // Closing the input gives a tool that reads it an end of file; otherwise it could wait until
    // the two-minute limit.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // A crashed tool gives -1 with started still true.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}
