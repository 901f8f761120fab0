// The quick FB2 read against the full parse: whatever the quick read
// accepts, the full parse must accept too, with the same author and title.
#include "books/fb2parser.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.*.debug=false"));
    return 0;
}

// Inputs whose first byte is even are a body put inside a valid book, so
// that most of the fuzzer's work goes to what the byte check judges rather
// than to the head, which QXmlStreamReader reads either way.
QByteArray document(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    if (size == 0 || data[0] % 2 != 0)
        return input;
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(data[0] % 4 == 0 ? "UTF-8" : "windows-1251")
        + "\"?>\n<FictionBook xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info><author>"
          "<first-name>Ann</first-name></author><book-title>Tale</book-title></title-info></description>"
        + input.mid(1) + "</FictionBook>";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml = document(data, size);
    FB2Parser quick;
    if (!readFb2Quickly(xml, quick))
        return 0;
    FB2Parser full;
    if (!parseXml(xml, full, FB2ErrorHandler(QStringLiteral("fuzz.fb2")))) {
        std::fprintf(stderr, "quick read accepted a document the full parse rejects\n");
        std::abort();
    }
    if (quick.author() != full.author() || quick.title() != full.title()) {
        std::fprintf(stderr, "quick read and full parse disagree on author or title\n");
        std::abort();
    }
    return 0;
}
