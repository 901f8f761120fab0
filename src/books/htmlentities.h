#pragma once
// The named character entities of HTML 4, which books converted from HTML
// use without declaring them: "nbsp" is U+00A0, "mdash" U+2014.

#include <QByteArrayView>

// The character that HTML 4 names `name` (case-sensitive, without '&' and
// ';'), or 0 when it names none.
char32_t htmlEntityCharacter(QByteArrayView name);
