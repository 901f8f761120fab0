// The information frame under the panels and the panels' book tool tips.

#include "books/booktooltip.h"
#include "books/pdfinfo.h"
#include "books/pdfprobeclient.h"
#include "fakepdfprobe.h"
#include "ui/info.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTranslator>

namespace {

// Checks what the information frame and the book tool tip say about entries of a temporary
// directory. initTestCase first writes small book files there and puts hand-made records into a
// cache under full paths; the table-driven tests then ask for an entry by name and compare the
// labels or the tip with the expected text. All tests share that directory, and all but the PDF
// one share that cache, so a changed file or record can alter the expected rows of several tests.
// The PDF test brings its own cache and a fake probe, because it is about when an answer arrives
// and not only what it says.
const QByteArray book = "<?xml version=\"1.0\"?><FictionBook><description><title-info><author>"
                        "<first-name>Anna</first-name><last-name>Akhmatova</last-name></author>"
                        "<book-title>Rosary</book-title></title-info></description><body/></FictionBook>";

// A short write counts as a failure too, so a caller's QVERIFY stops before a half-written book
// can be tested. The file is closed when f goes out of scope, which is before the caller goes on.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The text a label shows, after any markup in it has been rendered.
QString visibleText(const QLabel *label)
{
    QTextDocument document;
    const Qt::TextFormat format = label->textFormat();
    // An AutoText label decides by its content whether it renders markup, so the same test is made
    // here. Always taking the text as HTML would swallow the tags of a plain label: "HTML <head> &
    // <body>" would lose its words in angle brackets.
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text())))
        document.setHtml(label->text());
    else
        document.setPlainText(label->text());
    return document.toRawText();
}

} // namespace

class TestInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void labelsHaveTheirNames();
    void shows_data();
    void shows();
    void toolTip_data();
    void toolTip();
    void pdfAnswerComesLater();
    void pageCountTranslated();

private:
    // Lives as long as the test object, so what initTestCase writes is there for each test; the
    // directory is removed at the end of the run.
    QTemporaryDir m_dir;
    // Records are keyed by the full path, directory included, so an insert has to use
    // m_dir.filePath() to be found again by an entry's name.
    BookInfoCache m_cache;
};

// Qt Test calls this before the first test and runs none of them if a QVERIFY fails here, so the
// tests need not check the files again.
void TestInfo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("rosary.fb2")), book));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("broken.fb2")), "not a book: no markup at all"));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("notes.txt")), "x"));
    // replace() changes the array in place, hence the copy of the constant. The title is escaped
    // for XML; a reader of the file gets "HTML <head> & <body>", which the frame then has to show
    // literally.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("html.fb2")),
        QByteArray(book).replace("Rosary", "HTML &lt;head&gt; &amp; &lt;body&gt;")));
    // What the reader database would have put into the panel's cache.
    BookInfo record;
    record.author = QStringLiteral("Leo Tolstoy");
    record.title = QStringLiteral("War and Peace");
    record.pageCount = 250;
    record.inDatabase = true;
    // No war.lrf or tom.lrf is ever written to the directory: whatever is shown for them can only
    // come from these records.
    m_cache.insert(m_dir.filePath(QStringLiteral("war.lrf")), record);
    // The same record is used again, so tom.lrf also has 250 pages and inDatabase set; only author
    // and title differ.
    record.author = QStringLiteral("<b>Anon</b> & Co");
    record.title = QStringLiteral("Tom & Jerry <br> Stories");
    m_cache.insert(m_dir.filePath(QStringLiteral("tom.lrf")), record);

    // Books naming their series, read from the file and known to the
    // database (whose records have no series).
    const QByteArray inSeries = QByteArray(book).replace(
        "</book-title>", "</book-title><sequence name=\"Evening\" number=\"2\"/>");
    // Both files hold the same text, with the title "Rosary", but only evening-db.fb2 gets a
    // record, titled "Evening". The title shown therefore tells whether the record or the file was
    // used, while the series can only come from the file.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("evening.fb2")), inSeries));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("evening-db.fb2")), inSeries));
    QVERIFY(QFile::copy(QStringLiteral(SHELFWISE_TEST_DATA "/books/calibre_ru_series_epub3.epub"),
        m_dir.filePath(QStringLiteral("dozor.epub"))));
    // Starts from an empty record so that nothing of the Tolstoy and tom.lrf entries is carried
    // over. Below, dozor.epub does take over the 120 pages on purpose of its expected row, "Page:
    // 120".
    record = BookInfo();
    record.author = QStringLiteral("Anna Akhmatova");
    record.title = QStringLiteral("Evening");
    record.pageCount = 120;
    record.inDatabase = true;
    m_cache.insert(m_dir.filePath(QStringLiteral("evening-db.fb2")), record);
    record.author = QStringLiteral("Sergei Lukyanenko");
    record.title = QStringLiteral("Night Watch");
    m_cache.insert(m_dir.filePath(QStringLiteral("dozor.epub")), record);
}

