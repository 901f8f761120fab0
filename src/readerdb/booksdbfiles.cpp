/*
 * Works out from the files beside a SQLite library whether a write to it was cut off, and reads or
 * repairs it accordingly. inspect() gathers journal, log and mark into one State; Reader::open()
 * uses it to choose between the file itself and a temporary copy, and rollBack() calls it again to
 * see that the journal is gone. The time setMark() writes is what inspect() later reports as the
 * cut-off, until clearMark() removes it.
 */
#include "readerdb/booksdbfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace BooksDbFiles {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BooksDb", text);
}

QByteArray head(const QString &file, int bytes)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

} // namespace

bool copyFile(const QString &from, const QString &to, QString &error)
{
    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    // One MiB at a time, so memory use does not grow with the library: 2.5 MiB takes three passes.
    // An empty chunk before the end means the read failed. Returning without commit() drops the
    // temporary file and leaves an older `to` as it was.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            error = chunk.isEmpty() ? in.errorString() : out.errorString();
            return false;
        }
    }
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

State inspect(const QString &file)
{
    State s;
    // Bytes 18 and 19 of the header, the read and write versions, are 2 in WAL mode.
    const QByteArray header = head(file, 20);
    s.walMode = header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3"))
        && (header.at(18) == 2 || header.at(19) == 2);
    // The log's own header is 32 bytes; frames follow it.
    s.walContent = QFileInfo(file + QLatin1String("-wal")).size() > 32;
    // SQLite's rule: a journal whose first byte is not zero is hot (a zeroed
    // header is how a finished transaction of the persist mode ends).
    const QString journal = file + QLatin1String("-journal");
    const QFileInfo journalInfo(journal);
    // A journal that can't be opened gives no first byte, and so counts as hot rather than
    // ignored.
    if (journalInfo.exists() && journalInfo.size() > 0)
        s.journal = head(journal, 1).startsWith('\0') ? Journal::Ignored : Journal::Hot;
    const QFileInfo mark(markName(file));
    if (mark.isFile()) {
        s.ours = true;
        s.cutOff = QDateTime::fromString(QString::fromLatin1(head(mark.filePath(), 64)).trimmed(), Qt::ISODate);
    }
    // Without a readable time in the mark, the journal's modification time stands in; with no
    // journal either, cutOff stays invalid.
    if (!s.cutOff.isValid())
        s.cutOff = journalInfo.lastModified();
    return s;
}

QString markName(const QString &file)
{
    return file + QLatin1String(".writing");
}

bool setMark(const QString &file, QString &error)
{
    QSaveFile mark(markName(file));
    if (!mark.open(QIODevice::WriteOnly)) {
        error = mark.errorString();
        return false;
    }
    mark.write(QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + '\n');
    if (!mark.commit()) {
        error = mark.errorString();
        return false;
    }
    return true;
}

void clearMark(const QString &file)
{
    QFile::remove(markName(file));
}

// Defined here because unique_ptr needs the complete QTemporaryDir to delete it, and the header
// has just a forward declaration.
Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::open(const QString &file)
{
    // The old connection may be on a file in the temporary directory, so it is closed before the
    // directory goes.
    m_db.close();
    m_copy.reset();
    m_error.clear();
    const State s = inspect(file);
    if (s.journal != Journal::Hot && !s.walContent) {
        // A rollback-mode file read through SQLite's own locks creates nothing.
        return s.walMode ? m_db.openImmutable(file) : m_db.open(file, true);
    }
    m_copy = std::make_unique<QTemporaryDir>();
    if (!m_copy->isValid()) {
        m_error = tr("no room for a copy to read it from: %1").arg(m_copy->errorString());
        return false;
    }
    const QString copy = m_copy->filePath(QStringLiteral("books.db"));
    QString why;
    // The library itself must copy; a journal or log comes along when there is one, with its
    // suffix kept, since SQLite finds it by name.
    for (const char *suffix : {"", "-journal", "-wal"}) {
        const QString side = file + QLatin1String(suffix);
        if ((suffix[0] == '\0' || QFileInfo(side).isFile()) && !copyFile(side, copy + QLatin1String(suffix), why)) {
            m_error = tr("can't copy %1 to read it: %2").arg(side, why);
            return false;
        }
    }
    // Read-write, so that SQLite rolls the journal back (or takes the log in) in the copy.
    return m_db.open(copy, false);
}

bool rollBack(const QString &file, const State &state, qint64 limitMs, QString &note, QString &error)
{
    const QString date = state.cutOff.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString stamp = state.cutOff.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString journal = file + QLatin1String("-journal");
    // Both copies must succeed before SQLite opens the file, because the roll-back rewrites the
    // library and ends the journal.
    for (const QString &from : {file, journal}) {
        QString why;
        const QString to = from + QLatin1String(".cut-") + stamp;
        if (!copyFile(from, to, why)) {
            error = tr("Can't copy %1 to %2 before rolling the cut-off write back: %3").arg(from, to, why);
            return false;
        }
    }
    {
        // SQLite rolls a hot journal back before its first read.
        SqliteDb db;
        const bool opened = db.open(file, false);
        db.setStatementTimeLimit(limitMs);
        // Opening alone does not recover anything; this query is the first read, so the time limit
        // has to be set before it.
        if (!opened || !db.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
            error = tr("Can't roll back the write cut off on %1: %2").arg(date, db.errorString());
            return false;
        }
        const QString check = db.integrityCheck();
        if (check != QLatin1String("ok")) {
            error = tr("The write cut off on %1 was rolled back, but the file fails its integrity check: %2")
                        .arg(date, check);
            return false;
        }
    }
    // A query that succeeds does not prove the roll-back: SQLite leaves a journal alone while
    // another connection holds a write lock on the file.
    if (inspect(file).journal == Journal::Hot) {
        error = tr("Can't roll back the write cut off on %1: the journal is still there").arg(date);
        return false;
    }
    // Comes last, so that after a failure above the mark still tells whose journal it is and when
    // the write began.
    clearMark(file);
    note = tr("The write cut off on %1 was rolled back (the files as they were are in %2.cut-%3 and %4.cut-%3).")
               .arg(date, file, stamp, journal);
    return true;
}

} // namespace BooksDbFiles
