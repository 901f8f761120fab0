#pragma once
// The kind of a book file, decided by its name.

#include <QString>

enum BookType { NotBook = 0, Fb2 = 1, Lrf = 2, Pdf = 3, Rtf = 4, Txt = 5, Epub = 6 };

// Case-sensitive suffixes first, then the FB2 patterns of the settings.
BookType bookType(const QString &name);
// Whether the name ends in ".fbz" or matches one of the comma-separated
// patterns of "fb2_pattern".
bool matchesFb2Pattern(const QString &name);
// Same test against a given pattern list (see WildcardList), ignoring case.
bool matchesWildcardList(const QString &name, const QString &patternList);
