#pragma once
// What a metadata sort orders books by: up to three levels (author, title,
// modification date or series), each with its replacement rule, and the
// direction.

#include "core/replacerule.h"

#include <QString>

#include <array>
#include <optional>

struct Settings;

struct SortCriteria
{
    enum Key { None, Author, Title, Date, Series };

    struct Level
    {
        Key key = None;
        ReplaceRule rule; // applied to author, title and series texts before comparing
    };

    std::array<Level, 3> levels;
    bool ascending = true;

    // Level N is the author when sortN_author is set, else the title, else
    // the date, else the series, else none.
    static SortCriteria fromSettings(const Settings &s);
    // The criteria named in `list` ("series,title": author, title, date or
    // series, each at most once, up to three) with the direction of `s`;
    // each keeps the rule it has in `s`, none when `s` does not sort by it.
    // Nothing (and the reason in `error`) for a list that names anything
    // else.
    static std::optional<SortCriteria> fromList(const QString &list, const Settings &s, QString *error);
    bool usesDate() const;
    bool usesSeries() const;
};
