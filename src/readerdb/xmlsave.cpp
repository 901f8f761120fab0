#include "readerdb/xmlsave.h"

#include "core/logsink.h"
#include "core/replacefile.h"
#include "core/userprompt.h"
#include "core/writeall.h"
#include "core/xmllimits.h"
#include "readerdb/media.h"
#include "readerdb/xmldecode.h"
#include "readerdb/xmltext.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

void refuse(UserPrompt &prompt, const Media &media, const QString &why)
{
    prompt.critical(QCoreApplication::translate("Media", "Can't save file"),
        QCoreApplication::translate("Media", "<b><font color=#0000ff>%1</font></b> was not written:<br>%2")
            .arg(media.fileName(), why));
}

void refuseAt(UserPrompt &prompt, const Media &media, const QString &what, int line, int column,
    const QString &reason, const QString &record = QString())
{
    QString why = QCoreApplication::translate(
        "Media", "%1<br>Line: %2, Column: %3 -- <b><font color=#ff0000>%4</font></b>")
                      .arg(what)
                      .arg(line)
                      .arg(column)
                      .arg(reason.toHtmlEscaped());
    if (!record.isEmpty())
        why += QCoreApplication::translate("Media", "<br>Record: <tt>%1</tt>").arg(record.toHtmlEscaped());
    refuse(prompt, media, why);
}

// The written line a load stopped at. Records are written one a line, so
// it shows which record (its path and title) is at fault.
QString lineOf(const QString &text, int line)
{
    constexpr qsizetype maxShown = 300;
    if (line < 1)
        return QString();
    qsizetype start = 0;
    for (int l = 1; l < line; ++l) {
        start = text.indexOf(QLatin1Char('\n'), start);
        if (start < 0)
            return QString();
        ++start;
    }
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = text.size();
    QString shown = text.mid(start, std::min(end - start, maxShown)).trimmed();
    if (end - start > maxShown)
        shown += QStringLiteral("...");
    return shown;
}

// The bytes to write, or nothing after a box saying why not. Whatever is
// written must load again: the reader has no other copy of its library.
std::optional<QByteArray> bytesToWrite(const Media &media, UserPrompt &prompt)
{
    std::optional<Media> probe;
    BookInfoCache probeCache;
    QList<BookInfo> probeRecords;
    const XmlTree *doc = &media.doc();
    if (media.textEdited()) {
        // Parsed with the load's own checks, in the storage's kind; then
        // written like any document, so that characters the encoding lacks
        // become references.
        probe.emplace(probeCache, probeRecords);
        QString error;
        if (!probe->loadText(media.isSdCard(), media.deviceRoot(), media.booksRoot(), media.fileName(),
                media.editedText(), error)) {
            const Media::LoadError &e = probe->loadError();
            refuseAt(prompt, media,
                QCoreApplication::translate("Media", "the edited text is not a valid %1 file.")
                    .arg(media.fileKindName()),
                e.line, e.column, e.reason);
            return std::nullopt;
        }
        doc = &probe->doc();
    }
    const QString encoding = XmlText::declaredEncoding(*doc);
    const QString text = XmlText::toText(*doc, encoding);
    if (const auto excess = XmlLimits::find(text)) {
        int line = 0, column = 0;
        lineAndColumn(text, excess->offset, line, column);
        refuseAt(prompt, media, QCoreApplication::translate("Media", "it could not be read back."), line,
            column, XmlLimits::describe(*excess));
        return std::nullopt;
    }
    bool complete = false;
    QByteArray bytes = XmlText::encode(text, encoding, &complete);
    if (!complete) {
        refuse(prompt, media,
            QCoreApplication::translate(
                "Media", "it holds characters that %1 cannot represent in names or comments.")
                .arg(encoding));
        return std::nullopt;
    }
    if (bytes.size() > Media::MaxFileSize) {
        refuse(prompt, media,
            QCoreApplication::translate("Media", "it would take %1 bytes, more than a load accepts (%2).")
                .arg(bytes.size())
                .arg(Media::MaxFileSize));
        return std::nullopt;
    }
    // The very bytes, read back as the next load will read them: a text the
    // reader's database cannot load again must not replace the one it has.
    BookInfoCache againCache;
    QList<BookInfo> againRecords;
    Media again(againCache, againRecords);
    QString error;
    if (!again.loadBytes(media.isSdCard(), media.deviceRoot(), media.booksRoot(), media.fileName(), bytes,
            error)) {
        const Media::LoadError &e = again.loadError();
        refuseAt(prompt, media, QCoreApplication::translate("Media", "it would not load again."), e.line,
            e.column, e.reason.isEmpty() ? error : e.reason, lineOf(text, e.line));
        return std::nullopt;
    }
    return bytes;
}

