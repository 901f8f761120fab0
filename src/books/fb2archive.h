#pragma once
// The FB2 books inside a zipped FB2 (".fb2.zip", ".fbz"): its members whose
// names end in ".fb2", in directory order. The first is the book whose
// metadata stands for the archive; a converter makes one EPUB of each.

#include <QByteArray>
#include <QStringList>

#include <memory>

class UnZip;

class Fb2Archive
{
public:
    enum class Result {
        Ok,
        NotReadable, // not a ZIP archive this reader can open
        NoBook, // no member named *.fb2
        Unsupported, // the books are compressed with a method other than deflate or store
        TooLarge, // the member unpacks to more than the cap
        Damaged, // the member cannot be unpacked
    };

    Fb2Archive();
    ~Fb2Archive();
    Fb2Archive(const Fb2Archive &) = delete;
    Fb2Archive &operator=(const Fb2Archive &) = delete;

    // Whether the content starts like a ZIP archive, whatever the file's name.
    static bool looksZipped(const QByteArray &content);
    // Lists the books; NotReadable or NoBook when there are none to read.
    Result open(const QByteArray &content);
    QStringList books() const { return m_books; }
    // Unpacks one of books() whole, refusing more than `cap` bytes.
    Result unpack(const QString &member, qint64 cap, QByteArray &fb2);
    // The same for books().at(book): two members may share a name.
    Result unpack(int book, qint64 cap, QByteArray &fb2);
    // What a result other than Ok means, for the user; `member` is the book
    // that unpack was given.
    QString describe(Result result, const QString &member = QString()) const;

private:
    std::unique_ptr<UnZip> m_zip;
    QStringList m_books;
    QList<int> m_entries; // each book's index among the archive's entries
    // The first book left out for its compression method, when no book is
    // left: its name and method.
    QString m_unsupportedBook;
    quint16 m_unsupportedMethod = 0;
};
