#pragma once
// The package side of a converted book, read from the FB2 description and
// binaries: title, authors, language, genres, a stable identifier, images
// with their true media types, and the cover.

#include "convert/epubbook.h"
#include "convert/fb2tree.h"

#include <QHash>

class Fb2EpubReport;

// `source` is the FB2 text as read, for the identifier of a book without one;
// `fallbackTitle` names a book without a title. Returns the map from FB2
// binary ids to indexes into book.images. A binary that is no whole picture
// is left out, with a line in `report` when there is one.
QHash<QString, int> readEpubMetadata(const Fb2Tree &tree, const QByteArray &source, const QString &fallbackTitle,
    EpubBook &book, Fb2EpubReport *report = nullptr);

// The book's identifier: a UUID id as it is, any other id as a name-based
// UUID of it, no id as a name-based UUID of the whole text.
QString epubIdentifier(const QString &documentId, const QByteArray &source);
// A valid language tag as it is; otherwise "ru" for a mostly Cyrillic text, else "en".
QString epubLanguage(const QString &lang, const QString &text);
// "image/png", "image/jpeg" or "image/gif" by the data's signature; empty for anything else.
QString imageMediaType(const QByteArray &data);
// Whether a picture of that type has its header and its end marker.
bool imageLooksWhole(const QByteArray &data, const QString &mediaType);
