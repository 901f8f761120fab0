#include "readerdb/databasesave.h"

#include "core/userprompt.h"
#include "readerdb/booksdbview.h"
#include "readerdb/history/historykeeper.h"
#include "readerdb/media.h"
#include "readerdb/xmlsave.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

void refuse(UserPrompt &prompt, const Media &media, const QString &why)
{
    prompt.critical(QCoreApplication::translate("Media", "Can't save file"),
        QCoreApplication::translate("Media", "<b><font color=#0000ff>%1</font></b> was not written:<br>%2").arg(media.fileName(), why));
}

} // namespace

bool saveBooksDb(Media &media, UserPrompt &prompt)
{
    const BooksDbView *view = media.booksDbView();
    if (!view)
        return false;
    const QString fileName = media.fileName();
    for (const QString &name : QStringList {fileName, fileName + QLatin1String(".bak")}) {
        if (QFileInfo(name).isSymLink()) {
            refuse(prompt, media, QCoreApplication::translate("Media", "%1 is a symbolic link; nothing is written through it.").arg(name.toHtmlEscaped()));
            return false;
        }
    }
    if (!media.fileUnchanged()) {
        refuse(prompt, media,
            QCoreApplication::translate("Media", "the file on the storage is no longer the one that was read (changed, removed, or another "
               "reader in its place). Look for the eBook again and repeat the update."));
        return false;
    }
    const BooksDbChanges changes = view->changes(media);
    if (changes.isEmpty()) {
        prompt.information(QCoreApplication::translate("Media", "OK"),
            QCoreApplication::translate("Media", "<b><font color=#0000ff>%1</font></b> already agrees with the folders: nothing was written.")
                .arg(fileName.toHtmlEscaped()));
        return cancelXml(media, prompt);
    }
    QString error;
    if (!BooksDb::write(fileName, changes, error)) {
        refuse(prompt, media, error.toHtmlEscaped());
        cancelXml(media, prompt);
        return false;
    }
    QString shown = fileName;
    shown.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    prompt.information(QCoreApplication::translate("Media", "OK"),
        QCoreApplication::translate("Media", "File  <b><font color=#0000ff>%1</font> <font color=#008000><br>saved successfully</font></b>").arg(shown));
    // Read back, so that a second update starts from the rows as written.
    cancelXml(media, prompt);
    return true;
}

bool saveDatabase(Media &media, UserPrompt &prompt)
{
    // Before any write: the reader's only other copy is the ".bak" the next
    // write replaces. A refused write leaves a copy equal to the next one,
    // and equal copies are kept once.
    HistoryKeeper::keepBeforeWrite(media, prompt, QStringLiteral("collection update"));
    const Media::AfterWrite afterWrite = media.takeAfterWrite();
    const bool saved = media.booksDbView() ? saveBooksDb(media, prompt) : saveXml(media, prompt);
    return saved && (!afterWrite || HistoryKeeper::runAfterWrite(media, prompt, afterWrite));
}
