#pragma once
// Shared by the converter tests: fixture paths, a converted book read back
// member by member, the words of FB2 and XHTML text, generated books.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

QString convertFixture(const QString &name); // tests/data/convert/NAME
QString booksFixture(const QString &name); // tests/data/books/NAME

// Members of an archive by name, in archive order in `order`.
struct EpubFiles
{
    QStringList order;
    QMap<QString, QByteArray> members;
    QByteArray raw;
    QByteArray member(const QString &name) const { return members.value(name); }
    // The XHTML documents in spine order, read from content.opf.
    QStringList spine() const;
};
EpubFiles readEpub(const QString &path);

// Words of the readable text below FB2 "body" elements, in order.
QStringList fb2BodyWords(const QByteArray &fb2);
// Words of the text of an XHTML document's body.
QStringList xhtmlWords(const QByteArray &xhtml);
// The first word of `expected` not found in order in `actual`, or empty.
QString firstMissingWord(const QStringList &expected, const QStringList &actual);

// An FB2 book whose one section holds `paragraphs` numbered paragraphs, a
// link from the first to the last, and an id on the last.
QByteArray generatedBook(int paragraphs);
