#pragma once
// How a directory becomes a collection name: enumeration numbers of nested
// directories, concatenation with the parent's name, the replacement rule.

#include <QString>

struct ReplaceRule;

namespace CollectionNames {

// Width of the numbers given to a directory's subdirectories: the decimal
// digits of count + 1, so 9 subdirectories are numbered with two digits.
int childNumberWidth(int subdirectoryCount);

// The enumeration number of a directory: its index zero-padded to `width`,
// after prefix + "." when there is a prefix. Empty when width is 0 (the top
// of the scan has no format).
QString number(const QString &prefix, int index, int width);

// The name without a leading enumeration number ("1.2 Fiction" -> "Fiction").
QString withoutNumber(const QString &name);

struct Options
{
    bool concatenate = false;
    QString separator;
    bool enumerate = false;
    const ReplaceRule *rule = nullptr; // may be null or empty: no rule
};

// The full collection name of a directory whose own name is `base` (its last
// path component or its "index.name"), given the parent's name and this
// directory's enumeration number.
QString compose(
    const QString &base, const QString &parentName, const QString &number, const Options &options);

} // namespace CollectionNames
