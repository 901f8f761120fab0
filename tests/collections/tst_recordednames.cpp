// What the collection update records for books that name less than a title
// and an author, or name several: the same in books.db (PRS-T) and in
// media.xml, and the same again at the next update.

#include "collectionfixture.h"
#include "prstlibrary.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "readerdb/collectionupdate.h"
#include "readerdb/databasesave.h"
#include "zip/zip.h"

#include <QDomDocument>
#include <QtTest>

namespace {

// Packs a minimal EPUB 2 around the given metadata, which goes into the package document as it
// stands, and returns the file's bytes. The temporary folder goes when the function returns, so
// the bytes are all that is left. An empty result means the archive could not be made or read
// back; recorded() checks for that before it writes a book.
QByteArray epub(const QByteArray &metadata)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.epub"));
    Zip zip;
    if (zip.create(path) != ZipResult::Ok)
        return QByteArray();
    // The EPUB container format wants this entry first and uncompressed, hence its place and the 0
    // where the others have 6.
    zip.addData(QStringLiteral("mimetype"), "application/epub+zip", 0);
    zip.addData(QStringLiteral("META-INF/container.xml"),
        "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
        "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
        "</rootfiles></container>",
        6);
    // The path has to be the one container.xml names as the rootfile. Manifest and spine stay
    // empty, as the cases here differ in metadata alone.
    zip.addData(QStringLiteral("OEBPS/content.opf"),
        "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">"
            + metadata + "</metadata><manifest/><spine/></package>",
        6);
    // A zip's directory comes at its end, so the archive is closed before its bytes are read back.
    zip.close();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One case: a file to put on the reader, and the author and title its record must then have.
struct Book
{
    QString name; // in the folder "Shelf"
    QByteArray data;
    // "Unknown" where the book names no author; several are joined with " & ".
    QString author;
    QString title;
};

QList<Book> allBooks()
{
    // Without a title in the file, the name up to its last dot is expected: "my.book.pdf" gives
    // "my.book", not "my". A " - " in the name is not split into author and title. With two titles
    // the first counts. A creator with the role "aut" or with no role is an author, one with "ill"
    // is not, so three creators give two names.
    return {
        {QStringLiteral("Dr. Who - Story.txt"), "text", QStringLiteral("Unknown"), QStringLiteral("Dr. Who - Story")},
        {QStringLiteral("my.book.pdf"), "no header", QStringLiteral("Unknown"), QStringLiteral("my.book")},
        {QStringLiteral("no creator.epub"), epub("<dc:title>Nameless</dc:title>"), QStringLiteral("Unknown"),
            QStringLiteral("Nameless")},
        // Reads as what an unreadable book is recorded as, and is no such book.
        {QStringLiteral("Plain.epub"), epub("<dc:title>Plain</dc:title>"), QStringLiteral("Unknown"),
            QStringLiteral("Plain")},
        {QStringLiteral("illustrated.epub"),
            epub("<dc:title>The Book</dc:title><dc:title>A Subtitle</dc:title>"
                 "<dc:creator opf:role=\"aut\">Au Thor</dc:creator><dc:creator opf:role=\"ill\">Ill Ustrator</dc:creator>"
                 "<dc:creator>Second Author</dc:creator>"),
            QStringLiteral("Au Thor & Second Author"), QStringLiteral("The Book")},
        // The record keeps the name as it is; the log shows it on one line.
        {QStringLiteral("line\nbreak.txt"), "text", QStringLiteral("Unknown"), QStringLiteral("line\nbreak")},
        {QStringLiteral("anonymous.fb2"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook><description><title-info>"
            "<book-title>Anon</book-title></title-info></description><body><p>x</p></body></FictionBook>",
            QStringLiteral("Unknown"), QStringLiteral("Anon")},
    };
}

// The PRS-T reader reads no FB2: its library gets no record of one.
QList<Book> books(bool prst)
{
    QList<Book> out = allBooks();
    // remove_if moves the books to keep to the front and erase cuts off the rest, which leaves six
    // of the seven.
    if (prst)
        out.erase(std::remove_if(out.begin(), out.end(), [](const Book &b) { return b.name.endsWith(QLatin1String(".fb2")); }),
            out.end());
    return out;
}

// "author|title" by file name, as the written file says.
using Recorded = QMap<QString, QString>;

// Runs one update and saves its result. ok is true if both steps succeed. The plan comes back in
// either case, so a caller checks ok before it relies on the plan.
UpdatePlan update(Media &media, bool &ok, QStringList *logText = nullptr)
{
    RecordingLogSink log;
    UpdatePlan plan;
    QString error;
    ok = updateCollections(media, log, &error, {}, &plan);
    ScriptedPrompt prompt;
    // A failed update is not saved: the && skips saveDatabase then.
    ok = ok && saveDatabase(media, prompt);
    if (logText)
        *logText = log.text;
    return plan;
}

} // namespace

class TestRecordedNames : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetSettings(); }
    void recorded_data();
    void recorded();
    void olderPlaceholderReadAgain();
};

void TestRecordedNames::recorded_data()
{
    // One flag picks the kind of library, so both rows run the same steps and expect the same
    // strings.
    QTest::addColumn<bool>("prst");
    QTest::newRow("books.db") << true;
    QTest::newRow("media.xml") << false;
}

