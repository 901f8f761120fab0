#include "core/orderfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// An order file of a real directory is a few kilobytes; past this much we stop reading.
constexpr qint64 kMaxOrderBytes = 64 * 1024 * 1024;
// No file system allows a longer name (255 UTF-16 units or bytes); a longer
// line cannot match an entry and is skipped without being kept in memory.
constexpr int kMaxLineBytes = 4096;

// Splits the file into lines, skipping over-long ones as they stream past.
QList<QByteArray> readLines(QFile &file)
{
    QList<QByteArray> lines;
    QByteArray line;
    bool skipping = false;
    qint64 total = 0;
    char buffer[64 * 1024];
    while (total < kMaxOrderBytes) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        total += n;
        for (qint64 i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                if (!skipping)
                    lines.append(line);
                line.clear();
                skipping = false;
            } else if (!skipping) {
                line.append(c);
                if (line.size() > kMaxLineBytes) {
                    skipping = true;
                    line.clear();
                }
            }
        }
    }
    if (!skipping && !line.isEmpty())
        lines.append(line);
    return lines;
}

bool writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // Unbuffered: with a buffer, a failing final flush on a full card is lost
    // and commit() would replace the old file with an empty one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

namespace OrderFile {

bool isIndexFile(const QString &name)
{
    return name == orderFileName() || name == nameFileName();
}

QStringList readOrder(const QString &dir)
{
    QFile file(QDir(dir).filePath(orderFileName()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = readLines(file);
    if (!lines.isEmpty() && lines.first().startsWith("\xEF\xBB\xBF"))
        lines.first().remove(0, 3);
    QStringList names;
    for (const QByteArray &bytes : lines) {
        const QString name = QString::fromUtf8(bytes).trimmed();
        if (!name.isEmpty() && !isIndexFile(name))
            names.append(name);
    }
    return names;
}

QString collectionName(const QString &dir)
{
    QFile file(QDir(dir).filePath(nameFileName()));
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        QString line = QString::fromUtf8(file.readLine(64 * 1024));
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        return line.trimmed();
    }
    return QFileInfo(QDir::cleanPath(dir)).fileName();
}

bool writeOrder(const QString &dir, const QStringList &names, QString *error)
{
    QByteArray data;
    for (const QString &name : names) {
        data += name.toUtf8();
        data += '\n';
    }
    return writeAtomically(QDir(dir).filePath(orderFileName()), data, error);
}

bool writeName(const QString &dir, const QString &name, QString *error)
{
    return writeAtomically(QDir(dir).filePath(nameFileName()), name.toUtf8(), error);
}

} // namespace OrderFile
