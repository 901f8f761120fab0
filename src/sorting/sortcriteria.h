#pragma once
// What a metadata sort orders books by: up to three levels (author, title or
// modification date), each with its replacement rule, and the direction.

#include "core/replacerule.h"

#include <array>

struct Settings;

struct SortCriteria
{
    enum Key { None, Author, Title, Date };

    struct Level
    {
        Key key = None;
        ReplaceRule rule; // applied to author and title texts before comparing
    };

    std::array<Level, 3> levels;
    bool ascending = true;

    // Level N is the author when sortN_author is set, else the title, else the date, else none.
    static SortCriteria fromSettings(const Settings &s);
    bool usesDate() const;
};
