#pragma once
// An EPUB 2 book assembled in memory from an FB2 document: package
// metadata, the XHTML documents in reading order, images and the table of
// contents, ready to be packed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct EpubDocument
{
    QString fileName; // relative to OEBPS, e.g. "ch0.xhtml"
    QString manifestId;
    QByteArray xhtml;
};

struct EpubImage
{
    QString fileName; // relative to OEBPS, e.g. "images/cover.jpg"
    QString manifestId;
    QString mediaType;
    QByteArray data;
};

struct EpubTocEntry
{
    QString label;
    QString target; // "ch3.xhtml#toc_4"
    QList<EpubTocEntry> children;
};

struct EpubAuthor
{
    QString name; // "First Middle Last"
    QString fileAs; // "Last, First Middle", as catalogues sort
};

struct EpubBook
{
    QString title;
    QList<EpubAuthor> authors;
    QList<EpubAuthor> translators;
    QString language;
    QStringList genres;
    QString identifier;
    QString series; // the title-info sequence, else the publish-info one
    QString seriesIndex; // its number, a plain decimal; empty without one
    QString date; // the book's own date, YYYY[-MM[-DD]]
    QString publisher;
    QString publicationYear; // YYYY
    QStringList isbns;
    QString description; // the annotation as plain text
    QList<EpubDocument> documents; // spine order
    QList<EpubImage> images;
    int coverImage = -1; // index into images, -1 without a cover
    QString coverDocument; // file name of the cover page, empty without one
    QList<EpubTocEntry> toc;
};
