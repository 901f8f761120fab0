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

// The description lands inside title-info, so callers can pass authors, genres, a language or a
// coverpage but no publish-info or document-info. The bodies are pasted in unchanged, which lets
// some tests append binary elements after the last body.
QByteArray book(const QByteArray &description, const QByteArray &bodies)
{
    return fb2Head + "<description><title-info>" + description + "</title-info></description>" + bodies
        + "</FictionBook>\n";
}

// A file that can't be opened gives the same empty array as an empty file. Tests that depend on
// the content therefore check that it isn't empty or compare it with known bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as a failure as well as a failed open, so a test doesn't go on with a
// truncated book.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The text of every element named `name`, in order.
QStringList texts(const QByteArray &xml, const QString &name, const QString &cssClass = QString())
{
    // The reader compares local names, so "title" also finds dc:title in the package.
    // readElementText moves past the end tag, so an element inside a match of the same name adds
    // its words to the outer entry and gets none of its own. The class must equal the whole
    // attribute value: asking for "title" doesn't find "title title2". The loop also ends at a
    // parse error, leaving what was found up to there.
    QXmlStreamReader r(xml);
    QStringList found;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name
            && (cssClass.isEmpty() || r.attributes().value(QLatin1String("class")) == cssClass))
            found << r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return found;
}

// The counter goes down only at elements of the right name, because the name test comes first in
// the condition. With nth 1 and two creators, the first compares 1 with 0 and leaves 0, and the
// second matches. No such element, no such attribute and an empty attribute all give an empty
// string. The attribute is looked up by its qualified name, so a prefix such as opf: must be
// passed with it.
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

// The tests share one path: convert() writes the given bytes to a source file, convertFile() runs
// the converter with m_log, and readEpub() unpacks the result so that chapters, package and table
// of contents can be compared. init() restores settings, work directory and log before each test
// function and each data row, so a row may change settings without undoing it. The two temporary
// directories and the counter live as long as the test object.
class TestFb2Epub : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void chapters_data();
    void chapters();
    void everyElementReachesTheBook();
    void notesLinkBothWays();
    void nestedNotesLinkBack_data();
    void nestedNotesLinkBack();
    void metadata_data();
    void metadata();
    void packageMetadata();
    void packageMetadataForms_data();
    void packageMetadataForms();
    void identifiers();
    void idsAndLinksAreValid_data();
    void idsAndLinksAreValid();
    void wordsInOrder_data();
    void wordsInOrder();
    void largeChapterIsSplit();
    void sectionsGathered_data();
    void sectionsGathered();
    void firstParagraphFlush_data();
    void firstParagraphFlush();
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
    void missingCoverIsLogged_data();
    void missingCoverIsLogged();
    void pictureDescriptions_data();
    void pictureDescriptions();
    void styleSheet();
    void readerLayout_data();
    void readerLayout();

private:
    // Converts `fb2` (written to a file) and reads the result back.
    EpubFiles convert(const QByteArray &fb2, const QString &sourceName = QStringLiteral("book.fb2"));
    // Returns the target path even when the conversion failed, so a caller that reads the result
    // should pass ok and check it first.
    QString convertFile(const QString &source, bool *ok = nullptr);

    // Sources and targets of all tests gather here, which is why their names carry a number or
    // belong to one test.
    QTemporaryDir m_tmp;
    // Kept apart from m_tmp so that a test can demand an empty work directory after a conversion,
    // whether it succeeded or failed.
    QTemporaryDir m_work;
    // Collects the lines of all conversions made within one row. A test that converts more than
    // once must clear it if it wants the lines of the last run alone.
    RecordingLogSink m_log;
    // Never reset between tests: m_tmp keeps its files too, and a number used twice would point at
    // an existing target, which the converter refuses to overwrite.
    int m_count = 0;
};

// Qt Test calls this before each row, after the data function has built the table. A setting
// changed inside a data function would be reset here before its rows run. The work directory has
// to be set after the reset, which would otherwise put the default back.
void TestFb2Epub::init()
{
    settings().resetSettingsToDefaults();
    settings().epub_tmp_dir = m_work.path();
    m_log = RecordingLogSink();
}

QString TestFb2Epub::convertFile(const QString &source, bool *ok)
{
    // The same counter numbers the directories of convert(), so one call of convert() uses two
    // numbers. Starting from 0, the source is "1/book.fb2" and the target "out2.epub".
    const QString target = m_tmp.filePath(QStringLiteral("out%1.epub").arg(++m_count));
    const bool converted = convertFb2ToEpub(source, target, m_log);
    if (ok)
        *ok = converted;
    return target;
}

EpubFiles TestFb2Epub::convert(const QByteArray &fb2, const QString &sourceName)
{
    // A directory of its own for each call lets the source keep the exact name the test asks for,
    // even when several calls use the same one. The name matters because the converter falls back
    // to it as the book's title.
    const QString dir = m_tmp.filePath(QString::number(++m_count));
    const QString source = dir + QLatin1Char('/') + sourceName;
    if (!QDir().mkpath(dir) || !writeFile(source, fb2))
        return EpubFiles();
    bool ok = false;
    const QString target = convertFile(source, &ok);
    // A failed conversion gives an empty EpubFiles, not a failed test. Callers notice it by an
    // empty order, spine or member and can then print the log.
    return ok ? readEpub(target) : EpubFiles();
}

void TestFb2Epub::chapters_data()
{
    QTest::addColumn<QByteArray>("bodies");
    QTest::addColumn<QStringList>("chapterTexts"); // the words of each chapter file

    // Small sections share a file, nested or not.
    QTest::newRow("nested and following sections gathered") << QByteArray(
        "<body><section><p>one</p><section><p>two</p></section><p>after</p></section>"
        "<section><p>three</p></section></body>") << QStringList {"one two after three"};
    QTest::newRow("body title before the first section")
        << QByteArray("<body><title><p>Book</p><p>Name</p></title><section><p>text</p></section></body>")
        << QStringList {"Book Name text"};
    QTest::newRow("inline markup keeps the paragraph whole")
        << QByteArray("<body><section><p>Hello <strong>world</strong> again</p></section></body>")
        << QStringList {"Hello world again"};
    // The unnamed body and the notes body go to two files although both are tiny, while the two
    // notes inside the second body share one. Gathering small sections therefore stops at a body's
    // end.
    QTest::newRow("every body starts a chapter")
        << QByteArray("<body><p>main</p></body><body name=\"notes\"><section id=\"n\"><p>note</p></section>"
                      "<section><p>note two</p></section></body>")
        << QStringList {"main", "note note two"};
    // Three nested sections with one paragraph among them must give one file. A file for each
    // opened section would add pages without text to the spine.
    QTest::newRow("empty sections make no empty files")
        << QByteArray("<body><section><section><section><p>deep</p></section></section></section></body>")
        << QStringList {"deep"};
    // The word expected is the book title that chapters() puts into the description, so a body
    // without content shows the title instead of leaving the book without a page.
    QTest::newRow("empty body still gives a page") << QByteArray("<body></body>") << QStringList {"Title"};
}

void TestFb2Epub::chapters()
{
    QFETCH(QByteArray, bodies);
    QFETCH(QStringList, chapterTexts);
    const EpubFiles epub = convert(book("<book-title>Title</book-title>", bodies));
    const QStringList spine = epub.spine();
    QStringList actual;
    // The words are joined by single blanks, so the comparison ignores white space and line breaks
    // in the XHTML but still catches words glued together, lost or out of order.
    for (const QString &file : spine)
        actual << xhtmlWords(epub.member(QStringLiteral("OEBPS/") + file)).join(QLatin1Char(' '));
    QCOMPARE(actual, chapterTexts);
    // File numbers start at 0 and follow reading order without gaps. Later tests rely on this when
    // they ask for ch0.xhtml by name.
    for (int i = 0; i < spine.size(); ++i)
        QCOMPARE(spine.at(i), QStringLiteral("ch%1.xhtml").arg(i));
    // The joined words can't show whether the two title lines stayed separate paragraphs, so this
    // row looks at the elements as well.
    if (QTest::currentDataTag() == QLatin1String("body title before the first section"))
        QCOMPARE(texts(epub.member(QStringLiteral("OEBPS/ch0.xhtml")), QStringLiteral("p"),
                     QStringLiteral("title-p")),
            (QStringList {"Book", "Name"}));
    // Likewise the words alone would pass if the bold markup were dropped.
    if (QTest::currentDataTag() == QLatin1String("inline markup keeps the paragraph whole"))
        QCOMPARE(texts(epub.member(QStringLiteral("OEBPS/ch0.xhtml")), QStringLiteral("strong")),
            QStringList {"world"});
}

