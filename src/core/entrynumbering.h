#pragma once
// Numbering a directory's entries in their listed order ("01-name") and
// taking such numbers off again: which entries are renamed, and to what.

#include <QList>
#include <QString>
#include <QStringList>

struct EntryRename
{
    QString from;
    QString to;
};

// Digits of the numbers for `entries` numbered entries.
int numberingWidth(int entries);

// `name` without a number of the form this program writes: exactly `width`
// digits and a hyphen. Any other leading digits are part of the name.
QString withoutNumber(const QString &name, int width);

// The renames that number the listed entries 1 ... n (`numbered`) or take
// their numbers off; `rows` is the listing as shown. ".." and hidden entries
// (a name starting with ".") get no number, are not counted and are never
// renamed. Entries whose name would not change are left out.
QList<EntryRename> numberingRenames(const QStringList &rows, bool numbered);