// The ".bak" copy, written under a temporary name and renamed over the old
// copy only when complete: a full card keeps the old copy.
bool backUp(const QString &fileName, const QString &backup, UserPrompt &prompt)
{
    const auto failed = [&](const QString &reason) {
        prompt.critical(QCoreApplication::translate("Media", "Can't backup file"),
            QCoreApplication::translate("Media",
                "Can't copy <b><font color=#0000ff>%1</font><b> to <b><font color=#0000ff>%2</font><b>: "
                "<b><font color=#ff0000>%3</font><b>")
                .arg(fileName, backup, reason));
        return false;
    };
    QFile original(fileName);
    if (!original.open(QIODevice::ReadOnly))
        return failed(original.errorString());
    ReplacingFile copy(backup);
    if (!copy.open()) {
        if (QFileInfo::exists(backup)) {
            prompt.critical(QCoreApplication::translate("Media", "Can't remove file"),
                QCoreApplication::translate("Media",
                    "Can't remove<b><font color=#0000ff>%1</font><b>: <b><font color=#ff0000>%2</font><b>")
                    .arg(backup, copy.errorString()));
            return false;
        }
        return failed(copy.errorString());
    }
    QByteArray chunk;
    while (!(chunk = original.read(1 << 20)).isEmpty()) {
        if (!writeAll(copy.device(), chunk))
            return failed(copy.errorString());
    }
    if (original.error() != QFileDevice::NoError)
        return failed(original.errorString());
    if (!copy.commit()) {
        // A directory of that name cannot be replaced by the new copy.
        if (QFileInfo(backup).isDir()) {
            prompt.critical(QCoreApplication::translate("Media", "Can't remove file"),
                QCoreApplication::translate("Media",
                    "Can't remove<b><font color=#0000ff>%1</font><b>: <b><font color=#ff0000>%2</font><b>")
                    .arg(backup, copy.errorString()));
            return false;
        }
        return failed(copy.errorString());
    }
    return true;
}

// What the reader keeps beside the database under a moved book's path goes
// first: cut off before the database is written, the next update pairs the
// book again and finds it already in place. What cannot follow stays where
// it was and does not stop the database's write.
void applyPathKeyed(const Media &media, UserPrompt &prompt)
{
    const QStringList left = applyPathKeyedChanges(media.pathKeyedChanges());
    if (left.isEmpty())
        return;
    if (LogSink *log = media.log()) {
        for (const QString &line : left)
            log->appendText(QCoreApplication::translate("Media", "Left in place: %1\n").arg(line));
    }
    QStringList items;
    for (const QString &line : left)
        items.append(line.toHtmlEscaped());
    prompt.warning(QCoreApplication::translate("Media", "Not everything followed"),
        QCoreApplication::translate("Media",
            "These stay under the old path of their book; the database is written:<br>%1")
            .arg(items.join(QStringLiteral("<br>"))));
}

} // namespace

bool saveXml(Media &media, UserPrompt &prompt)
{
    const QString fileName = media.fileName();
    const QString backup = fileName + QLatin1String(".bak");

    // A link standing for the database or its copy would have the save write
    // wherever it points (as root, any file of the system).
    for (const QString &name : {fileName, backup}) {
        if (isSymLink(name)) {
            refuse(prompt, media,
                QCoreApplication::translate("Media", "%1 is a symbolic link; nothing is written through it.")
                    .arg(name.toHtmlEscaped()));
            return false;
        }
    }

    // The update was built from one storage's file: when the bytes there are
    // no longer those loaded, another program wrote it or another reader is
    // mounted in its place, and either would lose its own library.
    if (!media.fileUnchanged()) {
        refuse(prompt, media,
            QCoreApplication::translate("Media",
                "the file on the storage is no longer the one that was read (changed, removed, or another "
                "reader in its place). Look for the eBook again and repeat the update."));
        return false;
    }

    const std::optional<QByteArray> data = bytesToWrite(media, prompt);
    if (!data)
        return false;
    if (!backUp(fileName, backup, prompt))
        return false;
    applyPathKeyed(media, prompt);

    ReplacingFile file(fileName);
    if (!file.open()) {
        prompt.critical(QCoreApplication::translate("Media", "Can't open file"),
            QCoreApplication::translate("Media",
                "Can't open <b><font color=#0000ff>%1</font><b>:<br> <b><font color=#ff0000>%2</font><b>")
                .arg(fileName, file.errorString()));
        return false;
    }
    if (!writeAll(file.device(), *data) || !file.commit()) {
        const QString reason = file.errorString();
        prompt.critical(QCoreApplication::translate("Media", "Can't flush file"),
            QCoreApplication::translate("Media",
                "Can't flush data to<b><font color=#0000ff>%1</font><b>:<br> <b><font "
                "color=#ff0000>%2</font><b>")
                .arg(fileName, reason));
        return false;
    }

    QString shown = fileName;
    shown.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    prompt.information(QCoreApplication::translate("Media", "OK"),
        QCoreApplication::translate("Media",
            "File  <b><font color=#0000ff>%1</font> <font color=#008000><br>saved successfully</font></b>")
            .arg(shown));

    // The records this update added are database records now; a second update
    // in the same session must find them so, not record their books again.
    cancelXml(media, prompt);
    return true;
}

bool cancelXml(Media &media, UserPrompt &prompt)
{
    QString error;
    if (media.reload(error))
        return true;
    const QString kind = media.isSdCard() ? QCoreApplication::translate("Media", "Cache")
                                          : QCoreApplication::translate("Media", "Media");
    prompt.warning(QCoreApplication::translate("Media", "%1 file error").arg(kind),
        QCoreApplication::translate("Media", "<b>%1 file error:</b><br><font color=#ff0000><b>%2</b></font>")
            .arg(kind, error));
    return false;
}