// Finds each label in two ways, by object name and through labels(), and requires the same widget
// from both. A caption is named like its value with "_l" added, for example "title_l" beside
// "title".
void TestInfo::labelsHaveTheirNames()
{
    Info info;
    const QStringList keys = {QStringLiteral("path"), QStringLiteral("name"), QStringLiteral("author"),
        QStringLiteral("title"), QStringLiteral("series")};
    const QStringList captions = {QStringLiteral("Path:"), QStringLiteral("Name:"), QStringLiteral("Author:"),
        QStringLiteral("Title:"), QStringLiteral("Series:")};
    // The comparison includes the order, and keys() is expected in alphabetical order. A new row
    // needs its key at the right place here, and also in keys and captions, which are matched by
    // index.
    QCOMPARE(info.labels().keys(), QStringList({"author", "name", "path", "series", "title"}));
    for (int i = 0; i < keys.size(); ++i) {
        auto *caption = info.findChild<QLabel *>(keys[i] + QLatin1String("_l"));
        auto *value = info.findChild<QLabel *>(keys[i]);
        QVERIFY(caption && value);
        QCOMPARE(info.labels().value(keys[i]).first, caption);
        QCOMPARE(info.labels().value(keys[i]).second, value);
        QCOMPARE(caption->text(), captions[i]);
        QVERIFY(caption->alignment() & Qt::AlignRight);
        QVERIFY(value->font().bold());
        // Nothing has been asked for yet: a fresh frame has to look like one that has been reset,
        // with each row disabled and empty.
        QVERIFY(!caption->isEnabled() && !value->isEnabled());
        QVERIFY(value->text().isEmpty());
    }
}

void TestInfo::shows_data()
{
    QTest::addColumn<QString>("name");
    // Value shown per row, or "-" for a disabled, empty row.
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("series"); // "-" for none

    QTest::newRow("parent entry: directory only") << ".."
                                                  << "-"
                                                  << "-"
                                                  << "-" << "-";
    // picture.png does not exist in the directory. The name alone is enough to fill the name row
    // and leave the book rows disabled.
    QTest::newRow("not a book: directory and name") << "picture.png"
                                                    << "picture.png"
                                                    << "-"
                                                    << "-" << "-";
    QTest::newRow("book") << "rosary.fb2"
                          << "rosary.fb2"
                          << "Anna Akhmatova"
                          << "Rosary" << "-";
    QTest::newRow("unreadable book keeps placeholders") << "broken.fb2"
                                                        << "broken.fb2"
                                                        << "???"
                                                        << "???" << "-";
    QTest::newRow("page count from the database") << "war.lrf"
                                                  << "war.lrf"
                                                  << "Leo Tolstoy"
                                                  << "War and Peace\u00a0\u00a0\u00a0\u00a0Page: 250" << "-";
    QTest::newRow("markup characters in a title") << "html.fb2"
                                                  << "html.fb2"
                                                  << "Anna Akhmatova"
                                                  << "HTML <head> & <body>" << "-";
    // The page count is added as HTML, so the label is rendered as rich text and the author's and
    // title's own <b>, <br> and & must be escaped to come out as typed.
    QTest::newRow("markup characters with a page count")
        << "tom.lrf"
        << "tom.lrf"
        << "<b>Anon</b> & Co"
        << "Tom & Jerry <br> Stories\u00a0\u00a0\u00a0\u00a0Page: 250" << "-";
    // A text file names no author or title: the author reads "Unknown" and the title is the file
    // name without its ending.
    QTest::newRow("plain type") << "notes.txt"
                                << "notes.txt"
                                << "Unknown"
                                << "notes" << "-";
    QTest::newRow("series from the book file") << "evening.fb2"
                                               << "evening.fb2"
                                               << "Anna Akhmatova"
                                               << "Rosary" << "Evening, book 2";
    QTest::newRow("series from the file of a database record")
        << "evening-db.fb2"
        << "evening-db.fb2"
        << "Anna Akhmatova"
        << "Evening\u00a0\u00a0\u00a0\u00a0Page: 120" << "Evening, book 2";
    QTest::newRow("EPUB 3 series of a database record")
        << "dozor.epub"
        << "dozor.epub"
        << "Sergei Lukyanenko"
        << "Night Watch\u00a0\u00a0\u00a0\u00a0Page: 120" << QStringLiteral("Дозоры, book 1.5");
}

