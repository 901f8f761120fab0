#include "convert/fb2source.h"

#include "books/cappedbuffer.h"
#include "books/fb2parser.h"
#include "zip/unzip.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

class Fb2SourceText
{
    Q_DECLARE_TR_FUNCTIONS(Fb2Source)
};

} // namespace

bool readFb2Source(const QString &path, QByteArray &fb2, QString &reason)
{
    // A FIFO named like a book would block the open, a device never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        reason = Fb2SourceText::tr("not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    if (file.size() > maxFb2Bytes) {
        reason = Fb2SourceText::tr("the book is larger than %1 MB").arg(maxFb2Bytes / (1024 * 1024));
        return false;
    }
    QByteArray content = file.read(file.size());
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    if (content.size() < 4 || qFromLittleEndian<quint32>(content.constData()) != 0x04034B50) {
        fb2 = content;
        return true;
    }
    UnZip archive;
    auto *device = new QBuffer; // owned by the archive from here on
    device->setData(content);
    const UnZipResult opened = archive.open(device);
    const QStringList names = archive.entryNames();
    if ((opened != UnZipResult::Ok && opened != UnZipResult::PartlyDamaged) || names.isEmpty()) {
        reason = Fb2SourceText::tr("not a readable ZIP archive");
        return false;
    }
    if (!extractCapped(archive, names.first(), maxFb2Bytes, fb2)) {
        reason = Fb2SourceText::tr("the book inside the archive cannot be unpacked");
        return false;
    }
    return true;
}