void TestFb2Epub::everyElementReachesTheBook()
{
    bool ok = false;
    const EpubFiles epub = readEpub(convertFile(convertFixture(QStringLiteral("elements.fb2")), &ok));
    QVERIFY(ok);
    // The cover and annotation pages come before the text and don't take a chapter number, so the
    // body still starts at ch0.
    QCOMPARE(epub.spine(), (QStringList {"cover.xhtml", "annotation.xhtml", "ch0.xhtml"}));
    const QByteArray ch1 = epub.member(QStringLiteral("OEBPS/ch0.xhtml"));
    // Text of nested markup counts with the outer element: "strong with nested emphasis inside"
    // includes the words that the next check finds as an em of their own.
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
        (QStringList {"Body Epigraph Author", "Epigraph Author", "Cite Author", "Poet Name"}));
    // The poem's date must be a paragraph of the class "date" in the text, apart from the dates
    // that go into the package.
    QCOMPARE(texts(ch1, QStringLiteral("p"), QStringLiteral("date")), QStringList {"1901"});
    QCOMPARE(texts(ch1, QStringLiteral("th")), (QStringList {"Head one", "Head two"}));
    QCOMPARE(texts(ch1, QStringLiteral("td")), (QStringList {"Wide cell", "Tall cell", "Cell b", "Cell c"}));
    // The exact tags are compared here because the cell texts above say nothing about spans and
    // alignment, without which the table would lose its shape.
    QVERIFY(ch1.contains("<td colspan=\"2\" align=\"center\">Wide cell</td>"));
    QVERIFY(ch1.contains("<td rowspan=\"2\" valign=\"top\">Tall cell</td>"));
    QVERIFY(ch1.contains("<td>Cell b</td>")); // a made-up alignment is left out
    // The ampersand in the address has to stay escaped in the output, or the chapter would no
    // longer be well-formed XML.
    QVERIFY(ch1.contains("<a href=\"https://example.org/page?x=1&amp;y=2\">web link</a>"));
    // No link inside a link; a link to nothing keeps its words and loses its target.
    QVERIFY(ch1.contains("<a href=\"#id_1_first_section\">link nested inside</a>"));
    QVERIFY(ch1.contains("Link to nowhere land keeps its words."));
    QVERIFY(ch1.contains("<img src=\"images/dot.gif\" alt=\"\"/>"));

    // Pictures by their real type; data that is no picture and pictures the
    // book does not hold stay out.
    const QByteArray opf = epub.member(QStringLiteral("OEBPS/content.opf"));
    // The ids img0 to img2 tie the manifest to the cover entry checked below: the meta element
    // named "cover" refers to the picture by its id, not by its path.
    QVERIFY(opf.contains("<item href=\"images/cover.png\" id=\"img0\" media-type=\"image/png\"/>"));
    QVERIFY(opf.contains("<item href=\"images/photo.jpg\" id=\"img1\" media-type=\"image/jpeg\"/>"));
    QVERIFY(opf.contains("<item href=\"images/dot.gif\" id=\"img2\" media-type=\"image/gif\"/>"));
    QVERIFY(!opf.contains("fake"));
    QVERIFY(opf.contains("<meta name=\"cover\" content=\"img0\"/>"));
    QVERIFY(opf.contains("<reference type=\"cover\" title=\"Cover\" href=\"cover.xhtml\"/>"));
    QCOMPARE(attributeOf(epub.member(QStringLiteral("OEBPS/cover.xhtml")), QStringLiteral("img"),
                 QStringLiteral("src")),
        QStringLiteral("images/cover.png"));
    // These are the bytes with which a JPEG file starts, so the picture was decoded from its
    // base64 text and not copied as text.
    QCOMPARE(epub.member(QStringLiteral("OEBPS/images/photo.jpg")).left(3), QByteArray("\xff\xd8\xff"));
    QCOMPARE(attributeOf(epub.member(QStringLiteral("OEBPS/ch0.xhtml")), QStringLiteral("img"),
                 QStringLiteral("src")),
        QStringLiteral("images/photo.jpg"));
    QCOMPARE(xhtmlWords(epub.member(QStringLiteral("OEBPS/annotation.xhtml"))).join(QLatin1Char(' ')),
        QStringLiteral("An annotation with stress on it. Second annotation line."));

    // The archive: mimetype first and stored, then the container.
    QCOMPARE(epub.order.mid(0, 2), (QStringList {"mimetype", "META-INF/container.xml"}));
    // A ZIP local header has 30 fixed bytes, followed directly by the name and then the data if
    // there is no extra field. The name "mimetype" takes 8 bytes and "application/epub+zip" 20,
    // which makes the 28 compared. A compressed member or an extra field would shift or change
    // them.
    QCOMPARE(epub.raw.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));
    QCOMPARE(attributeOf(epub.member(QStringLiteral("META-INF/container.xml")), QStringLiteral("rootfile"),
                 QStringLiteral("full-path")),
        QStringLiteral("OEBPS/content.opf"));

    // The table of contents follows the sections.
    const QByteArray ncx = epub.member(QStringLiteral("OEBPS/toc.ncx"));
    // The first text belongs to the title of the whole table, the other three to its entries. That
    // is why the third content element, at index 2 below, goes with the fourth text, "Nested
    // Section".
    QCOMPARE(texts(ncx, QStringLiteral("text")),
        (QStringList {"Every Element", "Every Element Anna Writer", "Chapter One", "Nested Section"}));
    QCOMPARE(attributeOf(ncx, QStringLiteral("content"), QStringLiteral("src"), 2),
        QStringLiteral("ch0.xhtml#id_2"));
}

void TestFb2Epub::notesLinkBothWays()
{
    bool ok = false;
    const EpubFiles epub = readEpub(convertFile(convertFixture(QStringLiteral("notes.fb2")), &ok));
    QVERIFY(ok);
    // The story and the two bodies of notes each have a file, so calls and back links must name a
    // file as well as an id.
    QCOMPARE(epub.spine(), (QStringList {"ch0.xhtml", "ch1.xhtml", "ch2.xhtml"}));
    const QByteArray story = epub.member(QStringLiteral("OEBPS/ch0.xhtml"));
    const QByteArray notes = epub.member(QStringLiteral("OEBPS/ch1.xhtml"));
    const QByteArray comments = epub.member(QStringLiteral("OEBPS/ch2.xhtml"));
    // Each call leads to its note; the first call of each note carries the id
    // the note leads back to.
    QVERIFY(story.contains("<a href=\"ch1.xhtml#n1\" class=\"note\" id=\"ref_n1\">[1]</a>"));
    QVERIFY(story.contains("<a href=\"ch1.xhtml#n2\" class=\"note\" id=\"ref_n2\">[2]</a>"));
    // A repeated call of the same note carries no id, since ref_n1 may occur once in a file. The
    // note leads back to the first call alone.
    QVERIFY(story.contains("again<a href=\"ch1.xhtml#n1\" class=\"note\">[1]</a>"));
    QVERIFY(story.contains("<a href=\"ch2.xhtml#c1\" class=\"note\" id=\"ref_c1\">{c}</a>"));
    // The call whose note doesn't exist keeps its label as plain text; a link would lead to an id
    // that isn't there.
    QVERIFY(story.contains("not there[9]."));
    // The note's number in its heading is itself the way back to the story, so no extra sign is
    // added to this note.
    QVERIFY(notes.contains("<div class=\"note\" id=\"n1\"><div class=\"title\"><p class=\"title-p\">"
                           "<a href=\"ch0.xhtml#ref_n1\">1</a></p></div>"));
    QVERIFY(notes.contains("<a href=\"ch0.xhtml#ref_n2\">2</a>"));
    // This note returns through a "^" sign instead of a number, while the target follows the same
    // ref_ scheme.
    QVERIFY(comments.contains("<a href=\"ch0.xhtml#ref_c1\">^</a>"));
    QVERIFY(!story.contains("epub:") && !notes.contains("epub:"));
}

void TestFb2Epub::nestedNotesLinkBack_data()
{
    QTest::addColumn<QByteArray>("notes"); // the bodies after the story
    // The second note has no title, so the grouped notes cover both a heading that can hold the
    // back link and a note that needs one added.
    const QByteArray grouped = "<body name=\"notes\"><section><title><p>Chapter one</p></title>"
                               "<section id=\"n1\"><title><p>1</p></title><p>One.</p></section>"
                               "<section id=\"n2\"><p>Two.</p></section></section></body>";
    QTest::newRow("grouped by chapter") << grouped;
    // The two notes sit at different depths, n1 three sections down and n2 two, so a search
    // limited to the direct children of the body would miss both.
    QTest::newRow("three levels deep") << QByteArray(
        "<body name=\"notes\"><section><section><section id=\"n1\"><title><p>1</p></title><p>One.</p>"
        "</section></section><section id=\"n2\"><p>Two.</p></section></section></body>");
    // The body has no name attribute, so here the notes can be recognised as such only by the
    // calls that point at them.
    QTest::newRow("in a body without a name") << QByteArray(
        "<body><section><title><p>Notes</p></title><section id=\"n1\"><title><p>1</p></title><p>One.</p>"
        "</section><section id=\"n2\"><p>Two.</p></section></section></body>");
}

// Every note a call leads to leads back to its first call, however deep it
// sits: the first link from the note's start on goes to the call.
void TestFb2Epub::nestedNotesLinkBack()
{
    QFETCH(QByteArray, notes);
    const EpubFiles epub = convert(book("<book-title>T</book-title>",
        "<body><section><p>Call<a l:href=\"#n1\" type=\"note\">1</a> and<a l:href=\"#n2\" type=\"note\">2</a>"
        "</p></section></body>" + notes));
    QVERIFY2(!epub.order.isEmpty(), qPrintable(m_log.all()));
    QHash<QString, QString> fileOfId;
    // A section around a note may have an id too. It then gets the same first link as the note,
    // which does no harm, because only n1 and n2 are looked up.
    QHash<QString, QString> firstLinkIn; // id -> href of the first link from that element on
    for (const QString &file : epub.spine()) {
        QXmlStreamReader r(epub.member(QStringLiteral("OEBPS/") + file));
        // The list starts afresh in each file, so a note at the end of one file can't be credited
        // with the first link of the next.
        QStringList waiting; // ids not followed by a link yet, in this file
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            // The link is handled before the element's own id. A call such as the one with the id
            // ref_n1 would otherwise be taken as the first link after itself.
            if (r.name() == QLatin1String("a")) {
                for (const QString &owner : std::as_const(waiting))
                    firstLinkIn.insert(owner, r.attributes().value(QLatin1String("href")).toString());
                waiting.clear();
            }
            const QString id = r.attributes().value(QLatin1String("id")).toString();
            if (!id.isEmpty()) {
                fileOfId.insert(id, file);
                waiting.append(id);
            }
        }
    }
    for (const QString &note : {QStringLiteral("n1"), QStringLiteral("n2")}) {
        const QString back = firstLinkIn.value(note);
        // A note without a link after it gives an empty string here, which fails with the note's
        // name in the message.
        QVERIFY2(back.endsWith(QStringLiteral("#ref_") + note), qPrintable(note + QStringLiteral(": ") + back));
        // The part before "#" must be the file in which the call's id was really seen. From
        // "ch1.xhtml" back to the story, "ch0.xhtml#ref_n1" gives "ch0.xhtml". The notes are in a
        // body of their own in all three rows, so the link can't be one within the same file.
        QCOMPARE(back.section(QLatin1Char('#'), 0, 0), fileOfId.value(QStringLiteral("ref_") + note));
    }
}

