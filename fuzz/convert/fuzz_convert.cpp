// FB2 books through the converter as F9 runs it: read (plain or zipped,
// strict parse, then the recovering one), built and written as an EPUB.
// The first byte chooses how the rest reaches the converter: as the file
// itself, or zipped as one book, or as two books of one archive (so the
// archive paths see well-formed ZIPs, which random bytes rarely are).
#include "convert/fb2epub.h"
#include "core/logsink.h"
#include "core/settings.h"
#include "zip/zip.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using NullLog = NullLogSink;

QTemporaryDir *area = nullptr;

bool writeZip(const QString &path, const QByteArray &first, const QByteArray *second)
{
    Zip zip;
    if (zip.create(path) != ZipResult::Ok)
        return false;
    bool ok = zip.addData(QStringLiteral("book.fb2"), first, 6) == ZipResult::Ok;
    if (ok && second)
        ok = zip.addData(QStringLiteral("more/other.fb2"), *second, 6) == ZipResult::Ok;
    return zip.close() == ZipResult::Ok && ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("shelfwise.*.debug=false"));
    // In memory where the system has it: every run writes a book and an EPUB.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    area = new QTemporaryDir(base + QStringLiteral("/fuzz-convert-XXXXXX"));
    if (!area->isValid())
        std::abort();
    QDir(area->path()).mkdir(QStringLiteral("work"));
    QDir(area->path()).mkdir(QStringLiteral("out"));
    settings().epub_tmp_dir = area->filePath(QStringLiteral("work"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const QString source = area->filePath(QStringLiteral("book.fb2"));
    QFile::remove(source);
    bool written = false;
    switch (data[0] % 3) {
    case 0: {
        QFile file(source);
        written = file.open(QIODevice::WriteOnly) && file.write(input) == input.size();
        break;
    }
    case 1:
        written = writeZip(source, input, nullptr);
        break;
    default: {
        // Split at the first "</FictionBook>" or in the middle.
        qsizetype cut = input.indexOf("</FictionBook>");
        cut = cut < 0 ? input.size() / 2 : cut + 14;
        const QByteArray second = input.mid(cut);
        written = writeZip(source, input.left(cut), &second);
        break;
    }
    }
    if (!written)
        std::abort();
    NullLog log;
    QDir out(area->filePath(QStringLiteral("out")));
    convertFb2ToEpub(source, out.filePath(QStringLiteral("book.epub")), log);
    out.removeRecursively();
    out.mkpath(QStringLiteral("."));
    // The work area is private to each conversion and must be gone.
    if (!QDir(settings().epub_tmp_dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        std::abort();
    return 0;
}
