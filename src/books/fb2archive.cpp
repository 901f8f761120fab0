/*
 * Finds the FB2 books in a ZIP held in memory and inflates them one at a time. A call to open
 * comes first: it lists the members whose names end in .fb2 and notes each one's place in the
 * directory, which unpack then uses to check the declared size and extract. The method describe
 * turns a result into text for the user, and for Unsupported it draws on the name and method that
 * open kept.
 */
#include "books/fb2archive.h"

#include "books/cappedbuffer.h"
#include "books/fb2parser.h"
#include "core/logging.h"
#include "zip/unzip.h"

#include <QBuffer>
#include <QCoreApplication>

namespace {

class Fb2ArchiveText
{
    Q_DECLARE_TR_FUNCTIONS(Fb2Archive)
};

// The methods that ZIP tools offer besides deflate and store.
QString methodName(quint16 method)
{
    switch (method) {
    case 9:
        return QStringLiteral("deflate64");
    case 12:
        return QStringLiteral("bzip2");
    case 14:
        return QStringLiteral("LZMA");
    case 93:
        return QStringLiteral("Zstandard");
    case 95:
        return QStringLiteral("XZ");
    case 98:
        return QStringLiteral("PPMd");
    default:
        return QString::number(method);
    }
}

} // namespace

Fb2Archive::Fb2Archive()
    : m_zip(std::make_unique<UnZip>())
{
}

// Defined here, where UnZip is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
Fb2Archive::~Fb2Archive() = default;

bool Fb2Archive::looksZipped(const QByteArray &content)
{
    // An archive with no members starts with a different signature, so it gives false here.
    return content.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

Fb2Archive::Result Fb2Archive::open(const QByteArray &content)
{
    m_books.clear();
    m_entries.clear();
    m_unsupportedBook.clear();
    auto *device = new QBuffer; // owned by the archive from here on
    device->setData(content);
    const UnZipResult opened = m_zip->open(device);
    // A partly damaged archive is still listed; a member that cannot be extracted is reported
    // later, by unpack.
    if (opened != UnZipResult::Ok && opened != UnZipResult::PartlyDamaged)
        return Result::NotReadable;
    // A folder entry or a cover picture may come first: only the names say
    // which members are books.
    const QStringList names = m_zip->entryNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive)) {
            m_books.append(names.at(i));
            // Runs parallel to m_books: for cover.jpg, a.fb2, b.FB2 the books are a.fb2 and b.FB2
            // and the entries 1 and 2.
            m_entries.append(i);
        }
    }
    if (!m_books.isEmpty())
        return Result::Ok;
    for (const ZipEntry &entry : m_zip->unsupportedEntries()) {
        if (entry.name.endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive)) {
            m_unsupportedBook = entry.name;
            m_unsupportedMethod = entry.method;
            return Result::Unsupported;
        }
    }
    return Result::NoBook;
}

Fb2Archive::Result Fb2Archive::unpack(const QString &member, qint64 cap, QByteArray &fb2)
{
    // An unknown name gives index -1, which the other overload answers with Damaged; a repeated
    // name gives its first member.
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
    // The size in the directory may be false, so the output is capped as well; overflowed then
    // tells too large from damaged.
    CappedBuffer out(cap);
    out.open(QIODevice::WriteOnly);
    if (m_zip->extractEntry(index, &out) != UnZipResult::Ok) {
        qCDebug(lcBooks) << "Cannot extract" << m_books.at(book) << (out.overflowed() ? "(larger than the cap)" : "");
        return out.overflowed() ? Result::TooLarge : Result::Damaged;
    }
    fb2 = out.data();
    return Result::Ok;
}

QString Fb2Archive::describe(Result result, const QString &member) const
{
    switch (result) {
    case Result::Ok:
        return QString();
    case Result::NotReadable:
        return Fb2ArchiveText::tr("not a readable ZIP archive");
    case Result::NoBook:
        return Fb2ArchiveText::tr("the archive holds no FB2 book");
    case Result::Unsupported:
        return Fb2ArchiveText::tr(
            "%1 inside the archive is compressed with %2; only deflate and store can be read")
            .arg(m_unsupportedBook, methodName(m_unsupportedMethod));
    case Result::TooLarge:
        return Fb2ArchiveText::tr("%1 inside the archive is larger than %2 MB")
            .arg(member)
            .arg(maxFb2Bytes / (1024 * 1024));
    case Result::Damaged:
        return Fb2ArchiveText::tr("%1 inside the archive cannot be unpacked").arg(member);
    }
    return QString();
}