void TestFb2Epub::metadata_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("text");
    // Several creators are written in one string with "|" between them, as metadata() joins them;
    // "A M B|Nick" means two creator elements. An empty string stands for none.
    QTest::addColumn<QStringList>("expected"); // title, creators, language, type

    // Beside the names this row shows white space in the title being simplified, from " The  Title
    // " to "The Title", and two genres joined by a comma in a single type element.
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
    // Without a lang element the language comes from the text, here Latin letters, which give
    // "en".
    QTest::newRow("no genre, no lang, English text")
        << QByteArray("<book-title>T</book-title>") << QByteArray("Plain English words")
        << QStringList {"T", "", "en", ""};
    // A lang element with nothing but a blank counts as absent. A few English words among the
    // Cyrillic ones don't turn the result away from "ru".
    QTest::newRow("empty lang, Cyrillic text")
        << QByteArray("<book-title>T</book-title><lang> </lang>")
        << QByteArray("Это русский текст и ещё немного слов, with English")
        << QStringList {"T", "", "ru", ""};
    // A value that can't be a language tag is passed over in the same way as an empty one, and the
    // text decides.
    QTest::newRow("lang that is no language tag")
        << QByteArray("<book-title>T</book-title><lang>русский</lang>") << QByteArray("Mostly English here")
        << QStringList {"T", "", "en", ""};
    // A valid tag is kept as written, so "EN" isn't changed to lower case. The title comes from
    // the source name with both endings removed: "nameless.fb2.zip" gives "nameless".
    QTest::newRow("no title: the file name")
        << QByteArray("<lang>EN</lang>") << QByteArray("x") << QStringList {"nameless", "", "EN", ""};
}

void TestFb2Epub::metadata()
{
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    // The source is named like an archive but holds plain XML. The conversion still has to work,
    // so what the file is depends on its first bytes and not on its name.
    const EpubFiles epub = convert(book(description, "<body><section><p>" + text + "</p></section></body>"),
        QStringLiteral("nameless.fb2.zip"));
    const QByteArray opf = epub.member(QStringLiteral("OEBPS/content.opf"));
    // An empty package means that the conversion failed; without this check the comparisons below
    // would fail with less telling messages.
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
    // A log of its own keeps this conversion's lines together for the failure message.
    RecordingLogSink log;
    const QString target = m_tmp.filePath(QStringLiteral("elements.epub"));
    QVERIFY2(convertFb2ToEpub(convertFixture(QStringLiteral("elements.fb2")), target, log), qPrintable(log.all()));
    const QByteArray opf = readEpub(target).member(QStringLiteral("OEBPS/content.opf"));
    QCOMPARE(texts(opf, QStringLiteral("creator")), QStringList({"Anna M. Writer", "coauthor"}));
    // The display name has the first name in front and the sorting name has the last name in
    // front. An author with a single name, as the second one, is filed under that name unchanged.
    QCOMPARE(attributeOf(opf, QStringLiteral("creator"), QStringLiteral("opf:file-as")), QStringLiteral("Writer, Anna M."));
    QCOMPARE(attributeOf(opf, QStringLiteral("creator"), QStringLiteral("opf:file-as"), 1), QStringLiteral("coauthor"));
    QCOMPARE(texts(opf, QStringLiteral("subject")), QStringList({"sf", "adv"}));
    // Paragraphs of the annotation are parted by a line break, so the description stays readable
    // after the markup is gone.
    QCOMPARE(texts(opf, QStringLiteral("description")),
        QStringList({"An annotation with stress on it.\nSecond annotation line."}));
    // The first date is when the book was written and carries the event "creation"; the second is
    // the year of publication.
    QCOMPARE(texts(opf, QStringLiteral("date")), QStringList({"1965-08-01", "1966"}));
    QCOMPARE(attributeOf(opf, QStringLiteral("date"), QStringLiteral("opf:event")), QStringLiteral("creation"));
    QCOMPARE(texts(opf, QStringLiteral("publisher")), QStringList({"Test & Sons"}));
    QVERIFY(texts(opf, QStringLiteral("identifier")).contains(QStringLiteral("978-5-17-000000-0")));
    // Each meta element is flattened to "name=content", which lets the check below look for a pair
    // without relying on the order of the elements.
    QStringList metas;
    QXmlStreamReader r(opf);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("meta"))
            metas << r.attributes().value("name").toString() + "=" + r.attributes().value("content").toString();
    }
    QVERIFY2(metas.contains("calibre:series=Chronicles") && metas.contains("calibre:series_index=2"),
        qPrintable(metas.join(", ")));
}

void TestFb2Epub::packageMetadataForms_data()
{
    QTest::addColumn<QByteArray>("titleInfo");
    QTest::addColumn<QByteArray>("publishInfo");
    QTest::addColumn<QStringList>("expected"); // package entries, "element[attribute]=text"
    QTest::addColumn<QStringList>("absent");

    // The parts are turned round to year, month and day: 26.10.2015 becomes 2015-10-26.
    QTest::newRow("day-first date") << QByteArray("<date>26.10.2015</date>") << QByteArray()
                                    << QStringList {"date[creation]=2015-10-26"} << QStringList();
    // The value attribute is used instead of the words in the element. The day still comes first
    // and both parts are padded to two digits, so 1.2.1999 is the first of February, 1999-02-01.
    QTest::newRow("day-first value, free text")
        << QByteArray("<date value=\"1.2.1999\">first of February</date>") << QByteArray()
        << QStringList {"date[creation]=1999-02-01"} << QStringList();
    // February has no day 31. The row demands that the rearranged text isn't written as if it were
    // a date; it leaves open what else may be there.
    QTest::newRow("no such day") << QByteArray("<date>31.02.2015</date>") << QByteArray() << QStringList()
                                 << QStringList {"date[creation]=2015-02-31"};
    // Each number gets an identifier of its own, and the whole field must not appear as a third.
    QTest::newRow("two ISBNs in one field")
        << QByteArray() << QByteArray("<isbn>5-7880-0684-8, 5-699-01761-5</isbn>")
        << QStringList {"identifier[ISBN]=5-7880-0684-8", "identifier[ISBN]=5-699-01761-5"}
        << QStringList {"identifier[ISBN]=5-7880-0684-8, 5-699-01761-5"};
    QTest::newRow("ISBNs parted by blanks")
        << QByteArray() << QByteArray("<isbn>978-5-17-000000-0 5-699-01761-5</isbn>")
        << QStringList {"identifier[ISBN]=978-5-17-000000-0", "identifier[ISBN]=5-699-01761-5"} << QStringList();
    // Here the blanks part the groups of a single number: 3, 1, 2, 6 and 1 digits make 13.
    // Splitting at blanks as in the row before would leave pieces that are no ISBN, so the field
    // is kept whole.
    QTest::newRow("one ISBN with blanks") << QByteArray() << QByteArray("<isbn>978 5 17 000000 0</isbn>")
                                          << QStringList {"identifier[ISBN]=978 5 17 000000 0"} << QStringList();
    QTest::newRow("series of the publisher")
        << QByteArray() << QByteArray("<sequence name=\"Мастера\" number=\"3\"/>")
        << QStringList {"meta[calibre:series]=Мастера", "meta[calibre:series_index]=3"} << QStringList();
    // The series in title-info wins over the one in publish-info, whose name must not show up as a
    // series at all.
    QTest::newRow("the book's own series first")
        << QByteArray("<sequence name=\"Own\" number=\"1\"/>") << QByteArray("<sequence name=\"Publisher's\"/>")
        << QStringList {"meta[calibre:series]=Own"} << QStringList {"meta[calibre:series]=Publisher's"};
    // Translators are contributors with the role "trl". Listing them as creators would file the
    // book under the wrong person.
    QTest::newRow("translators")
        << QByteArray("<translator><first-name>Нора</first-name><last-name>Галь</last-name></translator>"
                      "<translator><nickname>anon</nickname></translator>")
        << QByteArray()
        << QStringList {QStringLiteral("contributor[trl]=Нора Галь"), "contributor[trl]=anon"}
        << QStringList {QStringLiteral("creator[aut]=Нора Галь")};
}

// Dates, ISBNs, series and translators in the forms real books write them.
void TestFb2Epub::packageMetadataForms()
{
    QFETCH(QByteArray, titleInfo);
    QFETCH(QByteArray, publishInfo);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    // The book is put together by hand because publish-info has to stand beside title-info, where
    // book() offers no place for it.
    const QByteArray fb2 = fb2Head + "<description><title-info><book-title>T</book-title>" + titleInfo
        + "</title-info><publish-info>" + publishInfo + "</publish-info></description>"
        + "<body><p>x</p></body></FictionBook>";
    const QByteArray opf = convert(fb2).member(QStringLiteral("OEBPS/content.opf"));
    QVERIFY2(!opf.isEmpty(), qPrintable(m_log.all()));
    QStringList entries;
    QXmlStreamReader r(opf);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The attributes are taken before the text is read: readElementText moves the reader to
        // the end tag, where they are no longer available. The name is stored below for the same
        // reason.
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == QLatin1String("meta")) {
            entries << QStringLiteral("meta[%1]=%2").arg(a.value("name"), a.value("content"));
            continue;
        }
        // Only Dublin Core elements become entries. The manifest and the spine hold nothing that
        // the rows ask for.
        if (r.namespaceUri() != QLatin1String("http://purl.org/dc/elements/1.1/"))
            continue;
        // An element that has just one of the three attributes gets it alone in the brackets, such
        // as "date[creation]" or "contributor[trl]". With none of them the brackets stay empty.
        QString qualifier = a.value("opf:role").toString() + a.value("opf:scheme").toString()
            + a.value("opf:event").toString();
        const QString name = r.name().toString();
        entries << QStringLiteral("%1[%2]=%3").arg(name, qualifier, r.readElementText());
    }
    for (const QString &entry : expected)
        QVERIFY2(entries.contains(entry), qPrintable(entry + QStringLiteral(" not in ") + entries.join(QStringLiteral(" | "))));
    for (const QString &entry : absent)
        QVERIFY2(!entries.contains(entry), qPrintable(entry));
}

