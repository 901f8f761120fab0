// Plain and zipped FB2 content through the FB2 reader.
#include "books/bookinfo.h"
#include "books/fb2parser.h"

#include <QByteArray>
#include <QLoggingCategory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Diagnostics of every rejected input would drown the fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BookInfo info;
    readFb2Data(
        QByteArray(reinterpret_cast<const char *>(data), int(size)), QStringLiteral("fuzz.fb2"), info);
    return 0;
}
