/*
 * Reads the FB2 books of a file into a list, with errors kept at two levels. The whole file is
 * loaded first, then its leading bytes decide between one plain book and an archive whose members
 * are unpacked and parsed in turn. A fault of the whole file fails the call with a reason, while a
 * fault of one book goes into that book's entry.
 */
#include "books/fb2books.h"

#include "books/fb2archive.h"
#include "books/fb2parser.h"

#include <QFile>

namespace {

bool readWhole(const QString &path, QByteArray &content, QString &reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    if (file.size() > maxFb2Bytes) {
        reason = fb2TooLargeText();
        return false;
    }
    content = file.read(file.size());
    if (file.error() != QFileDevice::NoError || content.size() != file.size()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool readFb2Books(const QString &path, QList<Fb2FileBook> &books, QString &reason)
{
    books.clear();
    QByteArray content;
    if (!readWhole(path, content, reason))
        return false;
    if (!Fb2Archive::looksZipped(content)) {
        Fb2FileBook book;
        if (!readFb2Xml(content, path, book.info, nullptr, &book.error) && book.error.isEmpty())
            book.error = QStringLiteral("cannot read the book's metadata");
        books.append(book);
        return true;
    }
    Fb2Archive archive;
    const Fb2Archive::Result opened = archive.open(content);
    if (opened != Fb2Archive::Result::Ok) {
        reason = archive.describe(opened);
        return false;
    }
    for (const QString &member : archive.books()) {
        Fb2FileBook book;
        book.member = member;
        QByteArray xml;
        const Fb2Archive::Result unpacked = archive.unpack(member, maxFb2Bytes, xml);
        if (unpacked != Fb2Archive::Result::Ok)
            book.error = archive.describe(unpacked, member);
        else if (!readFb2Xml(xml, path + QLatin1Char('/') + member, book.info, nullptr, &book.error)
            && book.error.isEmpty())
            book.error = QStringLiteral("cannot read the book's metadata");
        // Appended even on failure, so one bad member does not hide the others.
        books.append(book);
    }
    return true;
}

bool holdsFb2Books(const QString &path)
{
    QFile file(path);
    // The peek leaves the read position at the start, so readAll below still gets the whole
    // archive.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFb2Bytes || file.peek(4) != "PK\x03\x04")
        return false;
    Fb2Archive archive;
    const Fb2Archive::Result opened = archive.open(file.readAll());
    // Unsupported counts as holding books: a .fb2 member is there, though its compression cannot
    // be read.
    return opened != Fb2Archive::Result::NotReadable && opened != Fb2Archive::Result::NoBook;
}
