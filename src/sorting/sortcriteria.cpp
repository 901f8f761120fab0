/*
 * Builds the sort criteria, up to three levels of key and rule plus a direction, from the saved
 * settings or from a comma-separated list. The list chooses only the keys and their order;
 * direction and rules still come from the settings.
 */
#include "sorting/sortcriteria.h"

#include "core/settings.h"

#include <QStringList>

namespace {

// The first flag set wins, in the order author, title, date, series: with title and date both true
// the result is Title.
SortCriteria::Key keyOf(bool author, bool title, bool date, bool series)
{
    if (author)
        return SortCriteria::Author;
    if (title)
        return SortCriteria::Title;
    if (date)
        return SortCriteria::Date;
    if (series)
        return SortCriteria::Series;
    return SortCriteria::None;
}

bool uses(const SortCriteria &c, SortCriteria::Key key)
{
    for (const SortCriteria::Level &level : c.levels) {
        if (level.key == key)
            return true;
    }
    return false;
}

} // namespace

SortCriteria SortCriteria::fromSettings(const Settings &s)
{
    SortCriteria c;
    c.levels[0] = {keyOf(s.sort1_author, s.sort1_title, s.sort1_date, s.sort1_series), s.s1_rule};
    c.levels[1] = {keyOf(s.sort2_author, s.sort2_title, s.sort2_date, s.sort2_series), s.s2_rule};
    c.levels[2] = {keyOf(s.sort3_author, s.sort3_title, s.sort3_date, s.sort3_series), s.s3_rule};
    c.ascending = s.sort_order_asc;
    return c;
}

std::optional<SortCriteria> SortCriteria::fromList(const QString &list, const Settings &s, QString *error)
{
    static const struct
    {
        const char *name;
        Key key;
    } names[] = {{"author", Author}, {"title", Title}, {"date", Date}, {"series", Series}};
    const SortCriteria configured = fromSettings(s);
    SortCriteria c;
    c.ascending = configured.ascending;
    const QStringList items = list.split(QLatin1Char(','));
    // An empty list still splits into one empty item, which passes here and is refused below as an
    // unknown criterion.
    if (items.size() > int(c.levels.size())) {
        if (error)
            *error = QStringLiteral("at most three criteria");
        return std::nullopt;
    }
    for (int i = 0; i < items.size(); ++i) {
        const QString item = items.at(i).trimmed().toLower();
        Key key = None;
        for (const auto &n : names) {
            if (item == QLatin1String(n.name))
                key = n.key;
        }
        // The None test comes first, so that an unknown word is not searched for among the levels.
        // Levels filled by earlier items make "title,Title" fail on its second item.
        if (key == None || uses(c, key)) {
            if (error)
                *error = key == None
                    ? QStringLiteral("unknown criterion \"%1\" (author, title, date or series)").arg(items.at(i))
                    : QStringLiteral("%1 is named twice").arg(item);
            return std::nullopt;
        }
        c.levels[size_t(i)].key = key;
        // A rule follows its key, not its position: with Author then Title configured, the list
        // "title" gives level 0 the rule of the second configured level. A key absent from the
        // settings keeps the level's initial rule.
        for (const Level &level : configured.levels) {
            if (level.key == key)
                c.levels[size_t(i)].rule = level.rule;
        }
    }
    return c;
}

bool SortCriteria::usesDate() const
{
    return uses(*this, Date);
}

bool SortCriteria::usesSeries() const
{
    return uses(*this, Series);
}
