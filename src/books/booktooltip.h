#pragma once
// The tool tip a file panel shows for the entry under the mouse: author and
// title of a book (and its page count when the reader database knows it).

#include "books/bookinfo.h"

// Entry `name` of directory `dir`; empty when it is no book or unreadable.
QString bookToolTip(BookInfoCache &cache, const QString &dir, const QString &name);
// What the tip says of a book whose own values are not known yet: its
// name's (author "Unknown", the name without its last suffix).
QString waitingToolTip(const QString &name);