void TestFb2Epub::identifiers()
{
    // Converts a book of one paragraph and returns the first identifier of its package. If the
    // table of contents names another, the text returned fails the comparisons with an expected id
    // and the checks of the "urn:uuid:" prefix.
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
    // An id that is already a UUID is taken over letter for letter, capitals included.
    QCOMPARE(idOf("<document-info><id>" + uuid.toUtf8() + "</id></document-info>", "a"), uuid);
    // Any other id is turned into a UUID. It must depend on the id alone: other text gives the
    // same result, and one changed digit gives a new one. A reader can then recognise a corrected
    // edition as the same book.
    const QString named = idOf("<document-info><id>Lib-1234</id></document-info>", "a");
    QVERIFY(named.startsWith(QLatin1String("urn:uuid:")));
    QCOMPARE(idOf("<document-info><id>Lib-1234</id></document-info>", "other text"), named);
    QVERIFY(idOf("<document-info><id>Lib-1235</id></document-info>", "a") != named);
    // Without an id the text takes its place, so converting the same book twice gives the same
    // identifier while another text gives another one.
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
    // XML ids must not start with a digit or contain characters such as blanks, "#" or ":". The
    // pattern here is narrower than XML's own rule, since it allows no letters beyond ASCII.
    static const QRegularExpression ncName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    // Links may point forward or into another file, so targets and links of the whole book are
    // gathered first and compared after the loop.
    QSet<QString> targets; // "file#id"
    QStringList links;
    const QStringList spine = epub.spine();
    for (const QString &file : spine) {
        // Ids have to be unique within one file only; the same id in two files gives two distinct
        // targets.
        QSet<QString> ids;
        QXmlStreamReader r(epub.member(QStringLiteral("OEBPS/") + file));
        int linkDepth = 0;
        while (!r.atEnd()) {
            r.readNext();
            // The end tag must be counted before the loop skips whatever isn't a start tag, or the
            // depth would never go back to 0.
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
                // Compares the number of links open so far and then counts this one. A link inside
                // a link would find 1 here and fail, as XHTML doesn't allow it.
                QCOMPARE(linkDepth++, 0);
                const QString href = r.attributes().value(QLatin1String("href")).toString();
                // Web addresses are left alone. A link within the file gets the file's name in
                // front, so "#x" in ch0.xhtml is looked up as "ch0.xhtml#x", the form in which
                // targets are stored.
                if (!href.isEmpty() && !href.contains(QLatin1String("://")))
                    links << (href.startsWith(QLatin1Char('#')) ? file + href : href);
            }
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    }
    for (const QString &link : std::as_const(links))
        QVERIFY2(targets.contains(link), qPrintable(link));
    QXmlStreamReader ncx(epub.member(QStringLiteral("OEBPS/toc.ncx")));
    // The entries must be numbered 1, 2, 3 in the order in which they stand, nested ones included.
    int expectedOrder = 1;
    while (!ncx.atEnd()) {
        ncx.readNext();
        if (ncx.isStartElement() && ncx.name() == QLatin1String("navPoint"))
            QCOMPARE(ncx.attributes().value(QLatin1String("playOrder")).toInt(), expectedOrder++);
        if (ncx.isStartElement() && ncx.name() == QLatin1String("content"))
            QVERIFY(targets.contains(ncx.attributes().value(QLatin1String("src")).toString()));
    }
    // Still 1 would mean that the table of contents has no entry and that the checks in the loop
    // never ran.
    QVERIFY(expectedOrder > 1);
    // The second meta element of the table states its depth, which for this fixture has to be 9
    // although the headings use far fewer classes.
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
    // The pages are read in spine order, so text moved to the wrong chapter breaks the order even
    // if no word is lost. Cover and annotation words may stand in front, as the check looks for
    // the body's words within the list.
    for (const QString &file : epub.spine())
        words += xhtmlWords(epub.member(QStringLiteral("OEBPS/") + file));
    const QStringList expected = fb2BodyWords(readFile(source));
    // A source that couldn't be read would give no expected words, and the comparison below would
    // then pass without having checked anything.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(firstMissingWord(expected, words), QString());
}

void TestFb2Epub::largeChapterIsSplit()
{
    const QByteArray fb2 = generatedBook(14000); // about 2 MB in one section
    // Guards the premise of the test: a smaller book might fit in fewer files without any fault in
    // the splitting.
    QVERIFY(fb2.size() > 2 * 1000 * 1000);
    const EpubFiles epub = convert(fb2);
    const QStringList spine = epub.spine();
    // Files of at most 260 KB hold 266,240 bytes, so 2,000,000 bytes of text need at least 8 of
    // them.
    QVERIFY2(spine.size() >= 8, qPrintable(spine.join(QLatin1Char(' '))));
    QStringList words;
    for (const QString &file : spine) {
        const QByteArray xhtml = epub.member(QStringLiteral("OEBPS/") + file);
        // The limit applies to the finished file with its head and markup, not just to the text
        // put into it.
        QVERIFY2(xhtml.size() <= 260 * 1024, qPrintable(file));
        // Whole paragraphs only: every file's text starts with a paragraph's number.
        QVERIFY(xhtmlWords(xhtml).value(0).at(0).isLetterOrNumber());
        words += xhtmlWords(xhtml);
    }
    // Words lost, or put in the wrong order, at a cut between two files would show up here.
    QCOMPARE(firstMissingWord(fb2BodyWords(fb2), words), QString());
    // The link from the first file reaches the last paragraph in the last file.
    QCOMPARE(attributeOf(
                 epub.member(QStringLiteral("OEBPS/ch0.xhtml")), QStringLiteral("a"), QStringLiteral("href")),
        spine.last() + QStringLiteral("#last"));
}

namespace {

// A book of `top` sections, each holding `nested` sections (none: its own
// paragraphs) of `paragraphs` paragraphs of about 100 bytes; the first
// paragraph links to the last and calls a note.
QByteArray sectionedBook(int top, int nested, int paragraphs)
{
    QByteArray fb2 = fb2Head + "<description><title-info><book-title>Sections</book-title><lang>en</lang>"
                               "</title-info></description><body>";
    // Counts paragraphs through the whole book and not per section, so the paragraph with the two
    // links occurs once, at the very start.
    int n = 0;
    const auto paragraphsOf = [&]() {
        QByteArray text;
        for (int p = 0; p < paragraphs; ++p) {
            ++n;
            text += n == 1 ? QByteArray("<p>1 Go <a l:href=\"#last\">to the end</a><a l:href=\"#note\" type=\"note\">*</a>.</p>")
                           : "<p>" + QByteArray::number(n)
                    + " It was a dark and stormy night; the rain fell in torrents, except at intervals.</p>";
        }
        return text;
    };
    for (int t = 1; t <= top; ++t) {
        fb2 += "<section><title><p>Top " + QByteArray::number(t) + "</p></title>";
        // With nested at 0 the loop below does nothing and the paragraphs stand directly in the
        // top section.
        if (nested == 0)
            fb2 += paragraphsOf();
        for (int s = 1; s <= nested; ++s)
            fb2 += "<section><title><p>Inner " + QByteArray::number(t) + "." + QByteArray::number(s) + "</p></title>"
                + paragraphsOf() + "</section>";
        fb2 += "</section>";
    }
    // The paragraph that the first link looks for comes after the last section, directly in the
    // body. The note stands in a second body and so in a file of its own.
    fb2 += "<p id=\"last\">The end.</p></body><body name=\"notes\"><section id=\"note\"><p>A note.</p></section></body>"
           "</FictionBook>";
    return fb2;
}

} // namespace

void TestFb2Epub::sectionsGathered_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("nested");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("files"); // of the main body
    QTest::addColumn<QString>("starts"); // classes a file after the first may start with

    // 300 sections of 10 paragraphs make 3,000 paragraphs, close to 300 KB. That is a little more
    // than one file takes, so there is one cut, in front of a top-level section.
    QTest::newRow("many small sections") << 300 << 0 << 10 << 2 << "title title2";
    // 40 times 10 times 2 gives 800 paragraphs, about 80 KB. The 400 inner sections fit in one
    // file together, so no start class is needed.
    QTest::newRow("deep small sections") << 40 << 10 << 2 << 1 << "";
    // Each top section has 1,500 paragraphs, about 150 KB. One fits in a file but two don't, so
    // the cut falls between them and not at an inner section that would fill the first file
    // better.
    QTest::newRow("two sections that fill a file each") << 2 << 30 << 50 << 2 << "title title2";
    // The one top section has 8 times 450, or 3,600 paragraphs, about 360 KB. It can't be kept
    // whole, so the second file starts at an inner section, whose heading has the class title3.
    QTest::newRow("a section larger than a file") << 1 << 8 << 450 << 2 << "title title3";
}

