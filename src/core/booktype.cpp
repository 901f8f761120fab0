#include "core/booktype.h"
#include "core/settings.h"
#include "core/wildcard.h"

#include <QFileInfo>

bool matchesWildcardList(const QString &name, const QString &patternList)
{
    // The list rarely changes between calls: keep the last one compiled.
    static QString compiledText;
    static WildcardList compiled;
    if (patternList != compiledText) {
        compiled = WildcardList(patternList, Qt::CaseInsensitive);
        compiledText = patternList;
    }
    return compiled.matches(name);
}

bool matchesFb2Pattern(const QString &name)
{
    // ".fbz" is a zipped FB2 whatever the patterns say. Patterns apply to
    // the file name, not to the directories above it.
    return name.endsWith(QLatin1String(".fbz"), Qt::CaseInsensitive)
        || matchesWildcardList(QFileInfo(name).fileName(), settings().fb2_pattern);
}

BookType bookType(const QString &name)
{
    if (name.endsWith(QLatin1String(".lrf")))
        return Lrf;
    if (name.endsWith(QLatin1String(".pdf")))
        return Pdf;
    if (name.endsWith(QLatin1String(".rtf")))
        return Rtf;
    if (name.endsWith(QLatin1String(".txt")))
        return Txt;
    if (name.endsWith(QLatin1String(".epub")))
        return Epub;
    return matchesFb2Pattern(name) ? Fb2 : NotBook;
}
