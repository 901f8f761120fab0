#pragma once
// One FB2 author as a reader shows it.

#include <QString>

// First, middle and last name joined by single blanks, empty parts skipped;
// the nickname when all three are empty.
QString fb2AuthorName(const QString &first, const QString &middle, const QString &last, const QString &nickname);
