// Differential: whatever findAttributeExcess lets through must not give
// QXmlStreamReader an element with more attributes than the limit allows
// (its own, plus the defaults of the document type's attribute lists). A
// small limit lets the fuzzer reach the edge with small inputs.

#include "core/xmlattributelimit.h"

#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr int limit = 3;
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    if (findAttributeExcess(xml, limit))
        return 0;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.attributes().size() > 2 * limit) {
            std::fprintf(stderr, "element %s has %lld attributes, not seen\n",
                qPrintable(reader.qualifiedName().toString()),
                static_cast<long long>(reader.attributes().size()));
            std::abort();
        }
    }
    return 0;
}