// Sections share files up to the size past which a file is parted, and a
// file parts at a top-level section before a deeper one; links and notes
// still find their targets.
void TestFb2Epub::sectionsGathered()
{
    QFETCH(int, top);
    QFETCH(int, nested);
    QFETCH(int, paragraphs);
    QFETCH(int, files);
    QFETCH(QString, starts);
    const QByteArray fb2 = sectionedBook(top, nested, paragraphs);
    const EpubFiles epub = convert(fb2);
    QStringList spine = epub.spine();
    QVERIFY2(!spine.isEmpty(), qPrintable(m_log.all()));
    // The notes body comes last in the spine. It is taken off so that the number of files and the
    // cuts concern the main body alone.
    const QString notesFile = spine.takeLast();
    QCOMPARE(spine.size(), files);
    QStringList words;
    for (int i = 0; i < spine.size(); ++i) {
        const QByteArray xhtml = epub.member(QStringLiteral("OEBPS/") + spine.at(i));
        QVERIFY2(xhtml.size() <= 260 * 1024, qPrintable(spine.at(i)));
        words += xhtmlWords(xhtml);
        if (i > 0) {
            // Parsing starts at the body tag, so the first div found is the first block of the
            // page. Its class tells at which level of section the file was parted.
            const qsizetype body = xhtml.indexOf("<body>");
            const QString firstClass = attributeOf(xhtml.mid(body), QStringLiteral("div"), QStringLiteral("class"));
            QCOMPARE(firstClass, starts);
        }
    }
    // The last two words of the source, "A note.", are in the notes file, which was taken off the
    // spine above, and so are not expected here.
    QCOMPARE(firstMissingWord(fb2BodyWords(fb2).mid(0, fb2BodyWords(fb2).size() - 2), words), QString());
    const QByteArray first = epub.member(QStringLiteral("OEBPS/") + spine.first());
    // A link within the same file has no file name: "#last" when there is one file, otherwise the
    // last file's name in front of it.
    QCOMPARE(attributeOf(first, QStringLiteral("a"), QStringLiteral("href")),
        (spine.size() == 1 ? QString() : spine.last()) + QStringLiteral("#last"));
    // Index 1 is the second link of the page, the note call that follows the link to the end.
    QCOMPARE(attributeOf(first, QStringLiteral("a"), QStringLiteral("href"), 1), notesFile + QStringLiteral("#note"));
    // The note must lead back to the file with the call, which is the first one however the rest
    // of the body was parted.
    QVERIFY(epub.member(QStringLiteral("OEBPS/") + notesFile).contains(QByteArray(spine.first().toUtf8() + "#ref_note")));
}

void TestFb2Epub::firstParagraphFlush_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QStringList>("classes"); // of the paragraphs "a" and "b"
    // The two classes are "p first" for a paragraph without indent and "p" for one with it. The
    // second paragraph "b" shows that the change affects a single paragraph.
    const QStringList flushThenIndent {"p first", "p"};
    QTest::newRow("after a heading") << QByteArray("<title><p>T</p></title><p>a</p><p>b</p>") << flushThenIndent;
    // A blank line between heading and text doesn't use up the effect of the heading.
    QTest::newRow("after a heading and a blank line")
        << QByteArray("<title><p>T</p></title><empty-line/><p>a</p><p>b</p>") << flushThenIndent;
    QTest::newRow("after an epigraph")
        << QByteArray("<epigraph><p>e</p><text-author>x</text-author></epigraph><p>a</p><p>b</p>") << flushThenIndent;
    // The book has no such picture, so what is left of it is the caption "c". The paragraph after
    // it is treated as following a picture all the same.
    QTest::newRow("after a picture") << QByteArray("<p>z</p><image l:href=\"#none.png\" title=\"c\"/><p>a</p><p>b</p>")
                                     << flushThenIndent;
    QTest::newRow("after a subtitle") << QByteArray("<p>z</p><subtitle>s</subtitle><p>a</p><p>b</p>") << flushThenIndent;
    // A poem isn't among the blocks that remove the indent, so both paragraphs keep the ordinary
    // class.
    QTest::newRow("after a poem") << QByteArray("<poem><stanza><v>v</v></stanza></poem><p>a</p><p>b</p>")
                                  << QStringList {"p", "p"};
    QTest::newRow("plain text") << QByteArray("<p>a</p><p>b</p>") << QStringList {"p", "p"};
}

// No indent on the first paragraph after a heading, an epigraph or a picture.
void TestFb2Epub::firstParagraphFlush()
{
    QFETCH(QByteArray, section);
    QFETCH(QStringList, classes);
    const EpubFiles epub
        = convert(book("<book-title>T</book-title>", "<body><section>" + section + "</section></body>"));
    QXmlStreamReader r(epub.member(QStringLiteral("OEBPS/ch0.xhtml")));
    QStringList found;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("p"))
            continue;
        // The class is read first because reading the text moves the reader on to the end tag.
        const QString cls = r.attributes().value(QLatin1String("class")).toString();
        const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
        // Headings, captions and the filler "z" are p elements too. Comparing the whole text
        // leaves just the two paragraphs that the row asks about.
        if (text == QLatin1String("a") || text == QLatin1String("b"))
            found << cls;
    }
    QCOMPARE(found, classes);
    // The class has an effect only if the style sheet has a rule for it, so both are checked.
    QVERIFY(epub.member(QStringLiteral("OEBPS/style.css")).contains("p.first { text-indent: 0; }"));
}

void TestFb2Epub::encodings_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("language");
    // The first two rows expect the same title and word from two encodings, so a difference in
    // decoding can't hide behind a difference in content.
    QTest::newRow("windows-1251") << convertFixture(QStringLiteral("cyrillic_cp1251.fb2"))
                                  << QStringLiteral("Отцы и дети") << QStringLiteral("щекастый") << "ru";
    QTest::newRow("UTF-16") << convertFixture(QStringLiteral("cyrillic_utf16.fb2"))
                            << QStringLiteral("Отцы и дети") << QStringLiteral("щекастый") << "ru";
    QTest::newRow("KOI8-R") << booksFixture(QStringLiteral("koi8r.fb2")) << QStringLiteral("Отцы и дети")
                            << QStringLiteral("Текст.") << "ru";
    // The last two rows read archives written by two different tools, which needn't lay out their
    // headers alike.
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
    // The language is checked as well because it may come from the decoded text, where wrong
    // letters could lead to another result.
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
    // The first line starts with a line break and the last one ends with one, which sets the steps
    // of one book apart from the next in a longer report.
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
    // Set after init() has restored the defaults, and undone by init() before the next row.
    settings().html_report = html;
    bool ok = false;
    convertFile(convertFixture(QStringLiteral("notes.fb2")), &ok);
    QVERIFY(ok);
    // The whole list is compared, so a book without faults must not add a line about repairs or
    // left-out pictures.
    QCOMPARE(m_log.lines, lines);
    // The converter must not ask the sink to process events while it works.
    QCOMPARE(m_log.pumps, 0);
    QVERIFY(QDir(m_work.path()).isEmpty()); // the work area is gone
}

void TestFb2Epub::failures_data()
{
    QTest::addColumn<QByteArray>("content"); // written as the source; empty: use `source`
    QTest::addColumn<QString>("source");
    // The two setups need the target's path or the settings of the running row, neither of which
    // exists yet while this table is built. The row therefore carries a word, and failures() does
    // the work.
    QTest::addColumn<QString>("setup"); // "exists": the target exists; "nowork": no work directory
    // SOURCE and TARGET in the expected line stand for paths that failures() chooses later.
    QTest::addColumn<QString>("lastLine");

    const QByteArray good = book("<book-title>T</book-title>", "<body><p>x</p></body>");
    QTest::newRow("not XML at all") << QByteArray() << booksFixture(QStringLiteral("not_xml.fb2")) << QString()
                                    << "\nParse error -- Line: 1, Column: 1 -- Start tag expected.\n";
    // In UTF-8 the byte 0xCF opens a two-byte sequence, but 0xF0 can't be its second byte, so the
    // very first letter is the one reported. For the NUL row below, 103, 25 and 12 characters and
    // the "A" put the fault at column 142, and the length 28 is passed because the literal would
    // otherwise end at the NUL.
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
    // Repairing the faults succeeds here, but the book still has to fail for its lack of a body.
    // The last line must give that reason and not the repair.
    QTest::newRow("repaired, without a body") << QByteArray() << booksFixture(QStringLiteral("fault_no_body.fb2"))
                                              << QString() << "\nAt least one \"body\" tag should exist\n";
    QTest::newRow("no body") << book("<book-title>T</book-title>", "") << QString() << QString()
                             << "\nAt least one \"body\" tag should exist\n";
    QTest::newRow("missing source") << QByteArray() << QStringLiteral("/nonexistent/book.fb2") << QString()
                                    << "\nCan't open file /nonexistent/book.fb2: No such file or directory\n";
    // The first four bytes are the signature of a ZIP member, so the file is treated as an archive
    // and reported as an unreadable one, not as faulty XML.
    QTest::newRow("not a zip after all")
        << QByteArray("PK\x03\x04 not really an archive") << QString() << QString()
        << QStringLiteral("\nCan't open file SOURCE: not a readable ZIP archive\n");
    {
        // A book compressed with bzip2 (method 12 in the local and the central header).
        const QString path = m_tmp.filePath(QStringLiteral("bzip2.zip"));
        Zip zip;
        QCOMPARE(zip.create(path), ZipResult::Ok);
        // Level 0 stores the book without compressing it. The method fields are then known to be
        // 0, and the signature searched for below can't turn up by chance in compressed data, as
        // the book is plain text.
        QCOMPARE(zip.addData(QStringLiteral("book.fb2"), good, 0), ZipResult::Ok);
        QCOMPARE(zip.close(), ZipResult::Ok);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bzip2 = f.readAll();
        // The method is a two-byte field, low byte first, at offset 8 of the local header and at
        // offset 10 of the central one. Both are changed so that the archive doesn't contradict
        // itself and the refusal is about the method.
        bzip2[8] = 12;
        bzip2[bzip2.indexOf("PK\x01\x02") + 10] = 12;
        QTest::newRow("archive member compressed with bzip2")
            << bzip2 << QString() << QString()
            << QStringLiteral("\nCan't open file SOURCE: book.fb2 inside the archive is compressed with bzip2; only "
                              "deflate and store can be read\n");
    }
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
    // Rows with a source of their own use a fixture or a path that doesn't exist; the others have
    // their bytes written to a new file.
    if (source.isEmpty()) {
        source = m_tmp.filePath(QStringLiteral("bad%1.fb2").arg(++m_count));
        QVERIFY(writeFile(source, content));
    }
    const QString target = m_tmp.filePath(QStringLiteral("bad%1.epub").arg(++m_count));
    // Known content in the target lets the test see not just that the file is still there but that
    // it wasn't touched.
    const QByteArray before = QByteArrayLiteral("an older book");
    if (setup == QLatin1String("exists"))
        QVERIFY(writeFile(target, before));
    if (setup == QLatin1String("nowork"))
        settings().epub_tmp_dir = QStringLiteral("/nonexistent/work");

    QVERIFY(!convertFb2ToEpub(source, target, m_log));
    // The first step is announced before the source is opened, so this line is there even for a
    // file that can't be read.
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
    // The directory must be empty after each kind of failure, also when the conversion stopped
    // after it had begun to write there.
    QVERIFY(QDir(m_work.path()).isEmpty());
}

