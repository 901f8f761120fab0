// Title and author of PDF books, read by the PDF probe in a child process:
// the document information, XMP where it is empty, and every way the probe
// can fail leaving the plain values.

#include "books/bookinfo.h"
#include "books/getbookinfo.h"
#include "books/pdfinfo.h"
#include "books/pdfprobeclient.h"
#include "fakepdfprobe.h"
#include "processes.h"
#include "pdffile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A one-page PDF with the given objects added to its trailer's /Info and
// /Root.
QByteArray makePdf(const QByteArray &info, const QByteArray &metadata = QByteArray(),
    const QByteArray &trailerExtra = QByteArray())
{
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R" + QByteArray(metadata.isEmpty() ? "" : " /Metadata 5 0 R") + " >>";
    objects << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R >>";
    const QByteArray content = "0 0 1 rg 20 20 160 260 re f";
    objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    objects << (metadata.isEmpty() ? QByteArray("<< >>")
                                   : "<< /Type /Metadata /Subtype /XML /Length " + QByteArray::number(metadata.size())
                + " >>\nstream\n" + metadata + "\nendstream");
    objects << (info.isEmpty() ? QByteArray("<< >>") : info);
    return pdfFile(objects, "/Root 1 0 R /Info 6 0 R" + trailerExtra);
}

const QByteArray xmp = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                       "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                       "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">From XMP</rdf:li></rdf:Alt></dc:title>"
                       "<dc:creator><rdf:Seq><rdf:li>First Author</rdf:li><rdf:li>Second Author</rdf:li></rdf:Seq></dc:creator>"
                       "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}


} // namespace

class TestPdfInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documentInformation_data();
    void documentInformation();
    void probeThatFails_data();
    void probeThatFails();
    void oneProbeForMany_data();
    void oneProbeForMany();
    void onlyPdfsAreAsked_data();
    void onlyPdfsAreAsked();
    void waitKeepsPumping();
    void probeLookup_data();
    void probeLookup();
    void firstPage();
    void probeEndsWithItsParent_data();
    void probeEndsWithItsParent();

private:
    QTemporaryDir m_dir;
};

void TestPdfInfo::initTestCase()
{
    if (pdfProbePath().isEmpty())
        QFAIL("the PDF probe was not built (SHELFWISE_PDFPROBE)");
}

void TestPdfInfo::documentInformation_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("named");
    QTest::newRow("information dictionary")
        << makePdf("<< /Title (Dune) /Author (Frank Herbert) >>") << "Frank Herbert" << "Dune" << true;
    // UTF-16 with a byte order mark: "Война и мир", "Лев Толстой".
    QTest::newRow("UTF-16 strings")
        << makePdf("<< /Title <FEFF0412043E0439043D0430002004380020043C04380440> "
                   "/Author <FEFF041B0435043200200422043E043B04410442043E0439> >>")
        << QStringLiteral("Лев Толстой") << QStringLiteral("Война и мир") << true;
    QTest::newRow("XMP where the dictionary is empty")
        << makePdf("<< /Title () >>", xmp) << "First Author & Second Author" << "From XMP" << true;
    QTest::newRow("dictionary before XMP") << makePdf("<< /Title (Mine) >>", xmp) << "First Author & Second Author"
                                           << "Mine" << true;
    QTest::newRow("names nothing") << makePdf(QByteArray()) << "Unknown" << "book" << false;
    QTest::newRow("a 10 MB title is cut")
        << makePdf("<< /Title (" + QByteArray(10 * 1024 * 1024, 'x') + ") >>") << "Unknown"
        << QString(64 * 1024, QLatin1Char('x')) << true;
    QTest::newRow("not a PDF") << QByteArray("%PDF-1.4\ngarbage\n") << "Unknown" << "book" << false;
    QTest::newRow("encrypted")
        << makePdf("<< /Title (Secret) >>", QByteArray(),
               " /Encrypt << /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, 'A') + "> /U <"
                   + QByteArray(64, 'B') + "> /P -4 >> /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]")
        << "Unknown" << "book" << false;
}

