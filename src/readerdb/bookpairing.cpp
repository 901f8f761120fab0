#include "readerdb/bookpairing.h"

#include <QHash>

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
    // Only records and files of one size can match: compare within sizes,
    // not every record with every file.
    QHash<qint64, QList<int>> recordsBySize;
    for (int r = 0; r < records.size(); ++r) {
        qint64 size = 0;
        if (readSize(records.at(r).size, size))
            recordsBySize[size].append(r);
    }
    QList<int> matchOfFile(files.size(), -1); // -1 none, -2 several
    QHash<int, int> matchOfRecord; // record -> file, -2 several
    for (int f = 0; f < files.size(); ++f) {
        const auto candidates = recordsBySize.constFind(files.at(f).size);
        if (candidates == recordsBySize.constEnd())
            continue;
        for (int r : *candidates) {
            if (!matches(records.at(r), files.at(f)))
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
