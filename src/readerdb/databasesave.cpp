/*
 * Writes the result of a collection update back to the reader's database. saveDatabase is the
 * entry: it keeps a history copy, picks saveBooksDb or saveXml by whether the Media has a books.db
 * view, then settles the recorded moves and runs the step left for after the write. saveBooksDb
 * turns away links, a changed file and an empty set of changes before it calls BooksDb::write, and
 * once that has been tried it has the database read back into the Media.
 */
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

bool saveBooksDb(Media &media, UserPrompt &prompt, bool recover)
{
    const BooksDbView *view = media.booksDbView();
    if (!view)
        return false;
    const QString fileName = media.fileName();
    // The backup name is checked as well, because a write also replaces "books.db.bak", and a link
    // there would lead the copy to some other file.
    for (const QString &name : QStringList {fileName, fileName + QLatin1String(".bak")}) {
        if (QFileInfo(name).isSymLink()) {
            refuse(prompt, media, QCoreApplication::translate("Media", "%1 is a symbolic link; nothing is written through it.").arg(name.toHtmlEscaped()));
            return false;
        }
    }
    // Must come before the changes are worked out, since they apply to the rows that were read.
    // This refusal returns without reading the file back into the Media.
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
    QString when;
    // With `recover` already set nothing is asked. A No does not end the save here: write() is
    // still called, with recoverForeignJournal false.
    if (!recover && BooksDb::hasForeignJournal(fileName, &when)) {
        recover = prompt.question(QCoreApplication::translate("Media", "Cut-off write"),
                      QCoreApplication::translate("Media",
                          "<b><font color=#0000ff>%1</font></b> holds a write of another program that was cut off on "
                          "%2.<br>Roll it back as SQLite does it (both files are copied first), then write the "
                          "update?")
                          .arg(fileName.toHtmlEscaped(), when),
                      UserPrompt::Yes | UserPrompt::No, UserPrompt::No)
            == UserPrompt::Yes;
    }
    QString error;
    QStringList notes;
    BooksDb::WriteOptions options;
    options.recoverForeignJournal = recover;
    options.notes = &notes;
    if (!BooksDb::write(fileName, changes, error, options)) {
        refuse(prompt, media, error.toHtmlEscaped());
        cancelXml(media, prompt);
        return false;
    }
    QString shown = fileName;
    shown.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    QString done = QCoreApplication::translate("Media", "File  <b><font color=#0000ff>%1</font> <font color=#008000><br>saved successfully</font></b>").arg(shown);
    // Each note goes in front of the text so far, so the last one ends up on top: notes a and b
    // give b, a, then the success line.
    for (const QString &note : std::as_const(notes))
        done = note.toHtmlEscaped() + QStringLiteral("<br>") + done;
    prompt.information(QCoreApplication::translate("Media", "OK"), done);
    // Read back, so that a second update starts from the rows as written.
    cancelXml(media, prompt);
    return true;
}

bool saveDatabase(Media &media, UserPrompt &prompt, bool recover)
{
    // Before any write: the reader's only other copy is the ".bak" the next
    // write replaces. A refused write leaves a copy equal to the next one,
    // and equal copies are kept once.
    HistoryKeeper::keepBeforeWrite(media, prompt, QStringLiteral("collection update"));
    const Media::AfterWrite afterWrite = media.takeAfterWrite();
    // Taken first: the save reads the file back into the Media.
    const MoveJournal::Reading moves = media.movesRead();
    const bool saved = media.booksDbView() ? saveBooksDb(media, prompt, recover) : saveXml(media, prompt);
    // The database now has the books where they are: the moves are settled.
    if (saved)
        MoveJournal::remove(moves.storage, moves.entries);
    // The step runs only after a successful save, and its result then becomes the result of the
    // whole call; having no step counts as success.
    return saved && (!afterWrite || HistoryKeeper::runAfterWrite(media, prompt, afterWrite));
}