// Books with the faults common in online libraries convert, saying what
// was repaired, and keep their words.
void TestFb2Epub::repairedBooks_data()
{
    QTest::addColumn<QString>("file");
    // The line number is the one in the source file as the user sees it. One fault is worded "at
    // line", several "the first at line".
    QTest::addColumn<QString>("repaired"); // the log line
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("words"); // in this order in the book

    // A lone "&" must come out as a word of its own between the two names, not vanish together
    // with what follows it.
    QTest::newRow("bare &") << "fault_bare_ampersand.fb2" << "    repaired 2 faults, the first at line 14"
                            << "Ampersands" << QStringList {"forum.", "Tom", "&", "Jerry", "went", "on."};
    // The characters that looked like a processing instruction stay in the text, so "(1390<?>" is
    // expected as one word.
    QTest::newRow("stray <?>") << "fault_stray_pi.fb2" << "    repaired 1 fault, at line 14"
                               << "Stray Mark" << QStringList {"(1390<?>", "-", "1441)", "painted", "next"};
    QTest::newRow("swapped end tags")
        << "fault_swapped_end_tags.fb2" << "    repaired 2 faults, the first at line 14" << "Swapped Tags"
        << QStringList {"Both", "strong", "and", "slanted", "words.", "Then"};
    // The faults are in the description, so the title in the package has to be right as well as
    // the text.
    QTest::newRow("fault in the title") << "fault_in_book_title.fb2"
                                        << "    repaired 4 faults, the first at line 7"
                                        << "GPS&Palm&Phone for Hikers" << QStringList {"Text", "of", "the"};
    // Here the repair has to work together with decoding: title and words are compared as Cyrillic
    // text.
    QTest::newRow("windows-1251") << "fault_cp1251.fb2" << "    repaired 4 faults, the first at line 7"
                                  << QStringLiteral("Отцы & дети")
                                  << QStringList {QStringLiteral("Он"), QStringLiteral("сказал"),
                                         QStringLiteral("всё.")};
    // The words keep their no-break spaces, so "Война", "и" and "мир" count as one word here,
    // while the title has ordinary blanks.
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
    // The repair is reported between parsing and creating, once for the whole book, and the
    // conversion still ends with OK.
    QCOMPARE(m_log.lines, (QStringList {"\n    Parse FB2", repaired, "    Create EPUB", "    Copy to dest.", "    OK\n"}));
    QCOMPARE(texts(epub.member(QStringLiteral("OEBPS/content.opf")), QStringLiteral("title")).value(0), title);
    QStringList bookWords;
    for (const QString &chapter : epub.spine())
        bookWords += xhtmlWords(epub.member(QStringLiteral("OEBPS/") + chapter));
    // All the fixtures share the ending "\"survives\" & stays.", which shows that the text after
    // the fault was kept and the book wasn't cut off there.
    QCOMPARE(firstMissingWord(words + QStringList {"\"survives\"", "&", "stays."}, bookWords), QString());
}

void TestFb2Epub::uniqueNames_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("asked"); // "base|suffix"
    QTest::addColumn<QStringList>("given");
    QTest::newRow("repeats are numbered from 2")
        << true << QStringList {"a", "a", "a", "b"} << QStringList {"a", "a_2", "a_3", "b"};
    // The first plain "a" is free. The next would be a_2, which was given out at the start, so it
    // becomes a_3, and the last one a_4.
    QTest::newRow("a number already taken is stepped over")
        << true << QStringList {"a_2", "a", "a", "a"} << QStringList {"a_2", "a", "a_3", "a_4"};
    // The number goes in front of the suffix, so the file type stays recognisable. "img.jpg"
    // differs from "img.png" as a whole name and needs no number.
    QTest::newRow("suffix after the number") << true << QStringList {"img|.png", "img|.png", "img|.jpg"}
                                             << QStringList {"img.png", "img_2.png", "img.jpg"};
    // Names that differ only in case would be one file on some systems. "a.png" clashes with
    // "A.png" and becomes a_2; "a.PNG" clashes with both and becomes a_3. The letters themselves
    // stay as asked.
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
    // The text before the first bar is the base and everything after it the suffix. Without a bar
    // the suffix is empty.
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
    // The link gives the endless device a book's name. The check therefore has to look at what the
    // link leads to, not at the link or its ending.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
    FifoTrap trap(fifo);
    QVERIFY(trap.created());
    for (const QString &source : {fifo, zero}) {
        // Cleared for each source, so that the last line can't be the message about the one
        // before.
        m_log.lines.clear();
        const QString target = m_tmp.filePath(QStringLiteral("special.epub"));
        QVERIFY(!convertFb2ToEpub(source, target, m_log));
        QCOMPARE(
            m_log.lines.last(), QStringLiteral("\nCan't open file %1: not a regular file\n").arg(source));
        QVERIFY(!QFile::exists(target));
    }
    // Checked after both attempts: the trap would have sprung if the FIFO had been opened at some
    // point, even if the conversion was refused afterwards.
    QVERIFY(!trap.sprung());
}

// A small archive may unpack to far more than any book: past the book
// readers' cap it is refused before the converter holds it several times over.
void TestFb2Epub::zippedBookOverTheCapIsRefused()
{
    const QString source = m_tmp.filePath(QStringLiteral("huge.fb2.zip"));
    Zip zip;
    QCOMPARE(zip.create(source), ZipResult::Ok);
    // One byte over the cap is the smallest size that must be refused. Blanks compress so well
    // that the lowest compression level is enough.
    QCOMPARE(zip.addData(QStringLiteral("huge.fb2"), QByteArray(maxFb2Bytes + 1, ' '), 1), ZipResult::Ok);
    QCOMPARE(zip.close(), ZipResult::Ok);
    // Shows that the archive itself is small, so the refusal must come from the unpacked size and
    // not from the size of the file on disk.
    QVERIFY(QFileInfo(source).size() < 1024 * 1024);
    const QString target = m_tmp.filePath(QStringLiteral("huge.epub"));
    QVERIFY(!convertFb2ToEpub(source, target, m_log));
    QCOMPARE(m_log.lines.last(),
        QStringLiteral("\nCan't open file %1: huge.fb2 inside the archive is larger than 64 MB\n").arg(source));
    QVERIFY(!QFile::exists(target));
}

namespace {

// The title also stands in the text, so each book of an archive has content of its own and can be
// told apart by its package title.
QByteArray titled(const QByteArray &title)
{
    return book("<book-title>" + title + "</book-title>", "<body><section><p>" + title + " text</p></section></body>");
}

} // namespace

