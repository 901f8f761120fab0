#pragma once
// The demo's PRS-T storage: an internal memory laid out as a PRS-T1 keeps
// it, with a books.db that knows some of its books.

#include <QString>

namespace DemoReader {

// Makes the storage under `root` from the demo's sample books; false with
// the reason in `error`.
bool makePrstStorage(const QString &root, QString *error);

} // namespace DemoReader
