/*
 * Writes a reader's storage for tests, either main memory or an SD card; m_sdCard selects the
 * folders, the database file and the element names together. Books, order files, name files and
 * the XML database all go through writeFile, which takes paths relative to the root.
 * generateReader uses these parts to make a large library in which some books are on disk but not
 * yet in the database.
 */
#include "readertree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ReaderTree::ReaderTree(const QString &root, bool sdCard)
    : m_root(root)
    , m_sdCard(sdCard)
{
}

QString ReaderTree::booksRootRelative() const
{
    return m_sdCard ? QStringLiteral("Sony Reader/database/media/books")
                    : QStringLiteral("database/media/books");
}

QString ReaderTree::databaseFile() const
{
    return m_sdCard ? path(QStringLiteral("Sony Reader/database/cache.xml"))
                    : path(QStringLiteral("database/cache/media.xml"));
}

// The names must fit the root element that writeDatabase() opens: the card's file declares a
// default namespace and needs no prefix, while the other binds the prefix "cache".
QString ReaderTree::bookElement() const
{
    return m_sdCard ? QStringLiteral("text") : QStringLiteral("cache:text");
}

QString ReaderTree::collectionElement() const
{
    return m_sdCard ? QStringLiteral("playlist") : QStringLiteral("cache:playlist");
}

QString ReaderTree::entryElement() const
{
    return m_sdCard ? QStringLiteral("item") : QStringLiteral("cache:item");
}

void ReaderTree::writeFile(const QString &relative, const QByteArray &data) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

QByteArray ReaderTree::fb2(const QString &author, const QString &title)
{
    // Splits at the first space: "Anna Maria Smith" gives "Anna" and "Maria Smith". A single word
    // becomes the first name, and the last-name element is then left out.
    const int space = author.indexOf(QLatin1Char(' '));
    const QString first = space < 0 ? author : author.left(space);
    const QString last = space < 0 ? QString() : author.mid(space + 1);
    // Escaping keeps the XML well formed when a name or title contains & or <.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook><description>"
                                 "<title-info><author><first-name>%1</first-name>")
                      .arg(first.toHtmlEscaped());
    if (!last.isEmpty())
        xml += QStringLiteral("<last-name>%1</last-name>").arg(last.toHtmlEscaped());
    xml += QStringLiteral("</author><book-title>%1</book-title></title-info></description>"
                          "<body><p>text</p></body></FictionBook>\n")
               .arg(title.toHtmlEscaped());
    return xml.toUtf8();
}

void ReaderTree::addBook(const QString &relative, const QString &author, const QString &title) const
{
    // Only .fb2 files carry the author and title; any other file gets the same four bytes, and
    // both arguments go unused. The suffix check is case-sensitive.
    if (relative.endsWith(QLatin1String(".fb2")))
        writeFile(relative, fb2(author, title));
    else
        writeFile(relative, QByteArray("book"));
}

void ReaderTree::writeOrder(const QString &relativeDir, const QStringList &names) const
{
    QByteArray data;
    // Every name ends with a line feed, the last one too; an empty list writes an empty file.
    for (const QString &n : names)
        data += n.toUtf8() + '\n';
    writeFile(relativeDir + QLatin1String("/index.order"), data);
}

void ReaderTree::writeName(const QString &relativeDir, const QString &name) const
{
    writeFile(relativeDir + QLatin1String("/index.name"), name.toUtf8());
}

