#pragma once
// How an FB2 book's authors are written wherever the program shows or
// records them: the panel, the information frame, the reader's records,
// `shelfwise info` and the converted book.

#include <QString>
#include <QStringList>

// The name parts of one title-info author, as the book gives them.
struct Fb2AuthorParts
{
    QString first;
    QString middle;
    QString last;
    QString nickname;
};

// First, middle and last name joined by single blanks, empty parts left
// out; the nickname when all three are empty. White space inside a part is
// made single blanks.
QString fb2AuthorName(const Fb2AuthorParts &parts);

// Several authors as one text, " & " between them; empty names left out.
QString joinFb2Authors(const QStringList &names);
