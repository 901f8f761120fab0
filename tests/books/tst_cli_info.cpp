// `shelfwise info` run as a user would run it, on fixture books.

#include "commandline.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "zip/zip.h"

namespace {

// Runs the built program's info command through runCommandLine() and judges it by exit code,
// standard output and standard error alone. A test takes its books from the fixture folder or
// writes them into its own temporary folder, so the tests share no state and can run in any order.
// Books written by a test must be closed before the program starts, or it could see them
// incomplete. The expected exit codes are 0 for success, including PDFs listed under their file
// names, 1 when a file or an archive member gives no book, and 2 when no file is named.
QString dataFile(const QString &name)
{
    return QStringLiteral(SHELFWISE_TEST_DATA "/books/") + name;
}

using Run = CommandLineRun;

// Puts "info" in front of the arguments, so an empty list still runs the command, just without a
// file. Tests that must set SHELFWISE_PDFPROBE call runCommandLine() themselves, because this
// helper passes no environment.
Run run(const QStringList &args)
{
    return runCommandLine(QStringLiteral(SHELFWISE_BINARY), QStringList(QStringLiteral("info")) + args);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the rows
// that its namesake then fetches one at a time. A failed QCOMPARE or QVERIFY returns from the
// slot, so a size check placed before an index also guards that index.
class TestCliInfo : public QObject
{
    Q_OBJECT

private slots:
    void tabSeparatedLines();
    void json();
    void bookDetails();
    void unreadableFilesExitOne();
    void archiveListsEachBook();
    void reasons_data();
    void reasons();
    void withoutProbe_data();
    void withoutProbe();
    void pdfNotRead_data();
    void pdfNotRead();
    void probeOfAMovedInstall();
};

void TestCliInfo::tabSeparatedLines()
{
    const Run r = run({dataFile(QStringLiteral("calibre_ru.lrf")), dataFile(QStringLiteral("cp1251.fb2"))});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.errLines().isEmpty());
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line per file, in the order of the arguments. SkipEmptyParts drops the empty piece after
    // the final newline, which would otherwise make this 3.
    QCOMPARE(lines.size(), 2);
    const QStringList first = lines[0].split(QLatin1Char('\t'));
    // file, type, author, title, size, date, book date, series, number, language, archive member
    QCOMPARE(first.size(), 11);
    // mid(6) is columns 6 to 10, from the book date to the archive member. The line keeps its tabs
    // even when they separate nothing, so a reader can rely on column positions.
    QCOMPARE(first.mid(6), QStringList({"", "", "", "", ""})); // an LRF says none of them: empty, not blank
    QCOMPARE(first.mid(0, 5),
        QStringList({dataFile(QStringLiteral("calibre_ru.lrf")), "lrf", QStringLiteral("Лев Толстой"),
            QStringLiteral("Война и мир"), "1485"}));
    // Only the shape of the date is checked: a three-letter day name, a comma, day, month name,
    // year and time, ending in GMT.
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^[A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} GMT$"))
                 .match(first[5])
                 .hasMatch(),
        qPrintable(first[5]));
    const QStringList second = lines[1].split(QLatin1Char('\t'));
    QCOMPARE(second.mid(1, 3),
        QStringList({"fb2", QStringLiteral("Иван Сергеевич Тургенев"), QStringLiteral("Отцы и дети")}));
    QCOMPARE(second.size(), 11);
}

