#pragma once
// Reads an FB2 book whole into memory, plain or zipped. A zipped FB2 may
// hold several books (its members named *.fb2); each is read on its own.

#include "books/fb2archive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Books larger than the book readers' cap (maxFb2Bytes), plain or unpacked,
// are refused: the converter holds a few times the book in memory.
// On failure `reason` says why, for the user.
class Fb2Source
{
public:
    // Reads the file and, when it is a ZIP archive, lists its books.
    bool open(const QString &path, QString &reason);
    bool zipped() const { return m_zipped; }
    // The archive's members that are books; empty for a plain FB2.
    QStringList members() const { return m_archive.books(); }
    // Book `index` (0 for a plain FB2): the file itself or the unpacked member.
    bool read(int index, QByteArray &fb2, QString &reason);

private:
    QByteArray m_content;
    Fb2Archive m_archive;
    bool m_zipped = false;
};

// The first book of the file (as the book's record reads it).
bool readFb2Source(const QString &path, QByteArray &fb2, QString &reason);
