// LRF headers and their metadata blocks through the LRF reader.
#include "books/bookinfo.h"
#include "books/lrfparser.h"

#include <QBuffer>
#include <QLoggingCategory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Diagnostics of every rejected input would drown the fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer device;
    device.setData(reinterpret_cast<const char *>(data), int(size));
    device.open(QIODevice::ReadOnly);
    BookInfo info;
    readLrfDevice(device, QStringLiteral("fuzz.lrf"), info);
    return 0;
}
