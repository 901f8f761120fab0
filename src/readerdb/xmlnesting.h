#pragma once
// A cheap byte-level look at how deeply an XML text nests its elements,
// made before the text is handed to QDomDocument.

#include <QByteArray>

// The reader's database nests four or five levels deep; QDomDocument takes
// time that grows with the square of the depth, so a small hostile file
// nested 100,000 deep would take minutes to load.
constexpr int maxDatabaseNesting = 256;

// Offset of the start tag that opens an element deeper than `limit`, or -1.
// Comments, CDATA sections, processing instructions and a DOCTYPE are
// skipped. Text that is not ASCII-compatible (UTF-16 or UTF-32, which the
// reader never writes) is not looked at: the parser judges it alone.
qsizetype findNestingPast(const QByteArray &xml, int limit);
