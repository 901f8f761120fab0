#pragma once
// Names the reader's storage cannot hold. FAT (and the storage of Windows)
// refuses some characters and a trailing dot or blank, and says only
// "Invalid argument" — or, through some drivers, quietly mangles the name.

#include <QString>

class StorageNames
{
public:
    // Whether the storage holding `dir` refuses such names.
    static bool restricted(const QString &dir);

    // Why `name` cannot go onto restricted storage, for the user: empty when it
    // can. The offending character is named.
    static QString problem(const QString &name);

    // The user's message: "name not allowed on this storage" and the reason.
    static QString message(const QString &problem);
};
