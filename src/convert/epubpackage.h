#pragma once
// The package documents of an EPUB 2 book (container, OPF, NCX) and its
// style sheet, written from an assembled EpubBook.

#include "convert/epubbook.h"

#include <QByteArray>

QByteArray epubContainerXml();
QByteArray epubContentOpf(const EpubBook &book);
QByteArray epubTocNcx(const EpubBook &book);
// The converter's rules for the elements it writes, then the user's styles,
// which win where both set the same property.
QByteArray epubStyleSheet(const QString &userStyles);
