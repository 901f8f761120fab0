// convertFb2ToEpub: chapters, inline markup, every FB2 element, notes both
// ways, metadata, identifiers, splitting, the log lines and every failure.

#include "epubtesthelpers.h"
#include "fifotrap.h"
#include "recordinglogsink.h"

#include "books/fb2parser.h"
#include "convert/epubmetadata.h"
#include "convert/fb2epub.h"
#include "convert/uniquenames.h"
#include "core/settings.h"
#include "zip/zip.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QByteArray fb2Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                           "xmlns:l=\"http://www.w3.org/1999/xlink\">";

QByteArray book(const QByteArray &description, const QByteArray &bodies)
{
    return fb2Head + "<description><title-info>" + description + "</title-info></description>" + bodies
        + "</FictionBook>\n";
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The text of every element named `name`, in order.
QStringList texts(const QByteArray &xml, const QString &name, const QString &cssClass = QString())
{
    QXmlStreamReader r(xml);
    QStringList found;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name
            && (cssClass.isEmpty() || r.attributes().value(QLatin1String("class")) == cssClass))
            found << r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return found;
}

QString attributeOf(const QByteArray &xml, const QString &element, const QString &attribute, int nth = 0)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element && nth-- == 0)
            return r.attributes().value(attribute).toString();
    }
    return QString();
}

} // namespace

class TestFb2Epub : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void chapters_data();
    void chapters();
    void everyElementReachesTheBook();
    void notesLinkBothWays();
    void metadata_data();
    void metadata();
    void packageMetadata();
    void identifiers();
    void idsAndLinksAreValid_data();
    void idsAndLinksAreValid();
    void wordsInOrder_data();
    void wordsInOrder();
    void largeChapterIsSplit();
    void encodings_data();
    void encodings();
    void logLines_data();
    void logLines();
    void failures_data();
    void failures();
    void repairedBooks_data();
    void repairedBooks();
    void uniqueNames_data();
    void uniqueNames();
    void specialFilesAreRefused();
    void zippedBookOverTheCapIsRefused();
    void archives_data();
    void archives();
    void zip64Archive();
    void rowsInsideCells_data();
    void rowsInsideCells();
    void damagedPicturesAreLogged();
    void styleSheet();

private:
    // Converts `fb2` (written to a file) and reads the result back.
    EpubFiles convert(const QByteArray &fb2, const QString &sourceName = QStringLiteral("book.fb2"));
    QString convertFile(const QString &source, bool *ok = nullptr);

    QTemporaryDir m_tmp;
    QTemporaryDir m_work;
    RecordingLogSink m_log;
    int m_count = 0;
};

void TestFb2Epub::init()
{
    settings().resetSettingsToDefaults();
    settings().epub_tmp_dir = m_work.path();
    m_log = RecordingLogSink();
}

QString TestFb2Epub::convertFile(const QString &source, bool *ok)
{
    const QString target = m_tmp.filePath(QStringLiteral("out%1.epub").arg(++m_count));
    const bool converted = convertFb2ToEpub(source, target, m_log);
    if (ok)
        *ok = converted;
    return target;
}

EpubFiles TestFb2Epub::convert(const QByteArray &fb2, const QString &sourceName)
{
    const QString dir = m_tmp.filePath(QString::number(++m_count));
    const QString source = dir + QLatin1Char('/') + sourceName;
    if (!QDir().mkpath(dir) || !writeFile(source, fb2))
        return EpubFiles();
    bool ok = false;
    const QString target = convertFile(source, &ok);
    return ok ? readEpub(target) : EpubFiles();
}

void TestFb2Epub::chapters_data()
{
    QTest::addColumn<QByteArray>("bodies");
    QTest::addColumn<QStringList>("chapterTexts"); // the words of each chapter file

    QTest::newRow("nested section continues in its own chapter") << QByteArray(
        "<body><section><p>one</p><section><p>two</p></section><p>after</p></section>"
        "<section><p>three</p></section></body>") << QStringList {"one", "two after", "three"};
    QTest::newRow("body title before the first section")
        << QByteArray("<body><title><p>Book</p><p>Name</p></title><section><p>text</p></section></body>")
        << QStringList {"Book Name", "text"};
    QTest::newRow("inline markup keeps the paragraph whole")
        << QByteArray("<body><section><p>Hello <strong>world</strong> again</p></section></body>")
        << QStringList {"Hello world again"};
    QTest::newRow("every body starts a chapter")
        << QByteArray("<body><p>main</p></body><body name=\"notes\"><section id=\"n\"><p>note</p></section>"
                      "<section><p>note two</p></section></body>")
        << QStringList {"main", "note note two"};
    QTest::newRow("empty sections make no empty files")
        << QByteArray("<body><section><section><section><p>deep</p></section></section></section></body>")
        << QStringList {"deep"};
    QTest::newRow("empty body still gives a page") << QByteArray("<body></body>") << QStringList {"Title"};
}

void TestFb2Epub::chapters()
{
    QFETCH(QByteArray, bodies);
    QFETCH(QStringList, chapterTexts);
    const EpubFiles epub = convert(book("<book-title>Title</book-title>", bodies));
    const QStringList spine = epub.spine();
    QStringList actual;
    for (const QString &file : spine)
        actual << xhtmlWords(epub.member(QStringLiteral("OEBPS/") + file)).join(QLatin1Char(' '));
    QCOMPARE(actual, chapterTexts);
    for (int i = 0; i < spine.size(); ++i)
        QCOMPARE(spine.at(i), QStringLiteral("ch%1.xhtml").arg(i));
    if (QTest::currentDataTag() == QLatin1String("body title before the first section"))
        QCOMPARE(texts(epub.member(QStringLiteral("OEBPS/ch0.xhtml")), QStringLiteral("p"),
                     QStringLiteral("title-p")),
            (QStringList {"Book", "Name"}));
    if (QTest::currentDataTag() == QLatin1String("inline markup keeps the paragraph whole"))
        QCOMPARE(texts(epub.member(QStringLiteral("OEBPS/ch0.xhtml")), QStringLiteral("strong")),
            QStringList {"world"});
}

