#pragma once
// A simulated PRS-650 for trying the program without a reader: an internal
// memory and an SD card with sample books and their database files.

#include <QString>
#include <QStringList>

namespace DemoReader {

// Where the demo lives: "demo-reader" in the user's data location.
QString location();

// The roots of the demo's internal memory and SD card, in that order, made on
// first use (an unfinished earlier attempt is made again). On failure an
// empty list, with the reason in `error`.
QStringList prepare(QString *error = nullptr);

} // namespace DemoReader
