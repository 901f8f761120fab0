#pragma once
// The cover picture of a book, as the bytes of an image file (JPEG, PNG...):
// the FB2 coverpage picture, the EPUB's cover image, a PDF's first page.
// Decoding is left to the caller; these only find and extract the bytes.

#include "core/booktype.h"

#include <QByteArray>
#include <QString>

// Largest picture handed on; a real cover is a few hundred kilobytes.
constexpr qint64 maxCoverBytes = 16 * 1024 * 1024;

// The picture the coverpage of an FB2 document points at; empty when there
// is none (or the document breaks off before it).
QByteArray fb2CoverFromXml(const QByteArray &xml);
// Plain or zipped FB2 file.
QByteArray readFb2Cover(const QString &path);
// The image the package document names as the cover (EPUB 3 "cover-image"
// property, EPUB 2 <meta name="cover">, or an image item called cover).
QByteArray readEpubCover(const QString &path);

// By the book's type; a PDF's first page is rendered `pixels` wide and high
// at most, by the probe in its child process. Empty for the other types and
// whenever there is no cover; `problem` then says why when there is a reason
// worth logging.
QByteArray readBookCover(const QString &path, BookType type, int pixels, QString *problem = nullptr);