void TestPdfInfo::documentInformation()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QString, author);
    QFETCH(QString, title);
    QFETCH(bool, named);
    const QString path = m_dir.filePath(QStringLiteral("book.pdf"));
    QVERIFY(writeFile(path, pdf));
    BookInfoCache cache;
    BookInfo info;
    QVERIFY(getBookInfo(info, cache, path, Pdf));
    QCOMPARE(info.author, author);
    QCOMPARE(info.title, title);
    BookInfo direct;
    QCOMPARE(readPdfInfo(path, direct), named);
}

// A probe that crashes, hangs or is missing leaves the plain values and says why.
void TestPdfInfo::probeThatFails_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    QTest::newRow("crash") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << "the PDF helper stopped on this file";
    QTest::newRow("never ends") << QByteArray("#!/bin/sh\nexec sleep 60\n") << "timed out after 2 s";
    QTest::newRow("missing") << QByteArray() << "PDF titles unavailable: shelfwise-pdfprobe not found";
}

void TestPdfInfo::probeThatFails()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    const QString probe = m_dir.filePath(QStringLiteral("fake-probe"));
    QFile::remove(probe);
    if (!script.isEmpty()) {
        QVERIFY(writeFile(probe, script));
        QVERIFY(QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray saved = qgetenv("SHELFWISE_PDFPROBE");
    qputenv("SHELFWISE_PDFPROBE", probe.toLocal8Bit());
    PdfProbeClient &client = PdfProbeClient::instance();
    client.setTimeLimits(2000, 2000);
    client.restart();
    const auto restore = qScopeGuard([&] {
        qputenv("SHELFWISE_PDFPROBE", saved);
        client.setTimeLimits(15000, 20000);
        client.restart();
    });
    const QString path = m_dir.filePath(QStringLiteral("fails.pdf"));
    QVERIFY(writeFile(path, makePdf("<< /Title (T) >>")));
    BookInfoCache cache;
    BookInfo info;
    QString note;
    QVERIFY(getBookInfo(info, cache, path, Pdf, nullptr, &note));
    QCOMPARE(info.title, QStringLiteral("fails"));
    QCOMPARE(info.author, QStringLiteral("Unknown"));
    QVERIFY2(note.contains(reason), qPrintable(note));
}

// One probe answers file after file; a file that crashes it or holds it past
// the time limit costs only that file its title, and a new probe reads the next.
void TestPdfInfo::oneProbeForMany_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("starts");
    QTest::newRow("many files") << QStringList {"a", "b", "c"}
                                << QStringList {"Title of a", "Title of b", "Title of c"} << 1;
    QTest::newRow("crash on one") << QStringList {"a", "crash", "b"}
                                  << QStringList {"Title of a", "crash", "Title of b"} << 2;
    QTest::newRow("hangs on one") << QStringList {"a", "hang", "b"}
                                  << QStringList {"Title of a", "hang", "Title of b"} << 2;
    QTest::newRow("asked twice") << QStringList {"a", "a"} << QStringList {"Title of a", "Title of a"} << 1;
}

void TestPdfInfo::oneProbeForMany()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, titles);
    QFETCH(int, starts);
    FakePdfProbe probe(1000);
    QVERIFY(probe.isValid());
    QTemporaryDir dir;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString path = dir.filePath(names.at(i) + QStringLiteral(".pdf"));
        if (!QFile::exists(path))
            QVERIFY(writeFile(path, makePdf("<< /Title (T) >>")));
        // A new panel cache each time: only the probe client may remember.
        BookInfoCache cache;
        BookInfo info;
        QString note;
        QVERIFY(getBookInfo(info, cache, path, Pdf, nullptr, &note));
        QCOMPARE(info.title, titles.at(i));
        if (info.title == names.at(i))
            QVERIFY2(note.contains(QLatin1String(names.at(i) == QLatin1String("hang") ? "timed out" : "helper stopped")),
                qPrintable(note));
    }
    QCOMPARE(probe.starts(), starts);
    // Each file once, whoever asked how often.
    QCOMPARE(probe.asked().size(), QSet<QString>(names.begin(), names.end()).size());
}

