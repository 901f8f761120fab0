#pragma once
// Title and author of an RTF document, from its "{\info{\title ...}{\author ...}}" group.

#include <QByteArray>
#include <QString>

struct BookInfo;

// How much of a file is looked at: the info group sits in the header,
// before any text.
constexpr qint64 maxRtfHeaderBytes = 256 * 1024;

struct RtfInfo
{
    QString title;
    QString author;
};

// Reads the info group of `rtf`; "\'xx" is decoded by the "\ansicpg" code
// page, "\uN" as a Unicode character (skipping its "\ucN" fallback).
RtfInfo parseRtfInfo(const QByteArray &rtf);

// Sets the title and the author that the file names (each only when it names
// one); false when it names neither or cannot be read.
bool readRtfInfo(const QString &path, BookInfo &info);
