// EPUB archives (container, package document) through the EPUB reader.
#include "books/bookinfo.h"
#include "books/epubparser.h"
#include "zip/unzip.h"

#include <QBuffer>
#include <QLoggingCategory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Diagnostics of every rejected input would drown the fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.*.debug=false;shelfwise.*.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto *device = new QBuffer;
    device->setData(reinterpret_cast<const char *>(data), int(size));
    UnZip archive;
    if (archive.open(device) != UnZipResult::Ok)
        return 0;
    BookInfo info;
    readEpubArchive(archive, info);
    return 0;
}
