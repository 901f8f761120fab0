/*
 * Derives the output name from the source name alone, without touching the disk.
 */
#include "core/bookconverter.h"

QString conversionTargetName(const QString &fileName, bool lrf)
{
    QString name = fileName;
    static const char *const archiveSuffixes[] = {".zip", ".tgz", ".tbz", ".tar.gz", ".tar.bz2"};
    // No break, so stacked suffixes can go too: "book.tar.gz.zip" loses ".zip", then ".tar.gz".
    for (const char *suffix : archiveSuffixes) {
        const QLatin1String s(suffix);
        if (name.endsWith(s, Qt::CaseInsensitive))
            name.chop(s.size());
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + (lrf ? QStringLiteral(".lrf") : QStringLiteral(".epub"));
}