// A file that is no PDF by its first kilobyte keeps its name as title and
// costs the probe nothing.
void TestPdfInfo::onlyPdfsAreAsked_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asked");
    QTest::newRow("one byte") << QByteArray("x") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text") << QByteArray(4000, 't') << false;
    QTest::newRow("header after 1,024 bytes") << QByteArray(1020, ' ') + makePdf("<< >>") << false;
    QTest::newRow("header after some junk") << QByteArray(1000, ' ') + makePdf("<< >>") << true;
    QTest::newRow("a PDF") << makePdf("<< >>") << true;
}

void TestPdfInfo::onlyPdfsAreAsked()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asked);
    FakePdfProbe probe;
    QVERIFY(probe.isValid());
    const QString path = m_dir.filePath(QStringLiteral("maybe.pdf"));
    QFile::remove(path);
    QVERIFY(writeFile(path, content));
    BookInfoCache cache;
    BookInfo info;
    QVERIFY(getBookInfo(info, cache, path, Pdf));
    QCOMPARE(info.title, asked ? QStringLiteral("Title of maybe") : QStringLiteral("maybe"));
    QCOMPARE(probe.asked(), asked ? QStringList {path} : QStringList());
    QCOMPARE(pdfInfoAtHand(path), true);
}

// An engine run from the window waits for a slow PDF with the window's
// events going on: its pump is called while the probe reads.
void TestPdfInfo::waitKeepsPumping()
{
    FakePdfProbe probe(1000);
    QVERIFY(probe.isValid());
    const QString path = m_dir.filePath(QStringLiteral("hang-pumped.pdf"));
    QVERIFY(writeFile(path, makePdf("<< >>")));
    int pumps = 0;
    BookInfo info;
    {
        const PdfProbeWaitPump pump([&] { ++pumps; });
        BookInfoCache cache;
        QVERIFY(getBookInfo(info, cache, path, Pdf));
    }
    QCOMPARE(info.title, QStringLiteral("hang-pumped"));
    // A second of waiting in slices of 50 ms; far more than none.
    QVERIFY2(pumps >= 5, qPrintable(QString::number(pumps)));
    // Without one, nothing is pumped.
    const QString other = m_dir.filePath(QStringLiteral("other.pdf"));
    QVERIFY(writeFile(other, makePdf("<< >>")));
    const int before = pumps;
    BookInfoCache cache;
    QVERIFY(getBookInfo(info, cache, other, Pdf));
    QCOMPARE(pumps, before);
}

// Where the probe is looked for, first place first.
void TestPdfInfo::probeLookup_data()
{
    QTest::addColumn<QStringList>("probes"); // relative to a prefix, made executable
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("found");
    const QString beside = QStringLiteral("bin/shelfwise-pdfprobe");
    const QString relative = QStringLiteral("libexec/shelfwise/shelfwise-pdfprobe");
    const QString configured = QStringLiteral("configured/shelfwise-pdfprobe");
    QTest::newRow("variable first") << QStringList {beside, "mine"} << "mine" << "mine";
    QTest::newRow("variable naming nothing") << QStringList {beside} << "absent" << QString();
    QTest::newRow("beside the program") << QStringList {beside, relative, configured} << QString() << beside;
    QTest::newRow("install moved elsewhere") << QStringList {relative, configured} << QString() << relative;
    QTest::newRow("where it was installed") << QStringList {configured} << QString() << configured;
    QTest::newRow("nowhere") << QStringList() << QString() << QString();
}

