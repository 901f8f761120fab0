#include "sorting/sortorder.h"

#include "books/getbookinfo.h"
#include "core/orderfile.h"
#include "platform/dirlist.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// A book with the value of each level worked out once: replacing by a
// regular expression inside the comparison would run it n log n times.
struct Keyed
{
    const SortEntry *entry;
    QString text[3];
    qint64 time[3] = {0, 0, 0};
};

// A number in a series as a decimal, compared digit string by digit string,
// so that no length of number loses precision: "01.50" is {"1", "5"}.
struct SeriesNumber
{
    enum Kind { Decimal, Text, Missing } kind = Missing;
    QString whole; // no leading zeros
    QString fraction; // no trailing zeros
    QString text; // of a number that is no decimal
};

SeriesNumber seriesNumber(const QString &written)
{
    SeriesNumber n;
    QString s = written.trimmed();
    if (s.isEmpty())
        return n;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression decimal(QStringLiteral("^([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = decimal.match(s);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        n.kind = SeriesNumber::Text;
        n.text = written.trimmed();
        return n;
    }
    n.kind = SeriesNumber::Decimal;
    n.whole = m.captured(1);
    while (n.whole.startsWith(QLatin1Char('0')))
        n.whole.remove(0, 1);
    n.fraction = m.captured(2);
    while (n.fraction.endsWith(QLatin1Char('0')))
        n.fraction.chop(1);
    return n;
}

int compareNumbers(const SeriesNumber &a, const SeriesNumber &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == SeriesNumber::Text)
        return a.text.compare(b.text);
    if (a.kind == SeriesNumber::Missing)
        return 0;
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int c = a.whole.compare(b.whole))
        return c;
    return a.fraction.compare(b.fraction); // digits only: "" < "05" < "5"
}

bool nameOrderDirsFirst(const SortEntry &a, const SortEntry &b)
{
    if (a.isDir != b.isDir)
        return a.isDir;
    return a.name < b.name;
}

struct KeyedBook
{
    Keyed keys;
    SeriesNumber number;
};

KeyedBook keyed(const SortEntry &e, const SortCriteria &criteria)
{
    KeyedBook kb {{&e, {}, {}}, seriesNumber(e.seriesNumber)};
    Keyed &k = kb.keys;
    for (int i = 0; i < 3; ++i) {
        const SortCriteria::Level &level = criteria.levels[size_t(i)];
        switch (level.key) {
        case SortCriteria::Author:
            k.text[i] = level.rule.apply(e.author);
            break;
        case SortCriteria::Title:
            k.text[i] = level.rule.apply(e.title);
            break;
        case SortCriteria::Date:
            k.time[i] = e.modified;
            break;
        case SortCriteria::Series:
            k.text[i] = level.rule.apply(e.series);
            break;
        case SortCriteria::None:
            break;
        }
    }
    return kb;
}

// The first level whose replaced values differ decides. Comparing raw values
// to find that level but the replaced ones to decide it would not be a strict
// weak ordering once a rule makes two raw values equal.
int compareBooks(const KeyedBook &x, const KeyedBook &y, const SortCriteria &criteria)
{
    const Keyed &a = x.keys;
    const Keyed &b = y.keys;
    for (int i = 0; i < 3; ++i) {
        int c = 0;
        switch (criteria.levels[size_t(i)].key) {
        case SortCriteria::Series:
            // Books without a series go last whichever the direction: they
            // are not the series' end, and a reversed list should not open
            // with them.
            if (a.text[i].isEmpty() != b.text[i].isEmpty())
                return a.text[i].isEmpty() ? 1 : -1;
            c = a.text[i].compare(b.text[i]);
            if (c == 0 && !a.text[i].isEmpty())
                c = compareNumbers(x.number, y.number);
            break;
        case SortCriteria::Author:
        case SortCriteria::Title:
            c = a.text[i].compare(b.text[i]);
            break;
        case SortCriteria::Date:
            c = a.time[i] < b.time[i] ? -1 : (a.time[i] > b.time[i] ? 1 : 0);
            break;
        case SortCriteria::None:
            break;
        }
        if (c != 0)
            return criteria.ascending ? c : -c;
    }
    return 0;
}

} // namespace