// The first book takes the target's name and the others the names of their members. In the row
// with three books, "sub/b.fb2" loses its folder and becomes b.epub; the later "b.fb2" finds that
// name taken and becomes "b (2).epub". The numbers start at 2, as the first holder of the name
// counts as one.
void TestFb2Epub::archives_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QStringList>("members"); // "name=title"; a name ending in "/" is a folder entry
    QTest::addColumn<QStringList>("made"); // "file=title" beside the target (TARGET: the target itself)
    QTest::addColumn<QString>("lastLine"); // for an archive that fails

    QTest::newRow(".fbz, one book") << "book.fbz" << QStringList {"book.fb2=One"} << QStringList {"TARGET=One"}
                                    << QString();
    // The folder entry and the picture must be passed over to reach the book. Its ending is in
    // capitals, so endings are compared without regard to case.
    QTest::newRow("folder entry and picture first")
        << "book.fb2.zip" << QStringList {"images/", "images/cover.jpg=x", "text/book.FB2=Two"}
        << QStringList {"TARGET=Two"} << QString();
    // Further books are named by their members, never over a name already made.
    QTest::newRow("three books") << "set.zip"
                                 << QStringList {"a.fb2=First", "notes.txt=x", "sub/b.fb2=Second", "b.fb2=Third"}
                                 << QStringList {"TARGET=First", "b.epub=Second", "b (2).epub=Third"} << QString();
    // Members of one name, in two folders or twice the same: each its own book.
    QTest::newRow("one name in two folders, and twice") << "a.zip"
        << QStringList {"x/a.fb2=First", "y/a.fb2=Second", "a.fb2=Third", "a.fb2=Fourth"}
        << QStringList {"TARGET=First", "a.epub=Second", "a (2).epub=Third", "a (3).epub=Fourth"} << QString();
    // The ending of the whole name decides, so "book.fb2.txt" isn't a book.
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
    // The target gets an empty directory apart from the source, so its listing shows exactly what
    // the conversion made.
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/out")));
    const QString source = QDir(dir).filePath(sourceName);
    Zip zip;
    QCOMPARE(zip.create(source), ZipResult::Ok);
    for (const QString &member : members) {
        const QString name = member.section(QLatin1Char('='), 0, 0);
        const QByteArray title = member.section(QLatin1Char('='), 1).toUtf8();
        // Members ending in .fb2 become whole books, folder entries stay empty, and other members
        // hold the bare word as their content.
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
        // An archive without a book must leave neither a target nor a partly written file.
        QVERIFY(QDir(dir + QStringLiteral("/out")).isEmpty());
        return;
    }
    QStringList expectedFiles;
    for (const QString &entry : made) {
        const QString file = entry.section(QLatin1Char('='), 0, 0);
        const QString path = file == QLatin1String("TARGET") ? target : QDir(dir).filePath(QStringLiteral("out/") + file);
        expectedFiles << QFileInfo(path).fileName();
        const EpubFiles epub = readEpub(path);
        // An empty order means that the file doesn't exist or isn't a readable archive; the
        // message then names the path.
        QVERIFY2(!epub.order.isEmpty(), qPrintable(path));
        QCOMPARE(texts(epub.member(QStringLiteral("OEBPS/content.opf")), QStringLiteral("title")).value(0),
            entry.section(QLatin1Char('='), 1));
    }
    expectedFiles.sort();
    // The full listing is compared, so an extra file fails the test as much as one that wasn't
    // made.
    QCOMPARE(QDir(dir + QStringLiteral("/out")).entryList(QDir::Files, QDir::Name), expectedFiles);
    // Never silently reduced to its first book.
    const bool saysHowMany = m_log.all().contains(
        QStringLiteral("the archive holds %1 books").arg(made.size()));
    // The count is announced for several books only. For a single one the line must not appear.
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
    // The lowered limits make Python write ZIP64 fields for a tiny archive, which otherwise would
    // take files of several gigabytes. The picture comes first so that the book's entry has an
    // offset other than 0.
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
    // Running in the directory itself stores the member as "book.fb2" without a path and lets the
    // archive be named without one.
    infoZip.setWorkingDirectory(dir);
    infoZip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-fz"), QStringLiteral("iz.fbz"),
                                             QStringLiteral("book.fb2")});
    // Both processes were started before the first wait, so they run side by side. A program that
    // can't be started makes the wait return false and the test is skipped; one that runs but
    // reports an error fails at the exit codes below.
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
    // The ordinary table is the control: it must come out unchanged, with th and td cells in the
    // same list.
    QTest::newRow("ordinary") << QByteArray("<tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr>")
                              << QList<QStringList> {{"a", "b"}, {"1", "2"}};
    // As a real book has it: the rows open inside the first row's cell.
    QTest::newRow("rows inside a cell")
        << QByteArray("<tr><td><tr><td>Изделие</td><td>Сквозные</td><td>доллары</td></tr>"
                      "<tr><td>Кофе</td><td>12</td><td>3</td></tr></td></tr>")
        << QList<QStringList> {{"Изделие", "Сквозные", "доллары"}, {"Кофе", "12", "3"}};
    // The inner row is lifted out and placed after the row that held it. The outer row keeps
    // "head" and goes on with "tail", so its cells aren't torn apart.
    QTest::newRow("text, then a row inside the cell")
        << QByteArray("<tr><td>head<tr><td>x</td><td>y</td></tr></td><td>tail</td></tr>")
        << QList<QStringList> {{"head", "tail"}, {"x", "y"}};
    // An inner cell becomes the next cell of the same row, between the one that held it and the
    // one that followed.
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
    // Cells are added to the latest row. Reading a cell takes in everything inside it, so a row
    // still nested in a cell would show up as glued text such as "headxy" and not as a row of its
    // own.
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
    // All four pictures are declared as PNG, the GIF and the plain text too. The converter has to
    // judge them by their data, not by this attribute.
    const auto binary = [](const char *id, const QByteArray &data) -> QByteArray {
        return "<binary id=\"" + QByteArray(id) + "\" content-type=\"image/png\">" + data.toBase64() + "</binary>";
    };
    const QByteArray body = "<body><section><p>x</p><image l:href=\"#good.png\"/><image l:href=\"#cut.png\"/>"
                            "<image l:href=\"#cut.gif\"/><image l:href=\"#text.png\"/></section></body>";
    // The PNG is cut to its first 40 bytes and the GIF loses just its last two. Both still start
    // like real pictures, so looking at the start alone wouldn't reveal the damage.
    const EpubFiles epub = convert(book("<book-title>T</book-title>",
        body + binary("good.png", png) + binary("cut.png", png.left(40)) + binary("cut.gif", gif.chopped(2))
            + binary("text.png", "just some text")));
    QVERIFY2(!epub.order.isEmpty(), qPrintable(m_log.all()));
    QStringList images;
    for (const QString &name : epub.order) {
        if (name.contains(QLatin1String("images/")))
            images << QFileInfo(name).fileName();
    }
    // None of the other three may be in the archive: the log line doesn't help a reader program
    // that meets a broken picture.
    QCOMPARE(images, QStringList {QStringLiteral("good.png")});
    const QString log = m_log.all();
    QVERIFY2(log.contains(QLatin1String("picture cut.png left out: its data is damaged")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("picture cut.gif left out: its data is damaged")), qPrintable(log));
    // Data that isn't a picture at all gets another message than a damaged one, so the reader of
    // the log knows which of the two it is.
    QVERIFY2(log.contains(QLatin1String("picture text.png left out: not a PNG, JPEG or GIF picture")), qPrintable(log));
}

void TestFb2Epub::missingCoverIsLogged_data()
{
    QTest::addColumn<QByteArray>("binaries");
    QTest::addColumn<QString>("line"); // the log line about the cover; empty: none
    QTest::addColumn<bool>("coverPage");
    // This is kept as base64 text, since the rows paste it straight into binary elements.
    const QByteArray png = "iVBORw0KGgoAAAANSUhEUgAAAAYAAAAIAQMAAADgCBx7AAAABlBMVEUAgAD///8UPy9PAAAAC0lEQVQI12NgQAUAABAAAaHFIcEA"
                           "AAAASUVORK5CYII=";
    // The picture's data is in the file, but below an element that FB2 doesn't have, so it counts
    // as not found.
    QTest::newRow("under a misspelt element")
        << "<binaries><binary id=\"cover.png\" content-type=\"image/png\">" + png + "</binary></binaries>"
        << "    cover picture #cover.png not found" << false;
    QTest::newRow("no binary at all") << QByteArray() << "    cover picture #cover.png not found" << false;
    // The first 40 characters of base64 decode to 30 bytes, too few for the whole picture. The
    // message about the damage is enough; a second line saying that the cover wasn't found must
    // not follow.
    QTest::newRow("damaged: said once, as left out")
        << "<binary id=\"cover.png\" content-type=\"image/png\">" + png.left(40) + "</binary>"
        << "    picture cover.png left out: its data is damaged" << false;
    QTest::newRow("present") << "<binary id=\"cover.png\" content-type=\"image/png\">" + png + "</binary>"
                             << QString() << true;
}

// A cover that names a picture the book does not hold is said, not dropped unseen.
void TestFb2Epub::missingCoverIsLogged()
{
    QFETCH(QByteArray, binaries);
    QFETCH(QString, line);
    QFETCH(bool, coverPage);
    const EpubFiles epub = convert(book("<book-title>T</book-title><coverpage><image l:href=\"#cover.png\"/></coverpage>",
        "<body><p>x</p></body>" + binaries));
    QVERIFY2(!epub.order.isEmpty(), qPrintable(m_log.all()));
    QStringList told;
    // The other steps of the conversion don't use the word "cover", so the filter leaves the lines
    // about this picture.
    for (const QString &l : std::as_const(m_log.lines)) {
        if (l.contains(QLatin1String("cover")))
            told << l;
    }
    QCOMPARE(told, line.isEmpty() ? QStringList() : QStringList {line});
    // Without a usable picture the page itself is left out, as it would be blank.
    QCOMPARE(epub.members.contains(QStringLiteral("OEBPS/cover.xhtml")), coverPage);
}

void TestFb2Epub::pictureDescriptions_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("alt"); // of the one img; "none": no img at all
    QTest::addColumn<QString>("imgTitle");
    QTest::addColumn<QStringList>("captions"); // p.image-title

    // The title turns into a caption with its double blank reduced to one. The img then has no
    // title attribute, or the same words would be there twice.
    QTest::newRow("picture with alt and title")
        << QByteArray("<image l:href=\"#pic.png\" alt=\"Курица\" title=\"Курица  на дворе\"/><p>Text.</p>")
        << QStringLiteral("Курица") << QString() << QStringList {QStringLiteral("Курица на дворе")};
    QTest::newRow("alt only") << QByteArray("<image l:href=\"#pic.png\" alt=\"A hen\"/>") << "A hen" << QString()
                              << QStringList();
    // Within a line of text there is no room for a caption, so here the title stays an attribute
    // of the img.
    QTest::newRow("picture inside a paragraph")
        << QByteArray("<p>See <image l:href=\"#pic.png\" alt=\"hen\" title=\"The hen\"/> here.</p>")
        << "hen" << "The hen" << QStringList();
    // The picture is dropped with its alt text, but the caption is text of the book and stays.
    QTest::newRow("picture the book lacks keeps its caption")
        << QByteArray("<image l:href=\"#gone.png\" alt=\"x\" title=\"Lost picture\"/><p>Text.</p>")
        << "none" << QString() << QStringList {"Lost picture"};
}

