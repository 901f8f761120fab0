#include "readerdb/bookpairing.h"

#include <QHash>

#include <algorithm>

namespace {

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Decimal digits only: "0x10", "1e3", " 5" or "-1" are no size the reader wrote.
bool readSize(const QString &text, qint64 &size)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    size = text.toLongLong();
    return true;
}

QString withoutTransliteration(const QString &author)
{
    const bool prefixed
        = author.size() >= 3 && author.at(1) == QLatin1Char(':') && author.at(2) == QLatin1Char(' ');
    return prefixed ? author.mid(3) : author;
}

} // namespace

namespace BookPairing {

QString withoutNumber(const QString &fileName)
{
    int digits = 0;
    while (digits < fileName.size() && fileName.at(digits).isDigit() && fileName.at(digits).unicode() < 128)
        ++digits;
    if (digits > 0 && digits < fileName.size() && fileName.at(digits) == QLatin1Char('-'))
        return fileName.mid(digits + 1);
    return fileName;
}

bool matches(const Record &record, const File &file)
{
    qint64 size = 0;
    if (!readSize(record.size, size) || size != file.size)
        return false;
    const QString recordName = fileNameOf(record.path);
    const QString name = fileNameOf(file.path);
    if (recordName.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    if (withoutNumber(recordName) == withoutNumber(name))
        return true;
    return withoutTransliteration(record.author) == file.author && record.title == file.title;
}

QList<QPair<int, int>> pair(const QList<Record> &records, const QList<File> &files)
{
    // A record can only match a file of its size with the same name (any
    // letter case), the same name without its number, or the same author and
    // title: index the records by each, so that a file meets only those that
    // may match, not every record of its size (thousands of small books can
    // share one size).
    const auto sized = [](qint64 size, const QString &key) -> QString {
        return QString::number(size) + QLatin1Char('\n') + key;
    };
    QHash<QString, QList<int>> byName, byNumberless, byBook;
    for (int r = 0; r < records.size(); ++r) {
        const Record &record = records.at(r);
        qint64 size = 0;
        if (!readSize(record.size, size))
            continue;
        const QString name = fileNameOf(record.path);
        byName[sized(size, name.toCaseFolded())].append(r);
        byNumberless[sized(size, withoutNumber(name))].append(r);
        byBook[sized(size, withoutTransliteration(record.author) + QLatin1Char('\n') + record.title)].append(
            r);
    }
    QList<int> matchOfFile(files.size(), -1); // -1 none, -2 several
    QHash<int, int> matchOfRecord; // record -> file, -2 several
    for (int f = 0; f < files.size(); ++f) {
        const File &file = files.at(f);
        const QString name = fileNameOf(file.path);
        QList<int> candidates = byName.value(sized(file.size, name.toCaseFolded()))
            + byNumberless.value(sized(file.size, withoutNumber(name)))
            + byBook.value(sized(file.size, file.author + QLatin1Char('\n') + file.title));
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (int r : std::as_const(candidates)) {
            if (!matches(records.at(r), file))
                continue;
            matchOfFile[f] = matchOfFile[f] == -1 ? r : -2;
            const auto it = matchOfRecord.find(r);
            if (it == matchOfRecord.end())
                matchOfRecord.insert(r, f);
            else
                *it = -2;
        }
    }
    QList<QPair<int, int>> pairs;
    for (int f = 0; f < files.size(); ++f) {
        const int r = matchOfFile.at(f);
        if (r >= 0 && matchOfRecord.value(r) == f)
            pairs.append({r, f});
    }
    return pairs;
}

} // namespace BookPairing
