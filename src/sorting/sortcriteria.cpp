#include "sorting/sortcriteria.h"

#include "core/settings.h"

namespace {

SortCriteria::Key keyOf(bool author, bool title, bool date)
{
    if (author)
        return SortCriteria::Author;
    if (title)
        return SortCriteria::Title;
    if (date)
        return SortCriteria::Date;
    return SortCriteria::None;
}

} // namespace

SortCriteria SortCriteria::fromSettings(const Settings &s)
{
    SortCriteria c;
    c.levels[0] = {keyOf(s.sort1_author, s.sort1_title, s.sort1_date), s.s1_rule};
    c.levels[1] = {keyOf(s.sort2_author, s.sort2_title, s.sort2_date), s.s2_rule};
    c.levels[2] = {keyOf(s.sort3_author, s.sort3_title, s.sort3_date), s.s3_rule};
    c.ascending = s.sort_order_asc;
    return c;
}

bool SortCriteria::usesDate() const
{
    for (const Level &level : levels) {
        if (level.key == Date)
            return true;
    }
    return false;
}
