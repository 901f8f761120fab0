#pragma once
// FB2 to EPUB conversion, as the copy run (F9) and `shelfwise convert` call
// it: a plain or zipped FB2 book in, an EPUB 2 book out.

#include "core/logsink.h"

#include <QString>

#include <QSet>
#include <QStringList>

#include <memory>

// Converts `source` into a new EPUB file `destination`, which must not exist;
// the source is never changed. The steps, the result and the line end go to
// `log` (plain or HTML after "html_report"); the work area is a private
// directory under "epub_tmp_dir", removed afterwards whatever happens. An
// archive's further books go beside `destination` (furtherEpubTarget). True
// only when every book was written.
bool convertFb2ToEpub(const QString &source, const QString &destination, LogSink &log);

// The same book by book, for a caller that places each book's EPUB itself
// (the command line): open, then convert each of books().
class Fb2EpubConversion
{
public:
    explicit Fb2EpubConversion(LogSink &log);
    ~Fb2EpubConversion();
    Fb2EpubConversion(const Fb2EpubConversion &) = delete;
    Fb2EpubConversion &operator=(const Fb2EpubConversion &) = delete;

    // Reads the file; false, with the reason in the log, when it cannot be read.
    bool open(const QString &source);
    // The member names of an archive's books; one empty name for a plain FB2.
    QStringList books() const;
    // Book `index` into `destination`. A file there is refused, or with
    // `replace` replaced once the new book is complete. A book after the
    // first is announced in the log with its destination.
    bool convert(int index, const QString &destination, bool replace = false);
    // Whether the user asked to stop.
    bool stopped();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Where an archive's further book goes: beside `first`, named by its member
// ("dir/b.fb2" -> "b.epub", then "b (2).epub"), never a name in `used`
// (lower case, for names differing only in case are one name on FAT), which
// then holds it.
QString furtherEpubTarget(const QString &member, const QString &first, QSet<QString> &used);
