#pragma once
// Book covers as small pictures for the information frame: decoding with
// bounds on time and memory, and each panel's cache of what was decoded.

#include "core/booktype.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

// A picture larger than this is refused before decoding: a 20,000 x 20,000
// image would take 1.6 GB as pixels.
constexpr qint64 maxCoverPixels = 25 * 1000 * 1000;

// The picture in `bytes`, scaled down to fit `box`; a null image when it is
// no picture, is damaged or too large (with the reason in `problem`).
QImage decodeCover(const QByteArray &bytes, const QSize &box, QString *problem = nullptr);
// The cover of the book at `path` fitted into `box`; null when it has none.
// Reads the file: call it off the interface thread.
QImage loadCover(const QString &path, BookType type, const QSize &box);

// Decoded covers of one panel's books, by path and modification, up to a
// number of bytes. A book without a cover is remembered too (as a null image),
// so its file is not read again at every pass of the cursor.
class CoverCache : public QObject
{
    Q_OBJECT
public:
    explicit CoverCache(QObject *parent = nullptr, qint64 maxBytes = 16 * 1024 * 1024);

    // The key of the file as it is now: a replaced book gets its new cover.
    static QString keyFor(const QString &path);
    // True when known; `image` is then the cover (null for none).
    bool find(const QString &key, QImage *image) const;
    void insert(const QString &key, const QImage &image);
    qint64 totalBytes() const { return qint64(m_images.totalCost()) * 1024; }

private:
    QCache<QString, QImage> m_images; // cost in kilobytes
};