void TestFb2Epub::everyElementReachesTheBook()
{
    bool ok = false;
    const EpubFiles epub = readEpub(convertFile(convertFixture(QStringLiteral("elements.fb2")), &ok));
    QVERIFY(ok);
    QCOMPARE(epub.spine(),
        (QStringList {
            "cover.xhtml", "annotation.xhtml", "ch0.xhtml", "ch1.xhtml", "ch2.xhtml", "ch3.xhtml"}));
    const QByteArray ch1 = epub.member(QStringLiteral("OEBPS/ch1.xhtml"));
    QCOMPARE(texts(ch1, QStringLiteral("strong")),
        (QStringList {"One", "strong words", "strong with nested emphasis inside"}));
    QCOMPARE(
        texts(ch1, QStringLiteral("em")), (QStringList {"emphasised words", "nested emphasis", "verse"}));
    QCOMPARE(texts(ch1, QStringLiteral("del")), QStringList {"struck words"});
    QCOMPARE(texts(ch1, QStringLiteral("sub")), QStringList {"2"});
    QCOMPARE(texts(ch1, QStringLiteral("sup")), QStringList {"2"});
    QCOMPARE(texts(ch1, QStringLiteral("code")), QStringList {"code words"});
    QCOMPARE(texts(ch1, QStringLiteral("p"), QStringLiteral("subtitle")),
        (QStringList {"A Subtitle Line", "Cite subtitle", "Stanza subtitle"}));
    QCOMPARE(texts(ch1, QStringLiteral("p"), QStringLiteral("v")),
        (QStringList {
            "Epigraph verse line.", "First verse line,", "second verse line.", "Third verse line."}));
    QCOMPARE(texts(ch1, QStringLiteral("p"), QStringLiteral("text-author")),
        (QStringList {"Epigraph Author", "Cite Author", "Poet Name"}));
    QCOMPARE(texts(ch1, QStringLiteral("p"), QStringLiteral("date")), QStringList {"1901"});
    QCOMPARE(texts(ch1, QStringLiteral("th")), (QStringList {"Head one", "Head two"}));
    QCOMPARE(texts(ch1, QStringLiteral("td")), (QStringList {"Wide cell", "Tall cell", "Cell b", "Cell c"}));
    QVERIFY(ch1.contains("<td colspan=\"2\" align=\"center\">Wide cell</td>"));
    QVERIFY(ch1.contains("<td rowspan=\"2\" valign=\"top\">Tall cell</td>"));
    QVERIFY(ch1.contains("<td>Cell b</td>")); // a made-up alignment is left out
    QVERIFY(ch1.contains("<a href=\"https://example.org/page?x=1&amp;y=2\">web link</a>"));
    // No link inside a link; a link to nothing keeps its words and loses its target.
    QVERIFY(ch1.contains("<a href=\"#id_1_first_section\">link nested inside</a>"));
    QVERIFY(ch1.contains("Link to nowhere land keeps its words."));
    QVERIFY(ch1.contains("<img src=\"images/dot.gif\" alt=\"\"/>"));

    // Pictures by their real type; data that is no picture and pictures the
    // book does not hold stay out.
    const QByteArray opf = epub.member(QStringLiteral("OEBPS/content.opf"));
    QVERIFY(opf.contains("<item href=\"images/cover.png\" id=\"img0\" media-type=\"image/png\"/>"));
    QVERIFY(opf.contains("<item href=\"images/photo.jpg\" id=\"img1\" media-type=\"image/jpeg\"/>"));
    QVERIFY(opf.contains("<item href=\"images/dot.gif\" id=\"img2\" media-type=\"image/gif\"/>"));
    QVERIFY(!opf.contains("fake"));
    QVERIFY(opf.contains("<meta name=\"cover\" content=\"img0\"/>"));
    QVERIFY(opf.contains("<reference type=\"cover\" title=\"Cover\" href=\"cover.xhtml\"/>"));
    QCOMPARE(attributeOf(epub.member(QStringLiteral("OEBPS/cover.xhtml")), QStringLiteral("img"),
                 QStringLiteral("src")),
        QStringLiteral("images/cover.png"));
    QCOMPARE(epub.member(QStringLiteral("OEBPS/images/photo.jpg")).left(3), QByteArray("\xff\xd8\xff"));
    QCOMPARE(attributeOf(epub.member(QStringLiteral("OEBPS/ch0.xhtml")), QStringLiteral("img"),
                 QStringLiteral("src")),
        QStringLiteral("images/photo.jpg"));
    QCOMPARE(xhtmlWords(epub.member(QStringLiteral("OEBPS/annotation.xhtml"))).join(QLatin1Char(' ')),
        QStringLiteral("An annotation with stress on it. Second annotation line."));

    // The archive: mimetype first and stored, then the container.
    QCOMPARE(epub.order.mid(0, 2), (QStringList {"mimetype", "META-INF/container.xml"}));
    QCOMPARE(epub.raw.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));
    QCOMPARE(attributeOf(epub.member(QStringLiteral("META-INF/container.xml")), QStringLiteral("rootfile"),
                 QStringLiteral("full-path")),
        QStringLiteral("OEBPS/content.opf"));

    // The table of contents follows the sections.
    const QByteArray ncx = epub.member(QStringLiteral("OEBPS/toc.ncx"));
    QCOMPARE(texts(ncx, QStringLiteral("text")),
        (QStringList {"Every Element", "Every Element Anna Writer", "Chapter One", "Nested Section"}));
    QCOMPARE(attributeOf(ncx, QStringLiteral("content"), QStringLiteral("src"), 2),
        QStringLiteral("ch2.xhtml#id_2"));
}

