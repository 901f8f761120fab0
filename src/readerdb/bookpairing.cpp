#include "readerdb/bookpairing.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QTimeZone>

#include <functional>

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

// Notes that `index` has `key`: the index when it is the first, -2 when not.
void claim(QHash<QString, int> &owners, const QString &key, int index)
{
    const auto it = owners.find(key);
    if (it == owners.end())
        owners.insert(key, index);
    else
        *it = -2;
}

} // namespace

namespace BookPairing {

qint64 timeOfBookDate(const QString &date)
{
    // The reader writes the day with two digits; a hand-made file may not.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QString &format : {QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"),
             QStringLiteral("ddd, d MMM yyyy hh:mm:ss 'GMT'")}) {
        QDateTime time = english.toDateTime(date.trimmed(), format);
        if (time.isValid()) {
            time.setTimeZone(QTimeZone::utc());
            return time.toSecsSinceEpoch();
        }
    }
    return -1;
}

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
    if (withoutTransliteration(record.author) == file.author && record.title == file.title)
        return true;
    return record.time >= 0 && record.time == file.time;
}

QList<QPair<int, int>> pair(const QList<Record> &records, const QList<File> &files)
{
    // Three stages, the surest first: the same name (any letter case), the
    // same name without its number, the same author and title; always with
    // the same size. Each stage pairs a record and a file whose key no other
    // record or file left by the earlier stages shares, so two volumes of
    // one book moved together pair by their names, even though their author
    // and title would pair either with either.
    // The file time comes last: a book renamed without metadata of its own
    // (a TXT takes its title from its name) has nothing else to go by. An
    // empty key takes no part in a stage.
    using Key = std::function<QString(
        const QString &name, const QString &author, const QString &title, qint64 time)>;
    const QList<Key> stages {
        [](const QString &name, const QString &, const QString &, qint64) { return name.toCaseFolded(); },
        [](const QString &name, const QString &, const QString &, qint64) { return withoutNumber(name); },
        [](const QString &, const QString &author, const QString &title, qint64) -> QString {
            return author + QLatin1Char('\n') + title;
        },
        [](const QString &, const QString &, const QString &, qint64 time) {
            return time < 0 ? QString() : QString::number(time);
        },
    };
    QList<qint64> recordSizes(records.size(), -1); // -1: no size, never pairs
    for (int r = 0; r < records.size(); ++r) {
        qint64 size = 0;
        if (readSize(records.at(r).size, size))
            recordSizes[r] = size;
    }
    QList<bool> recordPaired(records.size(), false);
    QList<int> recordOfFile(files.size(), -1);
    for (const Key &key : stages) {
        const auto sized = [&key](qint64 size, const QString &path, const QString &author,
                               const QString &title, qint64 time) {
            const QString k = key(fileNameOf(path), author, title, time);
            return k.isNull() ? k : QString(QString::number(size) + QLatin1Char('\n') + k);
        };
        // Key -> the one record or file with it, or -2 when several have it.
        QHash<QString, int> recordWith, fileWith;
        for (int r = 0; r < records.size(); ++r) {
            if (recordPaired.at(r) || recordSizes.at(r) < 0)
                continue;
            const Record &record = records.at(r);
            const QString k = sized(recordSizes.at(r), record.path, withoutTransliteration(record.author),
                record.title, record.time);
            if (!k.isNull())
                claim(recordWith, k, r);
        }
        for (int f = 0; f < files.size(); ++f) {
            if (recordOfFile.at(f) >= 0)
                continue;
            const File &file = files.at(f);
            const QString k = sized(file.size, file.path, file.author, file.title, file.time);
            if (!k.isNull())
                claim(fileWith, k, f);
        }
        for (auto it = fileWith.cbegin(); it != fileWith.cend(); ++it) {
            const int r = recordWith.value(it.key(), -1);
            if (it.value() >= 0 && r >= 0) {
                recordOfFile[it.value()] = r;
                recordPaired[r] = true;
            }
        }
    }
    QList<QPair<int, int>> pairs;
    for (int f = 0; f < files.size(); ++f) {
        if (recordOfFile.at(f) >= 0)
            pairs.append({recordOfFile.at(f), f});
    }
    return pairs;
}

} // namespace BookPairing
