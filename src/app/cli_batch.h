#pragma once
// What the headless commands give the engines instead of windows: a log that
// goes to standard output, a prompt that answers every question with its
// default, and the choice of one reader storage.

#include "core/logsink.h"
#include "core/userprompt.h"
#include "readerdb/devicefinder.h"

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

// Rich text of the log and the boxes, flattened for a terminal.
QString plainText(QString html);

class StdoutLog : public LogSink
{
public:
    void appendHtml(const QString &fragment) override;
    void appendText(const QString &text) override;
    void report(const QString &htmlForm, const QString &textForm) override;
    void pump() override { }
    bool isCancelled() const override { return false; }
    void finish(bool closeNow) override;
};

// Nobody to ask: questions take their default, information goes to standard
// output, warnings and errors to standard error after "shelfwise COMMAND: ".
class BatchPrompt : public UserPrompt
{
public:
    explicit BatchPrompt(const QString &command);

    Button question(
        const QString &title, const QString &text, Buttons buttons, Button defaultButton) override;
    void information(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    void critical(const QString &title, const QString &text) override;
    std::optional<QString> textInput(
        const QString &title, const QString &label, const QString &initial) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &title, const QString &dir) override;
    // Leaves information out of standard output (errors still go to standard error).
    void setQuiet(bool quiet) { m_quiet = quiet; }

private:
    void error(const QString &title, const QString &text) const;
    QString m_command;
    bool m_quiet = false;
};

// "no reader database (media.xml, cache.xml or books.db) on: DRIVES"
QString noReaderDatabaseText(const QStringList &drives);

// Why a storage whose books directory (the setting "root_prs", "root_sd" or
// "root_prst") is missing cannot be worked on, for a command-line user.
QString booksRootMissingText(const DeviceCandidate &c, const QString &root);

// Searches the drives (and `extraDevices`) for reader storages and picks the
// one numbered `storage` (1-based; empty: the only one). Returns 0 with
// `chosen` set, or reports on standard error and returns the exit code:
// Failed when nothing fits, Usage for a bad --storage or --storage-kind,
// ChooseStorage when there are several and none was chosen.
// `storageKind` ("internal", "card" or empty) says which storage a PRS-T
// books.db without rows is.
int chooseStorage(const QString &command, const QStringList &extraDevices, const QString &storage,
    DeviceCandidate &chosen, const QString &storageKind = QString());
// The --storage-kind option of the commands that open a storage.
QCommandLineOption storageKindOption();