void TestInfo::shows()
{
    QFETCH(QString, name);
    QFETCH(QString, shownName);
    QFETCH(QString, author);
    QFETCH(QString, title);
    QFETCH(QString, series);
    Info info;
    // Start from another entry's display: every call begins with a reset.
    info.infoReq(&m_cache, m_dir.path(), QStringLiteral("evening.fb2"));
    // evening.fb2 has just filled all five rows, series included, so a row that is not cleared
    // here fails its "-" check.
    info.infoReq(&m_cache, m_dir.path(), name);

    // The macros return from the lambda only: after a failed row the remaining rows are still
    // checked, and the key in the message tells which one failed.
    auto check = [&](const QString &key, const QString &expected) {
        const Info::LabelPair pair = info.labels().value(key);
        if (expected == QLatin1String("-")) {
            QVERIFY2(!pair.first->isEnabled() && !pair.second->isEnabled(), qPrintable(key));
            QVERIFY2(pair.second->text().isEmpty(), qPrintable(key));
        } else {
            QVERIFY2(pair.first->isEnabled() && pair.second->isEnabled(), qPrintable(key));
            QCOMPARE(visibleText(pair.second), expected);
        }
    };
    check(QStringLiteral("path"), m_dir.path());
    check(QStringLiteral("name"), shownName);
    check(QStringLiteral("author"), author);
    check(QStringLiteral("title"), title);
    check(QStringLiteral("series"), series);
    // True for war.lrf and tom.lrf. visibleText() drops the markup, so the colour and the spacing
    // of the page count are checked in the label's source text.
    if (title.endsWith(QLatin1String("Page: 250")))
        QVERIFY(info.labels()
                    .value(QStringLiteral("title"))
                    .second->text()
                    .endsWith(QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;<font color=#0000ff>Page: 250</font>")));
}

void TestInfo::toolTip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("book") << "rosary.fb2"
                          << "Anna Akhmatova\nRosary";
    QTest::newRow("with page count") << "war.lrf"
                                     << "Leo Tolstoy\nWar and Peace\nPage: 250";
    QTest::newRow("not a book") << "picture.png"
                                << "";
    QTest::newRow("unreadable") << "broken.fb2"
                                << "";
}

void TestInfo::toolTip()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    QCOMPARE(bookToolTip(m_cache, m_dir.path(), name), tip);
}

// "Page:" is a word like the captions beside it: a Russian user read
// "Название: ...   Page: 250".
void TestInfo::pageCountTranslated()
{
    QTranslator ru;
    if (!ru.load(QStringLiteral("shelfwise_ru"), QStringLiteral(SHELFWISE_QM_DIR)))
        QSKIP("shelfwise_ru.qm is not built here (no lrelease)");
    QCoreApplication::installTranslator(&ru);
    // A failed QCOMPARE returns early, and the other tests expect English words. The guard removes
    // the translator on each way out, and before ru itself is destroyed, since locals go in
    // reverse order.
    const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&ru); });

    QCOMPARE(bookToolTip(m_cache, m_dir.path(), QStringLiteral("war.lrf")),
        QStringLiteral("Leo Tolstoy\nWar and Peace\nСтраниц: 250"));
    Info info;
    info.infoReq(&m_cache, m_dir.path(), QStringLiteral("war.lrf"));
    QCOMPARE(visibleText(info.labels().value(QStringLiteral("title")).second),
        QStringLiteral("War and Peace\u00a0\u00a0\u00a0\u00a0Страниц: 250"));
}

