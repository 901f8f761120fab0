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
    m_entries.clear();
    auto *device = new QBuffer; // owned by the archive from here on
    device->setData(content);
    const UnZipResult opened = m_zip->open(device);
    if (opened != UnZipResult::Ok && opened != UnZipResult::PartlyDamaged)
        return Result::NotReadable;
    // A folder entry or a cover picture may come first: only the names say
    // which members are books.
    const QStringList names = m_zip->entryNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive)) {
            m_books.append(names.at(i));
            m_entries.append(i);
        }
    }
    return m_books.isEmpty() ? Result::NoBook : Result::Ok;
}

Fb2Archive::Result Fb2Archive::unpack(const QString &member, qint64 cap, QByteArray &fb2)
{
    return unpack(int(m_books.indexOf(member)), cap, fb2);
}

Fb2Archive::Result Fb2Archive::unpack(int book, qint64 cap, QByteArray &fb2)
{
    if (book < 0 || book >= m_entries.size())
        return Result::Damaged;
    const int index = m_entries.at(book);
    // The directory's size is checked first: no point inflating 64 MB to
    // learn what it already says.
    if (m_zip->entries().at(index).uncompressedSize > quint64(cap))
        return Result::TooLarge;
    CappedBuffer out(cap);
    out.open(QIODevice::WriteOnly);
    if (m_zip->extractEntry(index, &out) != UnZipResult::Ok) {
        qCDebug(lcBooks) << "Cannot extract" << m_books.at(book) << (out.overflowed() ? "(larger than the cap)" : "");
        return out.overflowed() ? Result::TooLarge : Result::Damaged;
    }
    fb2 = out.data();
    return Result::Ok;
}
