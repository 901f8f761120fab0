#pragma once
// Builds reader storages in a directory for the collection tests and the
// bench: book files, "index.order" / "index.name", and the database file.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ReaderTree
{
public:
    struct Record
    {
        Record() = default;
        Record(const QString &p, qint32 i, const QString &a = QStringLiteral("Author"),
            const QString &t = QStringLiteral("Title"))
            : path(p)
            , id(i)
            , author(a)
            , title(t)
        {
        }

        QString path; // relative to the storage root
        qint32 id = 0;
        QString author = QStringLiteral("Author");
        QString title = QStringLiteral("Title");
        QMap<QString, QString> extra; // more attributes, e.g. "page"
    };

    // sdCard: cache.xml under "Sony Reader/", else media.xml under "database/".
    ReaderTree(const QString &root, bool sdCard);

    QString root() const { return m_root; }
    bool sdCard() const { return m_sdCard; }
    QString booksRootRelative() const;
    QString booksRoot() const { return m_root + QLatin1Char('/') + booksRootRelative(); }
    QString databaseFile() const;
    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }

    void writeFile(const QString &relative, const QByteArray &data) const;
    // A small FB2 with the author and title, or an empty file of another kind.
    void addBook(const QString &relative, const QString &author = QStringLiteral("Ivan Petrov"),
        const QString &title = QStringLiteral("Book")) const;
    void writeOrder(const QString &relativeDir, const QStringList &names) const;
    void writeName(const QString &relativeDir, const QString &name) const;

    // The database with these books, then `extraXml` inside the container.
    void writeDatabase(const QList<Record> &books, qint32 nextId, const QString &extraXml = QString()) const;

    // The storage's book element name ("cache:text" or "text"), and so on.
    QString bookElement() const;
    QString collectionElement() const;
    QString entryElement() const;

    static QByteArray fb2(const QString &author, const QString &title);

private:
    QString m_root;
    bool m_sdCard;
};

// A big storage for the bench: `books` books spread over nested directories
// (up to `perDirectory` books per directory, `fanOut` subdirectories each),
// the database knowing all but `newBooks` of them. Returns the book paths.
// With `recordSizes` the records carry the files' size, as the reader's do,
// so that a known book renamed on the storage is paired with its record.
QStringList generateReader(const ReaderTree &tree, int books, int newBooks, int perDirectory = 20,
    int fanOut = 5, bool recordSizes = false);
