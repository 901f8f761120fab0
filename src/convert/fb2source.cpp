/*
 * open() loads the file into m_content and decides once whether it is an archive; read() then
 * hands out either those bytes or one unpacked member, so it needs a successful open() first. The
 * size cap is applied to the file and again to each unpacked member, since a small archive can
 * hold a large book.
 */
#include "convert/fb2source.h"

#include "books/fb2parser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

class Fb2SourceText
{
    Q_DECLARE_TR_FUNCTIONS(Fb2Source)
};

QString tooLarge()
{
    return Fb2SourceText::tr("the book is larger than %1 MB").arg(maxFb2Bytes / (1024 * 1024));
}

} // namespace

bool Fb2Source::open(const QString &path, QString &reason)
{
    // A FIFO named like a book would block the open, a device never end.
    const QFileInfo info(path);
    // A missing path passes this test on purpose of the order: QFile::open() below then supplies
    // the system's reason.
    if (info.exists() && !info.isFile()) {
        reason = Fb2SourceText::tr("not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    // Checked before reading, so an oversized file is never loaded; a file of exactly maxFb2Bytes
    // is accepted.
    if (file.size() > maxFb2Bytes) {
        reason = tooLarge();
        return false;
    }
    m_content = file.read(file.size());
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    m_zipped = Fb2Archive::looksZipped(m_content);
    if (!m_zipped)
        return true;
    const Fb2Archive::Result opened = m_archive.open(m_content);
    if (opened == Fb2Archive::Result::Ok)
        return true;
    // The same reasons as `info` gives: a book compressed with a method we
    // cannot unpack is named, not reported as no book at all.
    reason = m_archive.describe(opened);
    return false;
}

bool Fb2Source::read(int index, QByteArray &fb2, QString &reason)
{
    if (!m_zipped) {
        fb2 = m_content;
        return true;
    }
    // Needed only for the messages; value() gives an empty name for an index outside the list.
    const QString member = m_archive.books().value(index);
    switch (m_archive.unpack(index, maxFb2Bytes, fb2)) {
    case Fb2Archive::Result::Ok:
        return true;
    case Fb2Archive::Result::TooLarge:
        reason = Fb2SourceText::tr("%1 inside the archive is larger than %2 MB")
                     .arg(member)
                     .arg(maxFb2Bytes / (1024 * 1024));
        return false;
    default:
        reason = Fb2SourceText::tr("%1 inside the archive cannot be unpacked").arg(member);
        return false;
    }
}

bool readFb2Source(const QString &path, QByteArray &fb2, QString &reason)
{
    Fb2Source source;
    // A failed open() skips the read and leaves its reason in place.
    return source.open(path, reason) && source.read(0, fb2, reason);
}
