#include "books/fb2archive.h"

#include "books/cappedbuffer.h"
#include "core/logging.h"
#include "zip/unzip.h"

#include <QBuffer>

Fb2Archive::Fb2Archive()
    : m_zip(std::make_unique<UnZip>())
{
}

Fb2Archive::~Fb2Archive() = default;

bool Fb2Archive::looksZipped(const QByteArray &content)
{
    return content.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

Fb2Archive::Result Fb2Archive::open(const QByteArray &content)
{
    m_books.clear();
    auto *device = new QBuffer; // owned by the archive from here on
    device->setData(content);
    const UnZipResult opened = m_zip->open(device);
    if (opened != UnZipResult::Ok && opened != UnZipResult::PartlyDamaged)
        return Result::NotReadable;
    // A folder entry or a cover picture may come first: only the names say
    // which members are books.
    for (const QString &name : m_zip->entryNames()) {
        if (name.endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive))
            m_books.append(name);
    }
    return m_books.isEmpty() ? Result::NoBook : Result::Ok;
}

Fb2Archive::Result Fb2Archive::unpack(const QString &member, qint64 cap, QByteArray &fb2)
{
    // The directory's size is checked first: no point inflating 64 MB to
    // learn what it already says.
    for (const ZipEntry &entry : m_zip->entries()) {
        if (entry.name == member && entry.uncompressedSize > quint64(cap))
            return Result::TooLarge;
    }
    CappedBuffer out(cap);
    out.open(QIODevice::WriteOnly);
    if (m_zip->extractEntry(member, &out) != UnZipResult::Ok) {
        qCDebug(lcBooks) << "Cannot extract" << member << (out.overflowed() ? "(larger than the cap)" : "");
        return out.overflowed() ? Result::TooLarge : Result::Damaged;
    }
    fb2 = out.data();
    return Result::Ok;
}