void TestFb2Epub::notesLinkBothWays()
{
    bool ok = false;
    const EpubFiles epub = readEpub(convertFile(convertFixture(QStringLiteral("notes.fb2")), &ok));
    QVERIFY(ok);
    QCOMPARE(epub.spine(), (QStringList {"ch0.xhtml", "ch1.xhtml", "ch2.xhtml"}));
    const QByteArray story = epub.member(QStringLiteral("OEBPS/ch0.xhtml"));
    const QByteArray notes = epub.member(QStringLiteral("OEBPS/ch1.xhtml"));
    const QByteArray comments = epub.member(QStringLiteral("OEBPS/ch2.xhtml"));
    // Each call leads to its note; the first call of each note carries the id
    // the note leads back to.
    QVERIFY(story.contains("<a href=\"ch1.xhtml#n1\" class=\"note\" id=\"ref_n1\">[1]</a>"));
    QVERIFY(story.contains("<a href=\"ch1.xhtml#n2\" class=\"note\" id=\"ref_n2\">[2]</a>"));
    QVERIFY(story.contains("again<a href=\"ch1.xhtml#n1\" class=\"note\">[1]</a>"));
    QVERIFY(story.contains("<a href=\"ch2.xhtml#c1\" class=\"note\" id=\"ref_c1\">{c}</a>"));
    QVERIFY(story.contains("not there[9]."));
    QVERIFY(notes.contains("<div class=\"note\" id=\"n1\"><div class=\"title\"><p class=\"title-p\">"
                           "<a href=\"ch0.xhtml#ref_n1\">1</a></p></div>"));
    QVERIFY(notes.contains("<a href=\"ch0.xhtml#ref_n2\">2</a>"));
    QVERIFY(comments.contains("<a href=\"ch0.xhtml#ref_c1\">^</a>"));
    QVERIFY(!story.contains("epub:") && !notes.contains("epub:"));
}

void TestFb2Epub::metadata_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected"); // title, creators, language, type

    QTest::newRow("all given") << QByteArray(
        "<genre>sf</genre><genre>adv</genre><author><first-name>A</first-name>"
        "<middle-name>M</middle-name><last-name>B</last-name></author>"
        "<author><nickname>Nick</nickname></author>"
        "<book-title> The  Title </book-title><lang>de</lang>")
                               << QByteArray("Text")
                               << QStringList {"The Title", "A M B|Nick", "de", "sf, adv"};
    // An author without a first name is not glued onto the one before.
    QTest::newRow("patronymic, and a last name alone")
        << QByteArray("<author><first-name>Иван</first-name><middle-name>Иванович</middle-name>"
                      "<last-name>Иванов</last-name></author><author><last-name>Petrov</last-name></author>"
                      "<author><first-name>Ellis</first-name><middle-name></middle-name><last-name>Peters</last-name>"
                      "</author><book-title>T</book-title><lang>ru</lang>")
        << QByteArray("x") << QStringList {"T", "Иван Иванович Иванов|Petrov|Ellis Peters", "ru", ""};
    QTest::newRow("no genre, no lang, English text")
        << QByteArray("<book-title>T</book-title>") << QByteArray("Plain English words")
        << QStringList {"T", "", "en", ""};
    QTest::newRow("empty lang, Cyrillic text")
        << QByteArray("<book-title>T</book-title><lang> </lang>")
        << QByteArray("Это русский текст и ещё немного слов, with English")
        << QStringList {"T", "", "ru", ""};
    QTest::newRow("lang that is no language tag")
        << QByteArray("<book-title>T</book-title><lang>русский</lang>") << QByteArray("Mostly English here")
        << QStringList {"T", "", "en", ""};
    QTest::newRow("no title: the file name")
        << QByteArray("<lang>EN</lang>") << QByteArray("x") << QStringList {"nameless", "", "EN", ""};
}

void TestFb2Epub::metadata()
{
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    const EpubFiles epub = convert(book(description, "<body><section><p>" + text + "</p></section></body>"),
        QStringLiteral("nameless.fb2.zip"));
    const QByteArray opf = epub.member(QStringLiteral("OEBPS/content.opf"));
    QVERIFY(!opf.isEmpty());
    QCOMPARE(texts(opf, QStringLiteral("title")).value(0), expected.at(0));
    QCOMPARE(texts(opf, QStringLiteral("creator")).join(QLatin1Char('|')), expected.at(1));
    QCOMPARE(texts(opf, QStringLiteral("language")), QStringList {expected.at(2)});
    QCOMPARE(texts(opf, QStringLiteral("type")).join(QLatin1Char('|')), expected.at(3));
}

// What catalogues and readers take from the package: authors filed by last
// name, series and number, dates, publisher, ISBN, annotation and subjects.
void TestFb2Epub::packageMetadata()
{
    RecordingLogSink log;
    const QString target = m_tmp.filePath(QStringLiteral("elements.epub"));
    QVERIFY2(convertFb2ToEpub(convertFixture(QStringLiteral("elements.fb2")), target, log), qPrintable(log.all()));
    const QByteArray opf = readEpub(target).member(QStringLiteral("OEBPS/content.opf"));
    QCOMPARE(texts(opf, QStringLiteral("creator")), QStringList({"Anna M. Writer", "coauthor"}));
    QCOMPARE(attributeOf(opf, QStringLiteral("creator"), QStringLiteral("opf:file-as")), QStringLiteral("Writer, Anna M."));
    QCOMPARE(attributeOf(opf, QStringLiteral("creator"), QStringLiteral("opf:file-as"), 1), QStringLiteral("coauthor"));
    QCOMPARE(texts(opf, QStringLiteral("subject")), QStringList({"sf", "adv"}));
    QCOMPARE(texts(opf, QStringLiteral("description")),
        QStringList({"An annotation with stress on it.\nSecond annotation line."}));
    QCOMPARE(texts(opf, QStringLiteral("date")), QStringList({"1965-08-01", "1966"}));
    QCOMPARE(attributeOf(opf, QStringLiteral("date"), QStringLiteral("opf:event")), QStringLiteral("creation"));
    QCOMPARE(texts(opf, QStringLiteral("publisher")), QStringList({"Test & Sons"}));
    QVERIFY(texts(opf, QStringLiteral("identifier")).contains(QStringLiteral("978-5-17-000000-0")));
    QStringList metas;
    QXmlStreamReader r(opf);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("meta"))
            metas << r.attributes().value("name").toString() + "=" + r.attributes().value("content").toString();
    }
    QVERIFY2(metas.contains("calibre:series=Chronicles") && metas.contains("calibre:series_index=2"),
        qPrintable(metas.join(", ")));
}

