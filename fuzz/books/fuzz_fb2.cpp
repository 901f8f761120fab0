// Plain and zipped FB2 content through the FB2 reader (strict, then
// recovering), and every input through the recovering parse itself.
#include "books/bookinfo.h"
#include "books/fb2parser.h"
#include "books/fb2tolerant.h"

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
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    BookInfo info;
    readFb2Data(input, QStringLiteral("fuzz.fb2"), info);
    recoverFb2(input);
    return 0;
}