// The caller chooses nextId and the ids in the records; neither is checked against the other.
void ReaderTree::writeDatabase(const QList<Record> &books, qint32 nextId, const QString &extraXml) const
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    if (m_sdCard)
        xml += QStringLiteral("<cache nextID=\"%1\" xmlns=\"http://www.kinoma.com/FskCache/1\">\n")
                   .arg(nextId);
    else
        xml += QStringLiteral("<xdbLite nextID=\"%1\" xmlns:cache=\"http://www.kinoma.com/FskCache/1\">\n"
                              "<records>\n")
                   .arg(nextId);
    for (const Record &r : books) {
        xml += QStringLiteral("<%1 path=\"%2\" id=\"%3\" author=\"%4\" title=\"%5\"")
                   .arg(bookElement(), r.path.toHtmlEscaped())
                   .arg(r.id)
                   .arg(r.author.toHtmlEscaped(), r.title.toHtmlEscaped());
        // Values are escaped but keys are written as they are, so a key must already be a valid
        // attribute name.
        for (auto it = r.extra.constBegin(); it != r.extra.constEnd(); ++it)
            xml += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value().toHtmlEscaped());
        xml += QStringLiteral("/>\n");
    }
    // Goes in unescaped after the book records and inside the same parent, so it must be
    // well-formed XML using this storage's element names.
    xml += extraXml;
    xml += m_sdCard ? QStringLiteral("</cache>\n") : QStringLiteral("</records>\n</xdbLite>\n");
    // writeFile() wants a relative path, so the root and the slash after it are cut off: with root
    // "/tmp/x" the cut is 7 characters and leaves "database/cache/media.xml". This counts on an
    // absolute root without a closing slash.
    writeFile(QFileInfo(databaseFile()).absoluteFilePath().mid(m_root.size() + 1), xml.toUtf8());
}

QStringList generateReader(
    const ReaderTree &tree, int books, int newBooks, int perDirectory, int fanOut, bool recordSizes)
{
    // Breadth-first directory names: d0, d0/d1, ... so the tree is both wide
    // and several levels deep.
    QStringList dirs {QString()};
    QStringList paths;
    QList<ReaderTree::Record> records;
    QString oldCollections; // what an earlier update left: one per directory
    // Spreads the new books evenly: 100 books with 10 new ones make every tenth new, starting at
    // 0. Division rounds down, so 30 new ones give step 3 and 34 candidates; the newMade limit
    // below stops at 30.
    const int step = newBooks > 0 ? qMax(1, books / newBooks) : 0;
    int nextDir = 0, made = 0, newMade = 0;
    qint32 id = 1;
    // Each round fills the next directory in the queue. perDirectory must be at least 1, and
    // fanOut too unless all books fit into the first directory, or the queue runs out.
    while (made < books) {
        const QString dir = dirs.at(nextDir++);
        // The number is the new entry's index in dirs, so no two directories share a name. With
        // fanOut 2 the root gets /d1 and /d2, and then /d1 gets /d1/d3 and /d1/d4.
        for (int k = 0; k < fanOut; ++k)
            dirs.append(dir + QStringLiteral("/d%1").arg(dirs.size()));
        const QString absDir = tree.booksRootRelative() + dir;
        QDir().mkpath(tree.path(absDir));
        QString entries;
        for (int i = 0; i < perDirectory && made < books; ++i, ++made) {
            const bool isNew = step > 0 && made % step == 0 && newMade < newBooks;
            newMade += isNew ? 1 : 0;
            const QString file = absDir
                + QStringLiteral("/book%1.%2")
                      .arg(made)
                      .arg(isNew ? QStringLiteral("fb2") : QStringLiteral("txt"));
            const QString author = QStringLiteral("Author %1").arg(made % 97);
            const QString title = QStringLiteral("Title %1").arg(made);
            if (isNew)
                tree.addBook(file, author, title);
            else
                tree.writeFile(file, QByteArray());
            paths.append(file);
            if (!isNew) {
                // A new book gets neither a record nor an id, so only its file tells of it. The
                // recorded size "0" matches the empty file written above.
                records.append(ReaderTree::Record(file, id, author, title));
                if (recordSizes)
                    records.last().extra.insert(QStringLiteral("size"), QStringLiteral("0"));
                entries += QStringLiteral("<%1 id=\"%2\"/>").arg(tree.entryElement()).arg(id);
                ++id;
            }
        }
        // The books root gets no collection. The others are titled by their last path part and
        // take their id from the same sequence as the books.
        if (!dir.isEmpty()) {
            oldCollections += QStringLiteral("<%1 title=\"%2\" sourceid=\"0\" id=\"%3\">%4</%1>\n")
                                  .arg(tree.collectionElement(), dir.section(QLatin1Char('/'), -1))
                                  .arg(id)
                                  .arg(entries);
            ++id;
        }
    }
    // By now id is one past the last number given out, which is what nextID has to hold.
    tree.writeDatabase(records, id, oldCollections);
    return paths;
}
