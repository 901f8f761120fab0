#pragma once
// The lines the FB2 to EPUB converter writes into an operation's log, each
// in its HTML and its plain form.

#include "core/logsink.h"

#include <QCoreApplication>
#include <QString>

class Fb2EpubReport
{
    Q_DECLARE_TR_FUNCTIONS(Fb2EpubReport)

public:
    explicit Fb2EpubReport(LogSink &log)
        : m_log(log)
    {
    }

    void parseStart();
    void sourceNotRead(const QString &path, const QString &reason);
    void parseError(qint64 line, qint64 column, const QString &message);
    // The book was malformed and read by the recovering parse.
    void repaired(int faults, qint64 firstLine);
    void buildStart();
    // A binary left out: not a picture at all, or one whose data is damaged.
    void pictureLeftOut(const QString &id, bool damaged);
    // The cover names a picture the book does not hold.
    void coverNotFound(const QString &href);
    // A zipped FB2 with several books, and each further book as it begins.
    void archiveBooks(int count);
    void archiveBook(int number, const QString &member, const QString &target);
    void noWorkDirectory(const QString &path);
    void directoryNotCreated(const QString &path);
    void noBody();
    void archiveNotCreated(const QString &path, const QString &zipError);
    void notAdded(const QString &name, const QString &zipError);
    void notClosed(const QString &path, const QString &zipError);
    void copyStart();
    void copyFailed(const QString &reason);
    void copied();
    // The user asked to stop: nothing was written.
    void cancelled();

private:
    LogSink &m_log;
};