// The frame never waits for the PDF probe: a PDF shows its name at once and
// its title when the probe answers, unless the cursor has moved on by then.
void TestInfo::pdfAnswerComesLater()
{
    // In milliseconds: the minute mentioned further down. The waits in this test give up after 10
    // seconds, so none of them can be satisfied by the probe's limit running out.
    FakePdfProbe probe(60000);
    QVERIFY(probe.isValid());
    const QString left = QStringLiteral("slow-left.pdf");
    const QString stays = QStringLiteral("slow-stays.pdf");
    const QString hangs = QStringLiteral("hang-left.pdf");
    for (const QString &name : {left, stays, hangs})
        QVERIFY(writeFile(m_dir.filePath(name), "%PDF-1.4\n"));
    Info info;
    // An empty cache of its own, so that no record from initTestCase can answer in place of the
    // probe.
    BookInfoCache cache;
    const auto shown = [&](const char *key) {
        return visibleText(info.labels().value(QLatin1String(key)).second);
    };

    info.infoReq(&cache, m_dir.path(), left);
    QCOMPARE(shown("name"), left);
    // Checked with no event loop run since the request, so this is the state the frame shows at
    // once.
    QCOMPARE(shown("title"), QStringLiteral("???"));
    // The cursor moves on while the probe reads the file, which the tool tip
    // still wants; the answer, when it comes, is not shown over the entry
    // the cursor is on now.
    QObject toolTip;
    bool answered = false;
    QVERIFY(requestPdfInfo(m_dir.filePath(left), &toolTip, [&] { answered = true; }) != 0);
    // Waits until the probe has really been given the file. Moving on earlier would test a request
    // still in the queue, not an answer that comes too late.
    QTRY_VERIFY_WITH_TIMEOUT(probe.asked().contains(m_dir.filePath(left)), 10000);
    info.infoReq(&cache, m_dir.path(), QStringLiteral("rosary.fb2"));
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    // The flag is set by the tool tip's callback. Handling the remaining events gives a late
    // update of the frame its chance to do damage before the labels are compared.
    QCoreApplication::processEvents();
    QCOMPARE(shown("name"), QStringLiteral("rosary.fb2"));
    QCOMPARE(shown("author"), QStringLiteral("Anna Akhmatova"));
    QCOMPARE(shown("title"), QStringLiteral("Rosary"));

    // A file that holds the probe is given up once no one wants it: the
    // entry the cursor stops on next is read by a fresh probe, long before
    // the minute the first one would have been allowed.
    info.infoReq(&cache, m_dir.path(), hangs);
    QTRY_VERIFY_WITH_TIMEOUT(probe.asked().contains(m_dir.filePath(hangs)), 10000);
    info.infoReq(&cache, m_dir.path(), stays);
    QCOMPARE(shown("title"), QStringLiteral("???"));
    QTRY_COMPARE_WITH_TIMEOUT(shown("title"), QStringLiteral("Title of slow-stays"), 10000);
    QCOMPARE(shown("author"), QStringLiteral("Probe"));
    QCOMPARE(shown("name"), stays);
    // One probe took slow-left and hang-left, the second took slow-stays. A third start would mean
    // a probe was given up without need.
    QCOMPARE(probe.starts(), 2);
    QVERIFY(!pdfInfoAtHand(m_dir.filePath(hangs)));

    // Back on the first: known for the run, shown at once.
    info.infoReq(&cache, m_dir.path(), left);
    QCOMPARE(shown("title"), QStringLiteral("Title of slow-left"));
}

// The labels need a QApplication, which this macro creates before the test object. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestInfo)
#include "tst_info.moc"