// The alt text stays the picture's description; its title is a caption under it.
void TestFb2Epub::pictureDescriptions()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, alt);
    QFETCH(QString, imgTitle);
    QFETCH(QStringList, captions);
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAYAAAAIAQMAAADgCBx7AAAABlBMVEUAgAD///8UPy9PAAAAC0lEQVQI12NgQAUAABAAAaHFIcEAAAAA"
        "SUVORK5CYII=");
    const EpubFiles epub = convert(book("<book-title>T</book-title>",
        "<body><section>" + section + "</section></body><binary id=\"pic.png\" content-type=\"image/png\">"
            + png.toBase64() + "</binary>"));
    QVERIFY2(!epub.order.isEmpty(), qPrintable(m_log.all()));
    const QByteArray ch0 = epub.member(QStringLiteral("OEBPS/ch0.xhtml"));
    // An img has no text, yet texts() adds an empty entry for each one, so the size of the list is
    // the number of pictures.
    QCOMPARE(texts(ch0, QStringLiteral("img")).size(), alt == QLatin1String("none") ? 0 : 1);
    if (alt != QLatin1String("none")) {
        QCOMPARE(attributeOf(ch0, QStringLiteral("img"), QStringLiteral("alt")), alt);
        QCOMPARE(attributeOf(ch0, QStringLiteral("img"), QStringLiteral("title")), imgTitle);
    }
    QCOMPARE(texts(ch0, QStringLiteral("p"), QStringLiteral("image-title")), captions);
    // The caption sits under the picture, inside its block.
    if (!captions.isEmpty() && alt != QLatin1String("none"))
        QVERIFY2(ch0.indexOf("<img ") < ch0.indexOf("image-title") && ch0.indexOf("image-title") < ch0.indexOf("</div>"),
            ch0.constData());
}

void TestFb2Epub::styleSheet()
{
    // The first font and the background point outside the book, the second font inside it. In the
    // p.p rule just the background may go, while its other declarations have to survive; a
    // font-face without its source is of no use.
    settings().EPUB_styles = QStringLiteral(
        "@font-face { font-family: 'Reader'; src: url(res:///opt/sony/ebook/FONT/tt0003m_.ttf); }\n"
        "p.p { font-family: 'Reader'; background: url(http://example.org/x.png); color: black; }\n"
        "@font-face { font-family: 'Inside'; src: url(fonts/inside.ttf); }\n");
    const EpubFiles epub = convert(book("<book-title>T</book-title>", "<body><p>x</p></body>"));
    const QByteArray css = epub.member(QStringLiteral("OEBPS/style.css"));
    // Styles outside the book are left out; the user's own rules come last.
    QVERIFY(!css.contains("res:") && !css.contains("http:"));
    // The rule is compared as a whole, so nothing may be left where the background was taken out.
    QVERIFY(css.contains("p.p { font-family: 'Reader'; color: black; }"));
    QVERIFY(css.contains("@font-face { font-family: 'Inside'; src: url(fonts/inside.ttf); }"));
    // Of two rules with equal weight the later one wins in CSS. Placed before the built-in ones,
    // the user's rules could be overridden by them.
    QVERIFY(css.indexOf("p.p {") > css.indexOf("div.title"));
    QVERIFY(css.endsWith('\n'));

    // With the default sheet every size is relative to the reader's font
    // size, and headings shrink with the depth of their section.
    settings().EPUB_styles = Settings::defaultStyleSheet();
    bool ok = false;
    const EpubFiles nested = readEpub(convertFile(convertFixture(QStringLiteral("nested9.fb2")), &ok));
    QVERIFY(ok);
    const QByteArray defaultCss = nested.member(QStringLiteral("OEBPS/style.css"));
    // Matches a size in points such as "12pt" or "12 pt". Sizes of that kind would stay fixed when
    // the reader changes the font size.
    QVERIFY(!QString::fromUtf8(defaultCss).contains(QRegularExpression(QStringLiteral("\\d\\s*pt\\b"))));
    QVERIFY(defaultCss.contains("text-indent: 1.5em"));
    QByteArray xhtml;
    for (const QString &doc : nested.spine())
        xhtml += nested.member(QStringLiteral("OEBPS/") + doc);
    QStringList classes;
    // Collects the heading classes without repeats, in the order in which they first appear. The
    // list has to end at title4, so sections nested more deeply share that class.
    QRegularExpressionMatchIterator it
        = QRegularExpression(QStringLiteral("<div class=\"(title[^\"]*)\"")).globalMatch(QString::fromUtf8(xhtml));
    while (it.hasNext()) {
        const QString cls = it.next().captured(1);
        if (!classes.contains(cls))
            classes << cls;
    }
    QCOMPARE(classes, QStringList({"title title2", "title title3", "title title4"}));
}

void TestFb2Epub::readerLayout_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("tableClass"); // "" when the book has no table
    QTest::addColumn<QStringList>("labels"); // of the table of contents

    // Makes a row with cells "c0", "c1" and so on, each one column wide.
    auto row = [](int cells) {
        QByteArray r("<tr>");
        for (int i = 0; i < cells; ++i)
            r.append("<td>c").append(QByteArray::number(i)).append("</td>");
        return r.append("</tr>");
    };
    const QByteArray notes = "<body name=\"notes\"><section id=\"n4\"><title><p>4</p></title><p>Note.</p></section>"
                             "<section id=\"n5\"><title><p>5</p></title><p>Other.</p></section></body>";
    // Ten plain columns are clearly wide and three in the next row clearly not, so the class
    // "wide" must depend on the number of columns.
    QTest::newRow("ten columns")
        << QByteArray("<body><section><title><p>Wide</p></title><table>").append(row(10)).append(row(10)).append("</table></section></body>")
        << "table wide" << QStringList {"Wide"};
    QTest::newRow("three columns")
        << QByteArray("<body><section><title><p>Narrow</p></title><table>").append(row(3)).append("</table></section></body>")
        << "table" << QStringList {"Narrow"};
    // The spans 4 and 3 add up to 7 columns, although no row has more than two cells. Counting
    // cells would miss that this table is wide.
    QTest::newRow("columns counted through colspan")
        << QByteArray("<body><section><title><p>Spans</p></title><table><tr><td colspan=\"4\">a</td><td colspan=\"3\">b</td></tr>")
               .append(row(2)).append("</table></section></body>")
        << "table wide" << QStringList {"Spans"};
    // The first call is marked as a note. The second has no type but points into the notes body,
    // and it too must go, leaving "Untyped call" with a single blank. The third is a link to a
    // paragraph of the text, so its word belongs to the label.
    QTest::newRow("note calls left out of the label")
        << QByteArray("<body><section><title><p>Годы нашествия саранчи<a l:href=\"#n4\" type=\"note\">[4]</a></p></title>"
                      "<p>x</p></section><section><title><p>Untyped<a l:href=\"#n5\">[5]</a> call</p></title><p>y</p></section>"
                      "<section><title><p>See <a l:href=\"#ch\">chapter</a></p></title><p id=\"ch\">z</p></section></body>")
               .append(notes)
        << "" << QStringList {"Годы нашествия саранчи", "Untyped call", "See chapter"};
}

// What a reader's page needs: wide tables set smaller so they wrap instead of
// running off the page, a poem's indent as padding (tools that strip "fake
// margins" keep it), and a table of contents that reads as the titles do,
// without their note calls.
void TestFb2Epub::readerLayout()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, tableClass);
    QFETCH(QStringList, labels);
    const EpubFiles epub = convert(book("<book-title>T</book-title>", body));
    const QByteArray ch0 = epub.member(QStringLiteral("OEBPS/ch0.xhtml"));
    QVERIFY2(!ch0.isEmpty(), qPrintable(m_log.all()));
    // Without a table there is no attribute, which gives the empty string that the last row
    // expects.
    QCOMPARE(attributeOf(ch0, QStringLiteral("table"), QStringLiteral("class")), tableClass);
    // The first text is the title of the book and not an entry, so it is left off.
    QCOMPARE(texts(epub.member(QStringLiteral("OEBPS/toc.ncx")), QStringLiteral("text")).mid(1), labels);

    const QString css = QString::fromUtf8(epub.member(QStringLiteral("OEBPS/style.css")));
    // Finds the declarations of one rule. The selector must start a line and be followed by one
    // blank and the brace, so "table.table" doesn't find the rule for "table.table td". A rule
    // that isn't there gives an empty string.
    auto rule = [&css](const QString &selector) {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("(^|\\n)") + QRegularExpression::escape(selector) + QStringLiteral(" \\{([^}]*)\\}"))
                  .match(css);
        return m.hasMatch() ? m.captured(2) : QString();
    };
    QVERIFY(rule(QStringLiteral("div.poem")).contains(QLatin1String("padding-left")));
    // The margin keeps its space above and below, with no left side of its own.
    const QString poemMargin = QRegularExpression(QStringLiteral("margin:([^;]*);")).match(rule(QStringLiteral("div.poem"))).captured(1);
    // One blank means two values at most, above and below first and the sides second. Four values,
    // as in "1em 0 1em 2em", have three blanks and could set the left side on its own.
    QVERIFY2(poemMargin.simplified().count(QLatin1Char(' ')) <= 1, qPrintable(poemMargin));
    // The character in front must be a blank, a semicolon or the start, so "max-width: 100%"
    // remains allowed. A fixed full width would stretch even narrow tables.
    QVERIFY(!rule(QStringLiteral("table.table")).contains(QRegularExpression(QStringLiteral("(^|[ ;])width: 100%"))));
    QVERIFY(rule(QStringLiteral("table.table td, table.table th")).contains(QLatin1String("overflow-wrap: break-word")));
    // The class given to wide tables does nothing unless the sheet has a rule for it.
    QVERIFY(!rule(QStringLiteral("table.wide")).isEmpty());
}

QTEST_GUILESS_MAIN(TestFb2Epub)
#include "tst_fb2epub.moc"
