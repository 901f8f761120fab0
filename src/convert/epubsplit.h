#pragma once
// The chapter size past which a chapter is continued in a new file: the
// reader's rendering engine refuses XHTML files over about 300 KB.

#include <QtGlobal>

// A file is closed at the first paragraph boundary after it reaches this
// size, so one more block plus the rewritten links stay under 260 KB.
constexpr qsizetype EpubSplitBytes = 200 * 1024;
constexpr qsizetype EpubMaxChapterBytes = 260 * 1024;