void TestPdfInfo::probeLookup()
{
    QFETCH(QStringList, probes);
    QFETCH(QString, environment);
    QFETCH(QString, found);
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    for (const QString &p : probes) {
        const QString path = prefix.filePath(p);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(writeFile(path, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString got = findPdfProbe(environment.isEmpty() ? QString() : prefix.filePath(environment),
        prefix.filePath(QStringLiteral("bin")), prefix.filePath(QStringLiteral("configured")));
    QCOMPARE(got, found.isEmpty() ? QString() : prefix.filePath(found));
}

void TestPdfInfo::firstPage()
{
    const QString path = m_dir.filePath(QStringLiteral("page.pdf"));
    QVERIFY(writeFile(path, makePdf("<< /Title (P) >>")));
    const QByteArray png = renderPdfFirstPage(path, 120);
    QImage image;
    QVERIFY(image.loadFromData(png, "PNG"));
    // 200 x 300 points fitted into 120 pixels: the height is the bound.
    QVERIFY2(image.height() <= 120 && image.height() >= 110, qPrintable(QString::number(image.height())));
    QVERIFY(image.width() < image.height());
    // The blue rectangle of the page is where it was drawn.
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    QVERIFY(middle.blue() > 200 && middle.red() < 50);
    QString problem;
    QVERIFY(renderPdfFirstPage(m_dir.filePath(QStringLiteral("absent.pdf")), 120, &problem).isEmpty());
    QVERIFY(!problem.isEmpty());
}

// A probe left behind by a program killed in the middle of a file ends
// within a second, whether it is stuck reading that file or waits for the
// next request on an input that another process still holds open.
void TestPdfInfo::probeEndsWithItsParent_data()
{
    QTest::addColumn<bool>("reading");
    QTest::newRow("stuck in a file that never ends") << true;
    QTest::newRow("waiting for a request") << false;
}

void TestPdfInfo::probeEndsWithItsParent()
{
#ifndef Q_OS_LINUX
    QSKIP("watches the probe through /proc");
#else
    QFETCH(bool, reading);
    QTemporaryDir dir;
    // The probe's requests come through a named pipe that this test holds
    // open: its input does not end with its parent, as it need not when
    // another process has inherited the program's end of the pipe.
    const QByteArray requests = QFile::encodeName(dir.filePath(QStringLiteral("requests")));
    QCOMPARE(mkfifo(requests.constData(), 0600), 0);
    const int input = ::open(requests.constData(), O_RDWR);
    QVERIFY(input >= 0);
    // A named pipe no one writes to, named like a book: opening it blocks
    // without using the processor, which no time limit of the probe's own
    // would ever catch.
    const QString fifo = dir.filePath(QStringLiteral("endless.pdf"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The parent starts the probe as the program does, giving its own pid.
    QProcess parent;
    parent.start(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("\"$0\" serve $$ <\"$1\" & echo $!; wait"), pdfProbePath(),
            QFile::decodeName(requests)});
    QVERIFY(parent.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(parent.canReadLine(), 10000);
    const qint64 probe = parent.readLine().trimmed().toLongLong();
    QVERIFY(probe > 0);
    const auto cleanup = qScopeGuard([&] {
        ::kill(pid_t(probe), SIGKILL);
        ::close(input);
    });
    const auto ask = [&](const QString &path) {
        const QByteArray line = R"({"op":"info","path":")" + path.toUtf8() + "\"}\n";
        return ::write(input, line.constData(), size_t(line.size())) == line.size();
    };
    if (reading) {
        QVERIFY(ask(fifo));
        const auto waitsInOpen = [probe] {
            QFile wchan(QStringLiteral("/proc/%1/wchan").arg(probe));
            return wchan.open(QIODevice::ReadOnly) && wchan.readAll() == "wait_for_partner";
        };
        QTRY_VERIFY_WITH_TIMEOUT(waitsInOpen(), 10000);
    } else {
        // It answers, so it is up and serving.
        const QString path = dir.filePath(QStringLiteral("one.pdf"));
        QVERIFY(writeFile(path, makePdf("<< /Title (One) >>")));
        QVERIFY(ask(path));
        QTRY_VERIFY_WITH_TIMEOUT(parent.canReadLine(), 10000);
        QCOMPARE(parent.readLine().trimmed(), QByteArray(R"({"title":"One"})"));
    }
    QVERIFY(!processGone(probe));

    ::kill(pid_t(parent.processId()), SIGKILL);
    QVERIFY(parent.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(processGone(probe), 1000);
#endif
}

QTEST_GUILESS_MAIN(TestPdfInfo)
#include "tst_pdfinfo.moc"