void TestFb2Epub::identifiers()
{
    const auto idOf = [this](const QByteArray &documentInfo, const QByteArray &text) {
        const QByteArray fb2 = fb2Head + "<description><title-info><book-title>T</book-title></title-info>"
            + documentInfo + "</description><body><p>" + text + "</p></body></FictionBook>";
        const EpubFiles epub = convert(fb2);
        const QByteArray opf = epub.member(QStringLiteral("OEBPS/content.opf"));
        const QString id = texts(opf, QStringLiteral("identifier")).value(0);
        // The NCX names the same book.
        if (attributeOf(epub.member(QStringLiteral("OEBPS/toc.ncx")), QStringLiteral("meta"),
                QStringLiteral("content"))
            != id)
            return QStringLiteral("NCX differs");
        return id;
    };
    const QString uuid = QStringLiteral("5E0C0A8E-8F31-4D5B-A1C0-2D3B4E5F6A7B");
    QCOMPARE(idOf("<document-info><id>" + uuid.toUtf8() + "</id></document-info>", "a"), uuid);
    const QString named = idOf("<document-info><id>Lib-1234</id></document-info>", "a");
    QVERIFY(named.startsWith(QLatin1String("urn:uuid:")));
    QCOMPARE(idOf("<document-info><id>Lib-1234</id></document-info>", "other text"), named);
    QVERIFY(idOf("<document-info><id>Lib-1235</id></document-info>", "a") != named);
    const QString fromText = idOf("", "some text");
    QVERIFY(fromText.startsWith(QLatin1String("urn:uuid:")));
    QCOMPARE(idOf("", "some text"), fromText);
    QVERIFY(idOf("", "other text") != fromText);
    QVERIFY(fromText != named);
}

void TestFb2Epub::idsAndLinksAreValid_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("elements") << convertFixture(QStringLiteral("elements.fb2"));
    QTest::newRow("notes") << convertFixture(QStringLiteral("notes.fb2"));
    QTest::newRow("nested 9") << convertFixture(QStringLiteral("nested9.fb2"));
}

void TestFb2Epub::idsAndLinksAreValid()
{
    QFETCH(QString, source);
    bool ok = false;
    const EpubFiles epub = readEpub(convertFile(source, &ok));
    QVERIFY(ok);
    static const QRegularExpression ncName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    QSet<QString> targets; // "file#id"
    QStringList links;
    const QStringList spine = epub.spine();
    for (const QString &file : spine) {
        QSet<QString> ids;
        QXmlStreamReader r(epub.member(QStringLiteral("OEBPS/") + file));
        int linkDepth = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isEndElement() && r.name() == QLatin1String("a"))
                --linkDepth;
            if (!r.isStartElement())
                continue;
            const QString id = r.attributes().value(QLatin1String("id")).toString();
            if (!id.isEmpty()) {
                QVERIFY2(ncName.match(id).hasMatch(), qPrintable(id));
                QVERIFY2(!ids.contains(id), qPrintable(file + QLatin1Char('#') + id));
                ids.insert(id);
                targets.insert(file + QLatin1Char('#') + id);
            }
            if (r.name() == QLatin1String("a")) {
                QCOMPARE(linkDepth++, 0);
                const QString href = r.attributes().value(QLatin1String("href")).toString();
                if (!href.isEmpty() && !href.contains(QLatin1String("://")))
                    links << (href.startsWith(QLatin1Char('#')) ? file + href : href);
            }
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    }
    for (const QString &link : std::as_const(links))
        QVERIFY2(targets.contains(link), qPrintable(link));
    QXmlStreamReader ncx(epub.member(QStringLiteral("OEBPS/toc.ncx")));
    int expectedOrder = 1;
    while (!ncx.atEnd()) {
        ncx.readNext();
        if (ncx.isStartElement() && ncx.name() == QLatin1String("navPoint"))
            QCOMPARE(ncx.attributes().value(QLatin1String("playOrder")).toInt(), expectedOrder++);
        if (ncx.isStartElement() && ncx.name() == QLatin1String("content"))
            QVERIFY(targets.contains(ncx.attributes().value(QLatin1String("src")).toString()));
    }
    QVERIFY(expectedOrder > 1);
    if (QTest::currentDataTag() == QLatin1String("nested 9"))
        QCOMPARE(attributeOf(epub.member(QStringLiteral("OEBPS/toc.ncx")), QStringLiteral("meta"),
                     QStringLiteral("content"), 1),
            QStringLiteral("9"));
}

void TestFb2Epub::wordsInOrder_data()
{
    QTest::addColumn<QString>("source");
    for (const char *name :
        {"elements.fb2", "notes.fb2", "nested9.fb2", "cyrillic_cp1251.fb2", "cyrillic_utf16.fb2"})
        QTest::newRow(name) << convertFixture(QString::fromLatin1(name));
    QTest::newRow("koi8r.fb2") << booksFixture(QStringLiteral("koi8r.fb2"));
    QTest::newRow("calibre_ru.fb2") << booksFixture(QStringLiteral("calibre_ru.fb2"));
}

void TestFb2Epub::wordsInOrder()
{
    QFETCH(QString, source);
    bool ok = false;
    const EpubFiles epub = readEpub(convertFile(source, &ok));
    QVERIFY(ok);
    QStringList words;
    for (const QString &file : epub.spine())
        words += xhtmlWords(epub.member(QStringLiteral("OEBPS/") + file));
    const QStringList expected = fb2BodyWords(readFile(source));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(firstMissingWord(expected, words), QString());
}

void TestFb2Epub::largeChapterIsSplit()
{
    const QByteArray fb2 = generatedBook(14000); // about 2 MB in one section
    QVERIFY(fb2.size() > 2 * 1000 * 1000);
    const EpubFiles epub = convert(fb2);
    const QStringList spine = epub.spine();
    QVERIFY2(spine.size() >= 8, qPrintable(spine.join(QLatin1Char(' '))));
    QStringList words;
    for (const QString &file : spine) {
        const QByteArray xhtml = epub.member(QStringLiteral("OEBPS/") + file);
        QVERIFY2(xhtml.size() <= 260 * 1024, qPrintable(file));
        // Whole paragraphs only: every file's text starts with a paragraph's number.
        QVERIFY(xhtmlWords(xhtml).value(0).at(0).isLetterOrNumber());
        words += xhtmlWords(xhtml);
    }
    QCOMPARE(firstMissingWord(fb2BodyWords(fb2), words), QString());
    // The link from the first file reaches the last paragraph in the last file.
    QCOMPARE(attributeOf(
                 epub.member(QStringLiteral("OEBPS/ch0.xhtml")), QStringLiteral("a"), QStringLiteral("href")),
        spine.last() + QStringLiteral("#last"));
}

