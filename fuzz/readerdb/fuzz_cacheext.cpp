// Reads the input as cacheExt.xml; whatever reads must, with every entry's
// path changed, still read, with an entry under each new path. Nothing may
// crash or hang.

#include "readerdb/cacheext.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        return true;
    }();
    Q_UNUSED(quiet);
    CacheExt cacheExt;
    QString error;
    if (!cacheExt.parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), error))
        return 0;
    QList<QPair<QString, QString>> changes;
    for (const QString &path : cacheExt.paths())
        changes.append({path, path + QStringLiteral("/moved & \"quoted\" 'x'")});
    CacheExt again;
    if (!again.parse(cacheExt.withPaths(changes), error))
        std::abort();
    for (const auto &change : changes) {
        if (!again.hasEntry(change.second))
            std::abort();
    }
    return 0;
}