// Every author, the series and number, the language and the book's date.
void TestCliInfo::bookDetails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("series.fbz"));
    {
        // The archive is closed, and the Zip object gone, before the program opens the file; the
        // central directory of a ZIP comes last, so an unfinished archive could not be read.
        Zip zip;
        QCOMPARE(zip.create(path), ZipResult::Ok);
        const QByteArray book = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook><description><title-info>"
            "<author><first-name>Иван</first-name><middle-name>Иванович</middle-name><last-name>Иванов</last-name></author>"
            "<author><first-name>Пётр</first-name><last-name>Петров</last-name></author>"
            "<book-title>Книга</book-title><date value=\"1999-01-02\">1999</date><lang>ru</lang>"
            "<sequence name=\"Серия\" number=\"3\"/></title-info></description><body><p>x</p></body></FictionBook>")
                                   .toUtf8();
        QCOMPARE(zip.addData(QStringLiteral("book.fb2"), book, 6), ZipResult::Ok);
        QCOMPARE(zip.close(), ZipResult::Ok);
    }
    const Run text = run({path});
    QCOMPARE(text.exitCode, 0);
    // trimmed() removes the newline, but would also remove trailing tabs. All 11 columns survive
    // only because the last one, the member name, is filled here; a plain file's line must be
    // split without trimming, as tabSeparatedLines() does.
    const QStringList columns = text.out.trimmed().split(QLatin1Char('\t'));
    QCOMPARE(columns.size(), 11);
    QCOMPARE(columns.at(1), QStringLiteral("fb2")); // ".fbz" is FB2 without any pattern
    QCOMPARE(columns.at(10), QStringLiteral("book.fb2"));
    // Each author is written as first, middle and last name, a missing part leaves no double
    // blank, and " & " joins the authors.
    QCOMPARE(columns.at(2), QStringLiteral("Иван Иванович Иванов & Пётр Петров"));
    // The book date is the text of the date element, "1999", not its value attribute "1999-01-02".
    QCOMPARE(columns.mid(6, 4), QStringList({"1999", QStringLiteral("Серия"), "3", "ru"}));

    const Run json = run({QStringLiteral("--json"), path, dataFile(QStringLiteral("utf8.fb2"))});
    QCOMPARE(json.exitCode, 0);
    const QJsonArray array = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(array.size(), 2);
    const QJsonObject full = array[0].toObject();
    QCOMPARE(full.value(QStringLiteral("series")).toString(), QStringLiteral("Серия"));
    QCOMPARE(full.value(QStringLiteral("series_number")).toString(), QStringLiteral("3"));
    QCOMPARE(full.value(QStringLiteral("language")).toString(), QStringLiteral("ru"));
    QCOMPARE(full.value(QStringLiteral("book_date")).toString(), QStringLiteral("1999"));
    // Empty values are left out, not written as "".
    QStringList present;
    const QJsonObject plain = array[1].toObject();
    // The keys found are collected rather than checked one by one, so a failure names every key
    // that should have been left out.
    for (const char *key : {"series", "series_number", "book_date"}) {
        if (plain.contains(QLatin1String(key)))
            present << QLatin1String(key);
    }
    QVERIFY2(present.isEmpty(), qPrintable(present.join(QLatin1Char(' '))));
    // toObject() gives an empty object for anything that is not one, and that would pass the check
    // above; the title proves a real entry was examined.
    QVERIFY(plain.contains(QStringLiteral("title")));
}

void TestCliInfo::json()
{
    const Run r = run({QStringLiteral("--json"), dataFile(QStringLiteral("calibre_ru_epub3.epub")),
        dataFile(QStringLiteral("python.fb2.zip"))});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    // A failed parse yields an empty document, so the parser's own verdict is checked before the
    // contents.
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray array = doc.array();
    QCOMPARE(array.size(), 2);
    const QJsonObject epub = array[0].toObject();
    QCOMPARE(epub.value(QStringLiteral("type")).toString(), QStringLiteral("epub"));
    QCOMPARE(epub.value(QStringLiteral("author")).toString(), QStringLiteral("Фёдор Достоевский"));
    QCOMPARE(epub.value(QStringLiteral("title")).toString(), QStringLiteral("Бедные люди"));
    // The size must be a JSON number: toInt() returns 0 for a string such as "2388".
    QCOMPARE(epub.value(QStringLiteral("size")).toInt(), 2388);
    QVERIFY(epub.value(QStringLiteral("date")).toString().endsWith(QLatin1String(" GMT")));
    QCOMPARE(array[1].toObject().value(QStringLiteral("file")).toString(),
        dataFile(QStringLiteral("python.fb2.zip")));
}

