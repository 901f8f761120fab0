#pragma once
// Bounded zlib inflation for compressed data that comes from outside (a
// stored setting, a book's metadata block): a declared size is not trusted.

#include <QByteArray>

// Inflates a zlib stream (with its header) whole; bytes behind the end of
// the stream are ignored. Empty when the stream is damaged, ends early or
// would inflate past `cap` bytes.
QByteArray inflateCapped(const QByteArray &zlibStream, qsizetype cap);
