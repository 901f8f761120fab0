/*
 * Turns a book's cover bytes into a picture that fits a box and caches the results. loadCover
 * fetches the bytes and hands them to decodeCover, which answers every failure with a null image.
 * CoverCache stores such null images like any other, so find() can report a known absence.
 */
#include "ui/covers.h"

#include "books/bookcover.h"
#include "core/logging.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

QImage decodeCover(const QByteArray &bytes, const QSize &box, QString *problem)
{
    const auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return QImage();
    };
    if (bytes.isEmpty())
        return fail(QString());
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The rotation is applied after scaling, while size() gives the stored size: a 3000 x 4000
    // picture turned by 90 degrees is scaled to 84 x 112, comes out as 112 x 84 and needs the
    // second scaling below.
    reader.setAutoTransform(true);
    // The header tells the size without decoding: a huge picture is refused
    // before a byte of pixels is allocated.
    const QSize size = reader.size();
    if (!size.isValid())
        return fail(QStringLiteral("not a picture: %1").arg(reader.errorString()));
    // Multiplied in 64 bits, because 50,000 x 50,000 already overflows an int.
    if (qint64(size.width()) * size.height() > maxCoverPixels)
        return fail(QStringLiteral("picture of %1 x %2 pixels is too large").arg(size.width()).arg(size.height()));
    if (size.width() > box.width() || size.height() > box.height())
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("damaged picture: %1").arg(reader.errorString()));
    // Some formats ignore the scaled size.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage loadCover(const QString &path, BookType type, const QSize &box)
{
    QString problem;
    const QByteArray bytes = readBookCover(path, type, qMax(box.width(), box.height()), &problem);
    if (bytes.isEmpty()) {
        if (!problem.isEmpty())
            qCDebug(lcBooks) << "No cover for" << path << problem;
        return QImage();
    }
    const QImage image = decodeCover(bytes, box, &problem);
    if (image.isNull())
        qCDebug(lcBooks) << "Cover of" << path << "not shown:" << problem;
    return image;
}

CoverCache::CoverCache(QObject *parent, qint64 maxBytes)
    : QObject(parent)
{
    // Costs are ints, so they count kilobytes: the default 16 MB becomes 16384.
    m_images.setMaxCost(int(qMax<qint64>(1, maxBytes / 1024)));
}

QString CoverCache::keyFor(const QString &path)
{
    const QFileInfo file(path);
    return path + QLatin1Char('\n') + QString::number(file.lastModified().toMSecsSinceEpoch())
        + QLatin1Char('\n') + QString::number(file.size());
}

bool CoverCache::find(const QString &key, QImage *image) const
{
    // The pointer belongs to the cache and a later insert may delete its image, so the caller gets
    // a copy.
    const QImage *found = m_images.object(key);
    if (!found)
        return false;
    *image = *found;
    return true;
}

void CoverCache::insert(const QString &key, const QImage &image)
{
    // The cache owns the new image. A null one has no bytes but still costs 1, so remembered
    // absences count towards the limit too.
    m_images.insert(key, new QImage(image), int(qMax<qint64>(1, image.sizeInBytes() / 1024)));
}