void TestCliInfo::unreadableFilesExitOne()
{
    const Run r
        = run({dataFile(QStringLiteral("utf8.fb2")), dataFile(QStringLiteral("picture_first.fb2.zip")),
            dataFile(QStringLiteral("no-such-book.epub")), dataFile(QStringLiteral("README.md"))});
    // Two of the four files fail, yet the others are still listed: one failure sets the exit code
    // without stopping the run.
    QCOMPARE(r.exitCode, 1);
    // The zipped book after its cover picture is read.
    QCOMPARE(r.out.count(QLatin1Char('\n')), 2);
    // One message per failed file, in the order of the arguments. The count also guards the two
    // indexes below.
    QCOMPARE(r.errLines().size(), 2);
    QVERIFY(r.errLines()[0].contains(QLatin1String("no-such-book.epub: no such file")));
    QVERIFY(r.errLines()[1].contains(QLatin1String("README.md: not a book file")));

    QCOMPARE(run({}).exitCode, 2); // no FILE: a usage error
}

// An archive of several books, whatever its name: each book on a line of
// its own with its member name, a lower-case root read as any other.
void TestCliInfo::archiveListsEachBook()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books.zip"));
    {
        Zip zip;
        QCOMPARE(zip.create(path), ZipResult::Ok);
        // The picture must be passed over in silence: below, it adds neither an output line nor an
        // error.
        QCOMPARE(zip.addData(QStringLiteral("cover.jpg"), "\xff\xd8", 0), ZipResult::Ok);
        QCOMPARE(zip.addData(QStringLiteral("a/one.fb2"),
                     "<FictionBook><description><title-info><book-title>One</book-title></title-info>"
                     "</description><body/></FictionBook>",
                     6),
            ZipResult::Ok);
        QCOMPARE(zip.addData(QStringLiteral("b/two.fb2"),
                     "<fictionbook><description><title-info><author><last-name>Lee</last-name></author>"
                     "<book-title>Two</book-title></title-info></description><body/></fictionbook>",
                     0),
            ZipResult::Ok);
        // A member with a book's name but no XML in it. It must cost only itself, not the two
        // books before it.
        QCOMPARE(zip.addData(QStringLiteral("c/bad.fb2"), "not a book", 6), ZipResult::Ok);
        QCOMPARE(zip.close(), ZipResult::Ok);
    }
    const Run r = run({path});
    // One bad member is enough for exit code 1, even though two books are printed.
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList one = lines[0].split(QLatin1Char('\t'));
    const QStringList two = lines[1].split(QLatin1Char('\t'));
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments. The author column is left out for this book, which names none.
    QCOMPARE((QStringList {one[0], one[1], one[3], one[10]}), (QStringList {path, "fb2", "One", "a/one.fb2"}));
    QCOMPARE((QStringList {two[2], two[3], two[10]}), (QStringList {"Lee", "Two", "b/two.fb2"}));
    // The whole list is compared, so this also proves that nothing was said about cover.jpg. The
    // member name stands between the archive's path and the reason.
    QCOMPARE(r.errLines(),
        QStringList(QStringLiteral("shelfwise info: %1: c/bad.fb2: line 1, column 1: Start tag expected.").arg(path)));
}

