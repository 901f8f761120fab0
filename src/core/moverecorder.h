#pragma once
// Told of each file or folder the program itself renames or moves, so that
// the reader's next collection update knows which book has a new name. The
// file operations call it; what is kept of it is the receiver's business.

#include <QString>

class MoveRecorder
{
public:
    virtual ~MoveRecorder() = default;
    // Absolute paths; the entry is at `to` now and no longer at `from`.
    virtual void moved(const QString &from, const QString &to) = 0;
};