void TestRecordedNames::recorded()
{
    QFETCH(bool, prst);
    QTemporaryDir dir;
    PrstLibrary lib(dir.path());
    // Both helpers stand on the same folder, but just the one the row asks for gets a database
    // below.
    ReaderTree tree(dir.path(), false);
    const QString shelf = prst ? lib.booksRoot() + QStringLiteral("/Shelf") : tree.booksRoot() + QStringLiteral("/Shelf");
    if (prst) {
        QVERIFY(lib.create());
    } else {
        tree.writeDatabase({}, 10);
    }
    QVERIFY(QDir().mkpath(shelf));
    for (const Book &b : books(prst)) {
        QVERIFY(!b.data.isEmpty());
        QFile f(shelf + QLatin1Char('/') + b.name);
        // The QFile closes at the end of each round, so the bytes are on disk before the update
        // looks for them.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(b.data) == b.data.size());
    }

    // Reads the database file afresh instead of asking the Media in memory, so the comparison
    // covers what was saved. An XML file that cannot be opened or parsed gives an empty map, which
    // fails against the expected one.
    const auto recorded = [&]() {
        Recorded out;
        if (prst) {
            SqliteDb db;
            db.open(lib.databaseFile(), true);
            SqliteDb::Statement s = db.prepare(QStringLiteral("SELECT file_name, author, title FROM books"));
            while (s.step())
                out.insert(s.text(0), s.text(1) + QLatin1Char('|') + s.text(2));
            return out;
        }
        QFile f(tree.databaseFile());
        QDomDocument doc;
        if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
            return out;
        // The key is the part after the last slash, "Plain.epub" for a path ending in
        // "/Shelf/Plain.epub", to match the file_name column of the other branch.
        for (const QDomElement &e : elementsNamed(doc, tree.bookElement()))
            out.insert(e.attribute(QStringLiteral("path")).section(QLatin1Char('/'), -1),
                e.attribute(QStringLiteral("author")) + QLatin1Char('|') + e.attribute(QStringLiteral("title")));
        return out;
    };
    // Cache and record list belong to the caller, which declares them before the Media so that
    // they are destroyed after it. A failed load gives a null pointer.
    const auto load = [&](BookInfoCache &cache, QList<BookInfo> &records) {
        auto media = std::make_unique<Media>(cache, records);
        QString error;
        const bool ok = prst ? media->loadBooksDb(lib.root(), lib.booksRoot(), lib.databaseFile(), false, error)
                             : media->loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error);
        return ok ? std::move(media) : nullptr;
    };

    Recorded expected;
    for (const Book &b : books(prst))
        expected.insert(b.name, b.author + QLatin1Char('|') + b.title);
    {
        // The block ends the life of the first Media and its cache, so the second update below
        // starts from the written file alone.
        BookInfoCache cache;
        QList<BookInfo> records;
        const auto media = load(cache, records);
        QVERIFY(media);
        bool ok = false;
        QStringList log;
        const UpdatePlan plan = update(*media, ok, &log);
        QVERIFY(ok);
        QCOMPARE(plan.added.size(), books(prst).size());
        // Of all the names, "line" occurs in just this one. One match also shows that the book was
        // logged once, and the line feed in its name (code 0A) must appear there as the four
        // characters \x0A.
        const QStringList newBook = log.filter(QStringLiteral("line"));
        QCOMPARE(newBook.size(), 1);
        QVERIFY2(newBook.at(0).endsWith(QStringLiteral(" - Shelf/line\\x0Abreak.txt\n")), qPrintable(newBook.at(0)));
    }
    QCOMPARE(recorded(), expected);

    // The next update finds nothing to read again: a book without an author
    // is no unreadable one.
    BookInfoCache cache;
    QList<BookInfo> records;
    const auto media = load(cache, records);
    QVERIFY(media);
    bool ok = false;
    const UpdatePlan again = update(*media, ok);
    QVERIFY(ok);
    QVERIFY(again.reread.isEmpty());
    QVERIFY(again.added.isEmpty() && again.unreadable.isEmpty());
    // Saving a second time must not alter the records either.
    QCOMPARE(recorded(), expected);
}

// Records of unreadable books written before took the title up to the
// name's first dot: they are still known as such, and read again once the
// book reads.
void TestRecordedNames::olderPlaceholderReadAgain()
{
    // The record made here has the older form: for "noise.v2.fb2" the title is "noise", where a
    // cut at the last dot would give "noise.v2". The file itself now names a real author and
    // title, so the update must list this one book for reading again.
    Storage s(false);
    const QString path = s.tree.booksRootRelative() + QStringLiteral("/Shelf/noise.v2.fb2");
    s.tree.addBook(path, QStringLiteral("Mended Author"), QStringLiteral("Mended Title"));
    s.tree.writeDatabase({{path, 5, QStringLiteral("Unknown"), QStringLiteral("noise")}}, 10);
    QVERIFY(s.load());
    bool ok = false;
    const UpdatePlan plan = update(*s.media, ok);
    QVERIFY(ok);
    QCOMPARE(plan.reread.size(), 1);
    QCOMPARE(plan.reread.first().path, path);
}

QTEST_GUILESS_MAIN(TestRecordedNames)
#include "tst_recordednames.moc"
