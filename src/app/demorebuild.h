#pragma once
// Stands in for the reader making its database anew (after the user deleted
// it, or a reset): every book recorded again under a new id, with no
// reading state, no collections and no notes. For trying the history's way
// back by hand.

#include <QString>
#include <QStringList>

namespace DemoReader {

// Rebuilds the database of every demo storage in `roots` as the reader
// would; false with the reason.
bool rebuildDatabases(const QStringList &roots, QString *error);

} // namespace DemoReader