namespace Sorting {

// The entries an order file can name: no "." or "..", no name that is not valid UTF-8.
static QList<DirEntry> listEntries(const QString &dir, QString *error)
{
    DirListing listing = Platform::readDirectory(dir);
    if (!listing.ok()) {
        if (error)
            *error = listing.error;
        return {};
    }
    QList<DirEntry> &entries = listing.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                      // The order and name files are never ordered: a second
                      // sort would otherwise differ from the first.
                      [](const DirEntry &e) {
                          return !e.validName || isDotEntry(e.name) || OrderFile::isIndexFile(e.name);
                      }),
        entries.end());
    return entries;
}

QList<SortEntry> readEntries(const QString &dir, BookInfoCache &cache, const SortCriteria &criteria, QString *error)
{
    const bool withDates = criteria.usesDate();
    const bool withSeries = criteria.usesSeries();
    const QList<DirEntry> listed = listEntries(dir, error);
    QList<SortEntry> entries;
    entries.reserve(listed.size());
    const QDir d(dir);
    for (const DirEntry &e : listed) {
        SortEntry s;
        s.name = e.name;
        s.isDir = e.isDir;
        // A directory is never a book, whatever its name: the plain readers
        // would take "Notes.txt/" for one.
        const BookType type = e.isDir ? NotBook : bookType(e.name);
        if (type != NotBook) {
            const QString path = d.filePath(e.name);
            BookInfo info;
            if (getBookInfo(info, cache, path, type)) {
                s.isBook = true;
                s.author = info.author;
                s.title = info.title;
                if (withDates)
                    s.modified = QFileInfo(path).lastModified().toMSecsSinceEpoch();
                if (withSeries) {
                    fillBookSeries(info, cache, path, type);
                    s.series = info.series;
                    s.seriesNumber = info.seriesNumber;
                }
            }
        }
        entries.append(s);
    }
    std::sort(entries.begin(), entries.end(),
        [](const SortEntry &a, const SortEntry &b) { return a.name < b.name; });
    return entries;
}

void orderEntries(QList<SortEntry> &entries, const SortCriteria &criteria)
{
    std::vector<SortEntry> others;
    std::vector<KeyedBook> books;
    for (const SortEntry &e : std::as_const(entries)) {
        if (e.isBook)
            books.push_back(keyed(e, criteria));
        else
            others.push_back(e);
    }
    std::stable_sort(others.begin(), others.end(), nameOrderDirsFirst);
    std::stable_sort(books.begin(), books.end(),
        [&criteria](const KeyedBook &a, const KeyedBook &b) { return compareBooks(a, b, criteria) < 0; });

    QList<SortEntry> out;
    out.reserve(entries.size());
    for (SortEntry &e : others)
        out.append(std::move(e));
    for (const KeyedBook &k : books)
        out.append(*k.keys.entry);
    entries = std::move(out);
}

QStringList orderByMetadata(
    const QString &dir, const SortCriteria &criteria, BookInfoCache &cache, QString *error)
{
    QList<SortEntry> entries = readEntries(dir, cache, criteria, error);
    orderEntries(entries, criteria);
    QStringList names;
    names.reserve(entries.size());
    for (const SortEntry &e : std::as_const(entries))
        names.append(e.name);
    return names;
}

QStringList orderByDatabase(
    const QString &dir, const QList<BookInfo> &records, const QString &deviceRoot, QString *error)
{
    QList<DirEntry> entries = listEntries(dir, error);
    std::sort(entries.begin(), entries.end(), [](const DirEntry &a, const DirEntry &b) {
        if (a.isDir != b.isDir)
            return a.isDir;
        return a.name < b.name;
    });

    const QDir d(dir);
    QHash<QString, int> byPath;
    byPath.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        byPath.insert(relativeToDeviceRoot(d.filePath(entries.at(i).name), deviceRoot), i);

    QStringList names;
    names.reserve(entries.size());
    std::vector<bool> taken(size_t(entries.size()), false);
    for (const BookInfo &record : records) {
        const auto it = byPath.constFind(record.path);
        if (it == byPath.cend() || taken[size_t(*it)])
            continue;
        taken[size_t(*it)] = true;
        names.append(entries.at(*it).name);
    }
    for (int i = 0; i < entries.size(); ++i) {
        if (!taken[size_t(i)])
            names.append(entries.at(i).name);
    }
    return names;
}

QString relativeToDeviceRoot(const QString &path, const QString &deviceRoot)
{
    if (!path.startsWith(deviceRoot))
        return path;
    int from = deviceRoot.size();
    while (from < path.size() && path.at(from) == QLatin1Char('/'))
        ++from;
    return path.mid(from);
}

} // namespace Sorting