void TestFb2Epub::encodings_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("language");
    QTest::newRow("windows-1251") << convertFixture(QStringLiteral("cyrillic_cp1251.fb2"))
                                  << QStringLiteral("Отцы и дети") << QStringLiteral("щекастый") << "ru";
    QTest::newRow("UTF-16") << convertFixture(QStringLiteral("cyrillic_utf16.fb2"))
                            << QStringLiteral("Отцы и дети") << QStringLiteral("щекастый") << "ru";
    QTest::newRow("KOI8-R") << booksFixture(QStringLiteral("koi8r.fb2")) << QStringLiteral("Отцы и дети")
                            << QStringLiteral("Текст.") << "ru";
    QTest::newRow("zipped by Info-ZIP") << booksFixture(QStringLiteral("infozip.fb2.zip"))
                                        << QStringLiteral("Отцы и дети") << QStringLiteral("Текст.") << "ru";
    QTest::newRow("zipped by Python")
        << convertFixture(QStringLiteral("notes.fb2.zip")) << QStringLiteral("Notes Both Ways")
        << QStringLiteral("Comment") << "en";
}

void TestFb2Epub::encodings()
{
    QFETCH(QString, source);
    QFETCH(QString, title);
    QFETCH(QString, word);
    QFETCH(QString, language);
    bool ok = false;
    const EpubFiles epub = readEpub(convertFile(source, &ok));
    QVERIFY(ok);
    const QByteArray opf = epub.member(QStringLiteral("OEBPS/content.opf"));
    QCOMPARE(texts(opf, QStringLiteral("title")).value(0), title);
    QCOMPARE(texts(opf, QStringLiteral("language")).value(0), language);
    QStringList words;
    for (const QString &file : epub.spine())
        words += xhtmlWords(epub.member(QStringLiteral("OEBPS/") + file));
    QVERIFY2(words.contains(word), qPrintable(words.join(QLatin1Char(' '))));
}

void TestFb2Epub::logLines_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("plain") << false
                           << QStringList {
                                  "\n    Parse FB2", "    Create EPUB", "    Copy to dest.", "    OK\n"};
    QTest::newRow("html") << true
                          << QStringList {
                                 "<br>&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#0000ff>Parse FB2</font></b>",
                                 "&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#0000ff>Create EPUB</font></b>",
                                 "&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#0000ff>Copy to dest.</font></b>",
                                 "&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#00ff00>OK</font></b><br>"};
}

void TestFb2Epub::logLines()
{
    QFETCH(bool, html);
    QFETCH(QStringList, lines);
    settings().html_report = html;
    bool ok = false;
    convertFile(convertFixture(QStringLiteral("notes.fb2")), &ok);
    QVERIFY(ok);
    QCOMPARE(m_log.lines, lines);
    QCOMPARE(m_log.pumps, 0);
    QVERIFY(QDir(m_work.path()).isEmpty()); // the work area is gone
}

void TestFb2Epub::failures_data()
{
    QTest::addColumn<QByteArray>("content"); // written as the source; empty: use `source`
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("setup"); // "exists": the target exists; "nowork": no work directory
    QTest::addColumn<QString>("lastLine");

    const QByteArray good = book("<book-title>T</book-title>", "<body><p>x</p></body>");
    QTest::newRow("not XML at all") << QByteArray() << booksFixture(QStringLiteral("not_xml.fb2")) << QString()
                                    << "\nParse error -- Line: 1, Column: 1 -- Start tag expected.\n";
    QByteArray wrongEncoding = QByteArray(good).replace("<p>x</p>", "<p>\xcf\xf0\xe8\xe2\xe5\xf2</p>");
    QTest::newRow("windows-1251 declared as UTF-8")
        << wrongEncoding << QString() << QString()
        << "\nParse error -- Line: 2, Column: 191 -- the byte 0xCF is not valid UTF-8\n";
    // libxml2 stops at a NUL byte: the fault is named, not the body it cut off.
    QTest::newRow("NUL byte in the title")
        << book(QByteArray("<book-title>A\0B</book-title>", 28), "<body><p>x</p></body>") << QString() << QString()
        << "\nParse error -- Line: 2, Column: 142 -- a NUL character, which XML does not allow\n";
    // Recovered, but cut before its body.
    QTest::newRow("cut short") << good.left(good.size() / 2) << QString() << QString()
                               << "\nAt least one \"body\" tag should exist\n";
    QTest::newRow("repaired, without a body") << QByteArray() << booksFixture(QStringLiteral("fault_no_body.fb2"))
                                              << QString() << "\nAt least one \"body\" tag should exist\n";
    QTest::newRow("no body") << book("<book-title>T</book-title>", "") << QString() << QString()
                             << "\nAt least one \"body\" tag should exist\n";
    QTest::newRow("missing source") << QByteArray() << QStringLiteral("/nonexistent/book.fb2") << QString()
                                    << "\nCan't open file /nonexistent/book.fb2: No such file or directory\n";
    QTest::newRow("not a zip after all")
        << QByteArray("PK\x03\x04 not really an archive") << QString() << QString()
        << QStringLiteral("\nCan't open file SOURCE: not a readable ZIP archive\n");
    QTest::newRow("target exists") << good << QString() << QStringLiteral("exists")
                                   << QStringLiteral("\nCan't copy: TARGET already exists\n");
    QTest::newRow("no work directory")
        << good << QString() << QStringLiteral("nowork")
        << QStringLiteral("\nTemporary directory \"/nonexistent/work\" doesn't exist.\n");
}

