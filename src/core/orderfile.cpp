#include "core/orderfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// An order file of a real directory is a few kilobytes; anything past this is
// not ours and is not read further.
constexpr qint64 kMaxOrderBytes = 8 * 1024 * 1024;
// No file system allows a longer name; a longer line cannot match an entry.
constexpr int kMaxNameChars = 1024;

bool writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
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
    const QByteArray data = file.read(kMaxOrderBytes);
    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList names;
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.size() > kMaxNameChars)
            continue;
        const QString name = line.toString();
        if (!isIndexFile(name))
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
