#pragma once
// Pieces of the rich texts that messages and report lines are made of.

#include <QString>

// A name or path inside rich text: markup characters escaped so it shows as
// typed, spaces made non-breaking so it does not wrap.
QString richPath(const QString &path);