// Why a book gives nothing, told by its cause.
void TestCliInfo::reasons_data()
{
    QTest::addColumn<QString>("name");
    // "BZIP2" is a marker too: reasons() then builds an archive instead of writing these bytes.
    QTest::addColumn<QByteArray>("content"); // "LARGE": a file past the size limit
    QTest::addColumn<QString>("reason");

    const auto book = [](const QByteArray &title) -> QByteArray {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook><description><title-info><book-title>"
            + title + "</book-title></title-info></description>\n<body><p>x</p></body></FictionBook>\n";
    };
    QTest::newRow("over the size limit") << "large.fb2" << QByteArray("LARGE") << "the book is larger than 64 MB";
    // The root takes 13 characters and each section tag 9, so 13 + 255 * 9 = 2308 characters hold
    // 256 open levels. Column 2309 is where the 256th section, level 257, begins.
    QTest::newRow("nested too deep") << "deep.fb2" << "<FictionBook>" + QByteArray("<section>").repeated(300)
                                     << "line 1, column 2309: element \"section\" is nested deeper than 256 levels";
    QTest::newRow("not XML") << "text.fb2" << QByteArray("plain text\n") << "line 1, column 1: Start tag expected.";
    QTest::newRow("unknown encoding") << "enc.fb2"
                                      << QByteArray("<?xml version=\"1.0\" encoding=\"x-nope\"?><FictionBook/>")
                                      << "line 1, column 1: the encoding \"x-nope\" is not known";
    // "<body><p>ab " is 12 characters, so the bad byte is in column 13. 0xCF opens a two-byte
    // sequence in UTF-8, but the 0xF0 after it cannot continue one.
    QTest::newRow("windows-1251 byte in a book declared UTF-8")
        << "cp.fb2" << book("T").replace("<p>x</p>", "<p>ab \xcf\xf0\xe8</p>")
        << "line 3, column 13: the byte 0xCF is not valid UTF-8";
    // The length 5 is given because a QByteArray made from a plain literal would end at the NUL.
    // After 50 characters of tags and "Ab", the NUL is in column 53.
    QTest::newRow("NUL byte in the title") << "nul.fb2" << book(QByteArray("Ab\0cd", 5))
                                           << "line 2, column 53: a NUL character, which XML does not allow";
    QTest::newRow("entity loop in the title")
        << "loop.fb2"
        << book("T &a; x").replace(
               "?>\n", "?>\n<!DOCTYPE FictionBook [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>")
        << "line 2, column 115: Detected an entity reference loop";
    QTest::newRow("archive member compressed with bzip2")
        << "bz.fb2.zip" << QByteArray("BZIP2")
        << "book.fb2 inside the archive is compressed with bzip2; only deflate and store can be read";
}

void TestCliInfo::reasons()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // An archive with an unsupported method is made by writing an ordinary one and changing only
    // the method numbers in its headers.
    if (content == "BZIP2") {
        Zip zip;
        QCOMPARE(zip.create(path), ZipResult::Ok);
        QCOMPARE(zip.addData(QStringLiteral("book.fb2"), "<FictionBook/>", 0), ZipResult::Ok);
        QCOMPARE(zip.close(), ZipResult::Ok);
        // The method field (12: bzip2) of the local and the central header.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // In a local header the method follows the signature, version and flags: 4 + 2 + 2 = 8.
        // The first header starts at byte 0. The field is two bytes, low byte first, so setting
        // one byte is enough.
        bytes[8] = 12;
        // The central header has one more version field, which moves the method to offset 10. With
        // a single member, the first signature found is the right one.
        bytes[bytes.indexOf("PK\x01\x02") + 10] = 12;
        // readAll() left the position at the end of the file; without seek(0) the changed copy
        // would be appended after the old one. The size is unchanged, so the write covers the
        // whole file.
        QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize() makes a 65 MB file, 1 MB past the limit, without building its content in
        // memory.
        if (content == "LARGE")
            QVERIFY(f.resize(65 * 1024 * 1024));
        else
            QCOMPARE(f.write(content), content.size());
    }
    const Run r = run({path});
    QCOMPARE(r.exitCode, 1);
    // Exactly one message is allowed. Passing both values to one arg() call fills them in a single
    // pass, so a percent sign in the path cannot be mistaken for a place marker.
    QCOMPARE(r.errLines(), QStringList(QStringLiteral("shelfwise info: %1: %2").arg(path, reason)));
}