void TestFb2Epub::failures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, source);
    QFETCH(QString, setup);
    QFETCH(QString, lastLine);
    if (source.isEmpty()) {
        source = m_tmp.filePath(QStringLiteral("bad%1.fb2").arg(++m_count));
        QVERIFY(writeFile(source, content));
    }
    const QString target = m_tmp.filePath(QStringLiteral("bad%1.epub").arg(++m_count));
    const QByteArray before = QByteArrayLiteral("an older book");
    if (setup == QLatin1String("exists"))
        QVERIFY(writeFile(target, before));
    if (setup == QLatin1String("nowork"))
        settings().epub_tmp_dir = QStringLiteral("/nonexistent/work");

    QVERIFY(!convertFb2ToEpub(source, target, m_log));
    QCOMPARE(m_log.lines.first(), QStringLiteral("\n    Parse FB2"));
    if (lastLine.isEmpty())
        QVERIFY2(
            m_log.lines.last().startsWith(QLatin1String("\nParse error -- Line: ")), qPrintable(m_log.all()));
    else
        QCOMPARE(m_log.lines.last(),
            QString(lastLine)
                .replace(QLatin1String("SOURCE"), source)
                .replace(QLatin1String("TARGET"), target));
    // Nothing half-written, nothing left behind.
    if (setup == QLatin1String("exists"))
        QCOMPARE(readFile(target), before);
    else
        QVERIFY(!QFile::exists(target));
    QVERIFY(QDir(m_work.path()).isEmpty());
}

// Books with the faults common in online libraries convert, saying what
// was repaired, and keep their words.
void TestFb2Epub::repairedBooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("repaired"); // the log line
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("words"); // in this order in the book

    QTest::newRow("bare &") << "fault_bare_ampersand.fb2" << "    repaired 2 faults, the first at line 14"
                            << "Ampersands" << QStringList {"forum.", "Tom", "&", "Jerry", "went", "on."};
    QTest::newRow("stray <?>") << "fault_stray_pi.fb2" << "    repaired 1 fault, at line 14"
                               << "Stray Mark" << QStringList {"(1390<?>", "-", "1441)", "painted", "next"};
    QTest::newRow("swapped end tags")
        << "fault_swapped_end_tags.fb2" << "    repaired 2 faults, the first at line 14" << "Swapped Tags"
        << QStringList {"Both", "strong", "and", "slanted", "words.", "Then"};
    QTest::newRow("fault in the title") << "fault_in_book_title.fb2"
                                        << "    repaired 4 faults, the first at line 7"
                                        << "GPS&Palm&Phone for Hikers" << QStringList {"Text", "of", "the"};
    QTest::newRow("windows-1251") << "fault_cp1251.fb2" << "    repaired 4 faults, the first at line 7"
                                  << QStringLiteral("Отцы & дети")
                                  << QStringList {QStringLiteral("Он"), QStringLiteral("сказал"),
                                         QStringLiteral("всё.")};
    QTest::newRow("undeclared HTML entities")
        << "fault_html_entities.fb2" << "    repaired 9 faults, the first at line 7"
        << QStringLiteral("Война и мир \u2014 роман") // the package's title has its blanks simplified
        << QStringList {QStringLiteral("Война\u00a0и\u00a0мир"), QStringLiteral("\u2014"), QStringLiteral("роман"),
               QStringLiteral("\u00abДа\u00bb\u2026"), QStringLiteral("сказал")};
}

void TestFb2Epub::repairedBooks()
{
    QFETCH(QString, file);
    QFETCH(QString, repaired);
    QFETCH(QString, title);
    QFETCH(QStringList, words);
    bool ok = false;
    const EpubFiles epub = readEpub(convertFile(booksFixture(file), &ok));
    QVERIFY2(ok, qPrintable(m_log.all()));
    QCOMPARE(m_log.lines, (QStringList {"\n    Parse FB2", repaired, "    Create EPUB", "    Copy to dest.", "    OK\n"}));
    QCOMPARE(texts(epub.member(QStringLiteral("OEBPS/content.opf")), QStringLiteral("title")).value(0), title);
    QStringList bookWords;
    for (const QString &chapter : epub.spine())
        bookWords += xhtmlWords(epub.member(QStringLiteral("OEBPS/") + chapter));
    QCOMPARE(firstMissingWord(words + QStringList {"\"survives\"", "&", "stays."}, bookWords), QString());
}

void TestFb2Epub::uniqueNames_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("asked"); // "base|suffix"
    QTest::addColumn<QStringList>("given");
    QTest::newRow("repeats are numbered from 2")
        << true << QStringList {"a", "a", "a", "b"} << QStringList {"a", "a_2", "a_3", "b"};
    QTest::newRow("a number already taken is stepped over")
        << true << QStringList {"a_2", "a", "a", "a"} << QStringList {"a_2", "a", "a_3", "a_4"};
    QTest::newRow("suffix after the number") << true << QStringList {"img|.png", "img|.png", "img|.jpg"}
                                             << QStringList {"img.png", "img_2.png", "img.jpg"};
    QTest::newRow("without case") << false << QStringList {"A|.png", "a|.png", "a|.PNG"}
                                  << QStringList {"A.png", "a_2.png", "a_3.PNG"};
    QTest::newRow("with case") << true << QStringList {"A", "a"} << QStringList {"A", "a"};
}

void TestFb2Epub::uniqueNames()
{
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, given);
    UniqueNames names(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QStringList out;
    for (const QString &a : asked)
        out << names.take(a.section(QLatin1Char('|'), 0, 0), a.section(QLatin1Char('|'), 1));
    QCOMPARE(out, given);
}

