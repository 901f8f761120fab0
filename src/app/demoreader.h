#pragma once
// A simulated reader for trying the program without one: a PRS-650's
// internal memory and SD card, and a PRS-T's internal memory, with sample
// books and their database files.

#include <QString>
#include <QStringList>

namespace DemoReader {

// Where the demo lives: "demo-reader" in the user's data location.
QString location();

// The roots of the demo's internal memory, SD card and PRS-T storage, in that order, made on
// first use (an unfinished earlier attempt is made again). On failure an
// empty list, with the reason in `error`.
QStringList prepare(QString *error = nullptr);

} // namespace DemoReader