// Without a probe the PDFs keep their names as titles, and the reason is
// said once, not for every file; files that are no PDFs never need one.
void TestCliInfo::withoutProbe_data()
{
    QTest::addColumn<QByteArrayList>("contents");
    QTest::addColumn<QStringList>("errors");
    const QString missing = QStringLiteral("shelfwise info: PDF titles unavailable: shelfwise-pdfprobe not found");
    // Three files but one expected message: the missing probe is reported for the run, not per
    // book.
    QTest::newRow("three PDFs") << QByteArrayList {"%PDF-1.4\n", "%PDF-1.7\n", "%PDF-1.4\n"} << QStringList {missing};
    // Each is a PDF by its name only, and is told as such (DIR: where they are).
    const QString notPdf = QStringLiteral(
        "shelfwise info: DIR/book%1.pdf: PDF not read, named after its file: not a PDF (no %PDF- header)");
    // The probe is just as absent in this row, yet the message about it must not appear, since
    // neither file starts as a PDF does.
    QTest::newRow("no PDF among them") << QByteArrayList {"x", "plain text"}
                                       << QStringList {notPdf.arg(0), notPdf.arg(1)};
}

void TestCliInfo::withoutProbe()
{
    QFETCH(QByteArrayList, contents);
    QFETCH(QStringList, errors);
    QTemporaryDir dir;
    QStringList files;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        files << dir.filePath(QStringLiteral("book%1.pdf").arg(i));
        // Each file is closed at the end of its turn of the loop, so all of them are complete on
        // disk before the program starts.
        QFile f(files.last());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(contents.at(i)) == contents.at(i).size());
    }
    // The variable names a path in the temporary folder where nothing is ever created, so the
    // result does not depend on a probe installed on the machine.
    const Run r = runCommandLine(QStringLiteral(SHELFWISE_BINARY), QStringList(QStringLiteral("info")) + files, {},
        {QStringLiteral("SHELFWISE_PDFPROBE=") + dir.filePath(QStringLiteral("absent"))});
    QCOMPARE(r.exitCode, 0);
    // replaceInStrings() changes the list in place; QFETCH made a copy, so the row's data stays
    // untouched.
    QCOMPARE(r.errLines(), errors.replaceInStrings(QStringLiteral("DIR"), dir.path()));
    // The author falls back to "Unknown" and the title to the file name without ".pdf". The tabs
    // around them make sure that whole columns match.
    for (qsizetype i = 0; i < files.size(); ++i)
        QVERIFY2(r.out.contains(QStringLiteral("\tUnknown\tbook%1\t").arg(i)), qPrintable(r.out));
}

// A PDF the probe cannot read is listed under its file name, and the
// reason goes with it.
void TestCliInfo::pdfNotRead_data()
{
    // Each probe is a small shell script, so every kind of failure can be produced without a PDF
    // that really causes it.
    QTest::addColumn<QByteArray>("probe");
    QTest::addColumn<QString>("reason");
    // The script takes one line of input before it kills itself, so it dies with a request already
    // accepted rather than at startup.
    QTest::newRow("the probe crashes on it")
        << QByteArray("#!/bin/sh\nread line\nkill -SEGV $$\n") << "the PDF helper stopped on this file";
    // One line of JSON answers each line of input, and the loop goes on until its input ends, so
    // here the probe reports a failure but stays alive.
    QTest::newRow("the probe finds it damaged")
        << QByteArray("#!/bin/sh\nwhile read line; do echo '{\"error\":\"damaged\"}'; done\n")
        << "damaged or not a PDF";
    QTest::newRow("encrypted")
        << QByteArray("#!/bin/sh\nwhile read line; do echo '{\"error\":\"encrypted\"}'; done\n")
        << "encrypted with a password";
}