// A FIFO or a device named like a book is refused before it is opened: the
// open would block, the read never end.
void TestFb2Epub::specialFilesAreRefused()
{
    const QString fifo = m_tmp.filePath(QStringLiteral("fifo.fb2"));
    const QString zero = m_tmp.filePath(QStringLiteral("zero.fb2"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
    FifoTrap trap(fifo);
    QVERIFY(trap.created());
    for (const QString &source : {fifo, zero}) {
        m_log.lines.clear();
        const QString target = m_tmp.filePath(QStringLiteral("special.epub"));
        QVERIFY(!convertFb2ToEpub(source, target, m_log));
        QCOMPARE(
            m_log.lines.last(), QStringLiteral("\nCan't open file %1: not a regular file\n").arg(source));
        QVERIFY(!QFile::exists(target));
    }
    QVERIFY(!trap.sprung());
}

// A small archive may unpack to far more than any book: past the book
// readers' cap it is refused before the converter holds it several times over.
void TestFb2Epub::zippedBookOverTheCapIsRefused()
{
    const QString source = m_tmp.filePath(QStringLiteral("huge.fb2.zip"));
    Zip zip;
    QCOMPARE(zip.create(source), ZipResult::Ok);
    QCOMPARE(zip.addData(QStringLiteral("huge.fb2"), QByteArray(maxFb2Bytes + 1, ' '), 1), ZipResult::Ok);
    QCOMPARE(zip.close(), ZipResult::Ok);
    QVERIFY(QFileInfo(source).size() < 1024 * 1024);
    const QString target = m_tmp.filePath(QStringLiteral("huge.epub"));
    QVERIFY(!convertFb2ToEpub(source, target, m_log));
    QCOMPARE(m_log.lines.last(),
        QStringLiteral("\nCan't open file %1: huge.fb2 inside the archive is larger than 64 MB\n").arg(source));
    QVERIFY(!QFile::exists(target));
}

namespace {

QByteArray titled(const QByteArray &title)
{
    return book("<book-title>" + title + "</book-title>", "<body><section><p>" + title + " text</p></section></body>");
}

} // namespace

void TestFb2Epub::archives_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QStringList>("members"); // "name=title"; a name ending in "/" is a folder entry
    QTest::addColumn<QStringList>("made"); // "file=title" beside the target (TARGET: the target itself)
    QTest::addColumn<QString>("lastLine"); // for an archive that fails

    QTest::newRow(".fbz, one book") << "book.fbz" << QStringList {"book.fb2=One"} << QStringList {"TARGET=One"}
                                    << QString();
    QTest::newRow("folder entry and picture first")
        << "book.fb2.zip" << QStringList {"images/", "images/cover.jpg=x", "text/book.FB2=Two"}
        << QStringList {"TARGET=Two"} << QString();
    // Further books are named by their members, never over a name already made.
    QTest::newRow("three books") << "set.zip"
                                 << QStringList {"a.fb2=First", "notes.txt=x", "sub/b.fb2=Second", "b.fb2=Third"}
                                 << QStringList {"TARGET=First", "b.epub=Second", "b (2).epub=Third"} << QString();
    QTest::newRow("no book") << "pictures.zip" << QStringList {"cover.jpg=x", "book.fb2.txt=x"} << QStringList()
                             << "\nCan't open file SOURCE: the archive holds no FB2 book\n";
}

void TestFb2Epub::archives()
{
    QFETCH(QString, sourceName);
    QFETCH(QStringList, members);
    QFETCH(QStringList, made);
    QFETCH(QString, lastLine);
    const QString dir = m_tmp.filePath(QStringLiteral("archive%1").arg(++m_count));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/out")));
    const QString source = QDir(dir).filePath(sourceName);
    Zip zip;
    QCOMPARE(zip.create(source), ZipResult::Ok);
    for (const QString &member : members) {
        const QString name = member.section(QLatin1Char('='), 0, 0);
        const QByteArray title = member.section(QLatin1Char('='), 1).toUtf8();
        const QByteArray content = name.endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive) ? titled(title)
            : name.endsWith(QLatin1Char('/'))                                                  ? QByteArray()
                                                                                               : title;
        QCOMPARE(zip.addData(name, content, 6), ZipResult::Ok);
    }
    QCOMPARE(zip.close(), ZipResult::Ok);

    const QString target = QDir(dir).filePath(QStringLiteral("out/target.epub"));
    const bool ok = convertFb2ToEpub(source, target, m_log);
    QCOMPARE(ok, lastLine.isEmpty());
    if (!ok) {
        QCOMPARE(m_log.lines.last(), QString(lastLine).replace(QLatin1String("SOURCE"), source));
        QVERIFY(QDir(dir + QStringLiteral("/out")).isEmpty());
        return;
    }
    QStringList expectedFiles;
    for (const QString &entry : made) {
        const QString file = entry.section(QLatin1Char('='), 0, 0);
        const QString path = file == QLatin1String("TARGET") ? target : QDir(dir).filePath(QStringLiteral("out/") + file);
        expectedFiles << QFileInfo(path).fileName();
        const EpubFiles epub = readEpub(path);
        QVERIFY2(!epub.order.isEmpty(), qPrintable(path));
        QCOMPARE(texts(epub.member(QStringLiteral("OEBPS/content.opf")), QStringLiteral("title")).value(0),
            entry.section(QLatin1Char('='), 1));
    }
    expectedFiles.sort();
    QCOMPARE(QDir(dir + QStringLiteral("/out")).entryList(QDir::Files, QDir::Name), expectedFiles);
    // Never silently reduced to its first book.
    const bool saysHowMany = m_log.all().contains(
        QStringLiteral("the archive holds %1 books").arg(made.size()));
    QCOMPARE(saysHowMany, made.size() > 1);
}

// Archives that need ZIP64, written by Python's zipfile (force_zip64 on the
// book, the limits lowered so every size and offset is a placeholder) and by
// Info-ZIP's `zip -fz`.
void TestFb2Epub::zip64Archive()
{
    const QString dir = m_tmp.filePath(QStringLiteral("zip64-%1").arg(++m_count));
    QVERIFY(QDir().mkpath(dir));
    const QString fb2 = QDir(dir).filePath(QStringLiteral("book.fb2"));
    QVERIFY(writeFile(fb2, titled("Zip64")));
    const QString script = QStringLiteral(R"(
import sys, zipfile
zipfile.ZIP64_LIMIT = 4
zipfile.ZIP_FILECOUNT_LIMIT = 1
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('cover.jpg', b'not a book')
    with z.open('book.fb2', 'w', force_zip64=True) as f:
        f.write(open(sys.argv[2], 'rb').read())
)");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, dir + QStringLiteral("/py.fb2.zip"), fb2});
    QProcess infoZip;
    infoZip.setWorkingDirectory(dir);
    infoZip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-fz"), QStringLiteral("iz.fbz"),
                                             QStringLiteral("book.fb2")});
    if (!python.waitForFinished() || !infoZip.waitForFinished())
        QSKIP("python3 or zip is not installed");
    QCOMPARE(python.exitCode(), 0);
    QCOMPARE(infoZip.exitCode(), 0);
    for (const QString &name : {QStringLiteral("py.fb2.zip"), QStringLiteral("iz.fbz")}) {
        bool ok = false;
        const QString target = convertFile(QDir(dir).filePath(name), &ok);
        QVERIFY2(ok, qPrintable(name + m_log.all()));
        QCOMPARE(texts(readEpub(target).member(QStringLiteral("OEBPS/content.opf")), QStringLiteral("title")).value(0),
            QStringLiteral("Zip64"));
    }
}

