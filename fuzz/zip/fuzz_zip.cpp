// Opens the input as an archive, lists it and extracts every member into a
// buffer that refuses to grow past a fixed limit (so a small bomb cannot
// exhaust memory); nothing may crash, hang or allocate without bound.

#include "zip/unzip.h"

#include <QBuffer>
#include <QLoggingCategory>

#include <cstdint>

namespace {

class BoundedBuffer : public QIODevice
{
public:
    BoundedBuffer() { open(QIODevice::WriteOnly); }
    qint64 total = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        if (total + length > 4 * 1024 * 1024)
            return -1;
        total += length;
        return length;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto *device = new QBuffer;
    device->setData(reinterpret_cast<const char *>(data), int(size));
    UnZip unzip;
    unzip.open(device);
    for (const QString &name : unzip.entryNames()) {
        BoundedBuffer out;
        unzip.extractEntry(name, &out);
        // A second extraction takes the path that skips the header check.
        BoundedBuffer again;
        unzip.extractEntry(name, &again);
    }
    return 0;
}