void TestCliInfo::pdfNotRead()
{
    QFETCH(QByteArray, probe);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("probe"));
    QFile p(program);
    QVERIFY(p.open(QIODevice::WriteOnly) && p.write(probe) == probe.size());
    // Closing writes out the script and is needed before it is run: Linux refuses to execute a
    // file that is still open for writing.
    p.close();
    // Without the execute permission the script could not be started, and the test would meet a
    // different failure from the one in its row.
    QVERIFY(p.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The name has a dot and a dash on purpose. Only the last extension may be cut off, and "Dr.
    // Who" must not be taken for the author: the whole of "Dr. Who - Story" is the title.
    const QString book = dir.filePath(QStringLiteral("Dr. Who - Story.pdf"));
    QFile f(book);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("%PDF-1.4\n") > 0);
    f.close();
    const Run r = runCommandLine(QStringLiteral(SHELFWISE_BINARY), {QStringLiteral("info"), book}, {},
        {QStringLiteral("SHELFWISE_PDFPROBE=") + program});
    // A PDF that cannot be read is still listed, so it counts as a success, unlike the broken
    // books in reasons().
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.errLines(),
        QStringList(QStringLiteral("shelfwise info: %1: PDF not read, named after its file: %2").arg(book, reason)));
    QVERIFY2(r.out.contains(QStringLiteral("\tpdf\tUnknown\tDr. Who - Story\t")), qPrintable(r.out));
}

// An installed tree moved elsewhere (`cmake --install --prefix`) finds its
// probe in "../libexec/shelfwise" beside the program's folder.
void TestCliInfo::probeOfAMovedInstall()
{
    const QString probe = qEnvironmentVariable("SHELFWISE_PDFPROBE");
    if (probe.isEmpty())
        QSKIP("the PDF probe was not built (SHELFWISE_PDFPROBE)");
    QTemporaryDir prefix;
    // QFile::copy() does not create folders, so both must exist before the program and the probe
    // are copied in.
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("libexec/shelfwise")));
    const QString program = prefix.filePath(QStringLiteral("bin/shelfwise"));
    QVERIFY(QFile::copy(QStringLiteral(SHELFWISE_BINARY), program));
    QVERIFY(QFile::copy(probe, prefix.filePath(QStringLiteral("libexec/shelfwise/shelfwise-pdfprobe"))));
    // A one-page PDF naming its title and author, offsets computed.
    QByteArray pdf = "%PDF-1.4\n";
    const QByteArrayList objects {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>", "<< /Title (Dune) /Author (Frank Herbert) >>"};
    // The table covers 5 entries: number 0, the fixed head of the free list, and the four objects.
    QByteArray xref = "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The size of the file so far is the offset of the object about to be added, so this must
        // come before the next line. The first object starts at 9, after "%PDF-1.4\n", giving
        // "0000000009"; it takes 49 bytes, so the second starts at 58. Every entry must be exactly
        // 20 bytes, hence the padding and the blank before the newline.
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    // The right side is evaluated before anything is appended, so pdf.size() is still the offset
    // where the table begins, as startxref requires. Splitting this into several appends would
    // give a wrong number. /Info points to object 4, which holds the title and author.
    pdf += xref + "trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R >>\nstartxref\n"
        + QByteArray::number(pdf.size()) + "\n%%EOF\n";
    const QString book = prefix.filePath(QStringLiteral("dune.pdf"));
    QFile f(book);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size());
    f.close();
    // The moved copy is started, not SHELFWISE_BINARY; running the built program would say nothing
    // about the lookup beside the new folder.
    const Run r = runCommandLine(program, {QStringLiteral("info"), book}, {}, {QStringLiteral("SHELFWISE_PDFPROBE=")});
    QCOMPARE(r.exitCode, 0);
    // A probe that was not found or could not read the book would leave a message here.
    QCOMPARE(r.errLines(), QStringList());
    // "Dune" with a capital and the author can come only from inside the PDF: the fallback would
    // give "Unknown" and "dune", after the file name.
    QVERIFY2(r.out.contains(QLatin1String("\tFrank Herbert\tDune\t")), qPrintable(r.out));
}

// The guiless main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCliInfo)
#include "tst_cli_info.moc"