void TestFb2Epub::rowsInsideCells_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QList<QStringList>>("rows"); // cell texts row by row
    QTest::newRow("ordinary") << QByteArray("<tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr>")
                              << QList<QStringList> {{"a", "b"}, {"1", "2"}};
    // As a real book has it: the rows open inside the first row's cell.
    QTest::newRow("rows inside a cell")
        << QByteArray("<tr><td><tr><td>Изделие</td><td>Сквозные</td><td>доллары</td></tr>"
                      "<tr><td>Кофе</td><td>12</td><td>3</td></tr></td></tr>")
        << QList<QStringList> {{"Изделие", "Сквозные", "доллары"}, {"Кофе", "12", "3"}};
    QTest::newRow("text, then a row inside the cell")
        << QByteArray("<tr><td>head<tr><td>x</td><td>y</td></tr></td><td>tail</td></tr>")
        << QList<QStringList> {{"head", "tail"}, {"x", "y"}};
    QTest::newRow("cell inside a cell") << QByteArray("<tr><td>a<td>b</td></td><td>c</td></tr>")
                                        << QList<QStringList> {{"a", "b", "c"}};
}

void TestFb2Epub::rowsInsideCells()
{
    QFETCH(QByteArray, table);
    QFETCH(QList<QStringList>, rows);
    const EpubFiles epub
        = convert(book("<book-title>T</book-title>", "<body><section><table>" + table + "</table></section></body>"));
    QVERIFY(!epub.order.isEmpty());
    QList<QStringList> found;
    for (const QString &doc : epub.spine()) {
        QXmlStreamReader r(epub.member(QStringLiteral("OEBPS/") + doc));
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("tr"))
                found.append(QStringList());
            else if (r.isStartElement() && (r.name() == QLatin1String("td") || r.name() == QLatin1String("th")))
                found.last().append(r.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    }
    QCOMPARE(found, rows);
}

// A picture whose data is no whole picture is left out, and the log says so.
void TestFb2Epub::damagedPicturesAreLogged()
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAYAAAAIAQMAAADgCBx7AAAABlBMVEUAgAD///8UPy9PAAAAC0lEQVQI12NgQAUAABAAAaHFIcEAAAAA"
        "SUVORK5CYII=");
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhBAAEAPAAAAAA/wAAACH5BAAAAAAALAAAAAAEAAQAAAIEhI8JBQA7");
    const auto binary = [](const char *id, const QByteArray &data) -> QByteArray {
        return "<binary id=\"" + QByteArray(id) + "\" content-type=\"image/png\">" + data.toBase64() + "</binary>";
    };
    const QByteArray body = "<body><section><p>x</p><image l:href=\"#good.png\"/><image l:href=\"#cut.png\"/>"
                            "<image l:href=\"#cut.gif\"/><image l:href=\"#text.png\"/></section></body>";
    const EpubFiles epub = convert(book("<book-title>T</book-title>",
        body + binary("good.png", png) + binary("cut.png", png.left(40)) + binary("cut.gif", gif.chopped(2))
            + binary("text.png", "just some text")));
    QVERIFY2(!epub.order.isEmpty(), qPrintable(m_log.all()));
    QStringList images;
    for (const QString &name : epub.order) {
        if (name.contains(QLatin1String("images/")))
            images << QFileInfo(name).fileName();
    }
    QCOMPARE(images, QStringList {QStringLiteral("good.png")});
    const QString log = m_log.all();
    QVERIFY2(log.contains(QLatin1String("picture cut.png left out: its data is damaged")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("picture cut.gif left out: its data is damaged")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("picture text.png left out: not a PNG, JPEG or GIF picture")), qPrintable(log));
}

void TestFb2Epub::styleSheet()
{
    settings().EPUB_styles = QStringLiteral(
        "@font-face { font-family: 'Reader'; src: url(res:///opt/sony/ebook/FONT/tt0003m_.ttf); }\n"
        "p.p { font-family: 'Reader'; background: url(http://example.org/x.png); color: black; }\n"
        "@font-face { font-family: 'Inside'; src: url(fonts/inside.ttf); }\n");
    const EpubFiles epub = convert(book("<book-title>T</book-title>", "<body><p>x</p></body>"));
    const QByteArray css = epub.member(QStringLiteral("OEBPS/style.css"));
    // Styles outside the book are left out; the user's own rules come last.
    QVERIFY(!css.contains("res:") && !css.contains("http:"));
    QVERIFY(css.contains("p.p { font-family: 'Reader'; color: black; }"));
    QVERIFY(css.contains("@font-face { font-family: 'Inside'; src: url(fonts/inside.ttf); }"));
    QVERIFY(css.indexOf("p.p {") > css.indexOf("div.title"));
    QVERIFY(css.endsWith('\n'));

    // With the default sheet every size is relative to the reader's font
    // size, and headings shrink with the depth of their section.
    settings().EPUB_styles = Settings::defaultStyleSheet();
    bool ok = false;
    const EpubFiles nested = readEpub(convertFile(convertFixture(QStringLiteral("nested9.fb2")), &ok));
    QVERIFY(ok);
    const QByteArray defaultCss = nested.member(QStringLiteral("OEBPS/style.css"));
    QVERIFY(!QString::fromUtf8(defaultCss).contains(QRegularExpression(QStringLiteral("\\d\\s*pt\\b"))));
    QVERIFY(defaultCss.contains("text-indent: 1.5em"));
    QByteArray xhtml;
    for (const QString &doc : nested.spine())
        xhtml += nested.member(QStringLiteral("OEBPS/") + doc);
    QStringList classes;
    QRegularExpressionMatchIterator it
        = QRegularExpression(QStringLiteral("<div class=\"(title[^\"]*)\"")).globalMatch(QString::fromUtf8(xhtml));
    while (it.hasNext()) {
        const QString cls = it.next().captured(1);
        if (!classes.contains(cls))
            classes << cls;
    }
    QCOMPARE(classes, QStringList({"title title2", "title title3", "title title4"}));
}

QTEST_GUILESS_MAIN(TestFb2Epub)
#include "tst_fb2epub.moc"
