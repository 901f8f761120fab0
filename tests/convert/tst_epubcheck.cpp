// Converted books checked by epubcheck: no error and no warning for any
// fixture, from every element to a chapter that must split, repaired books too.

#include "epubtesthelpers.h"
#include "recordinglogsink.h"

#include "convert/fb2epub.h"
#include "core/settings.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString epubcheckJar = QStringLiteral("/usr/share/java/epubcheck.jar");

} // namespace

// Qt Test runs initTestCase first, so the long book is already on disk when the last data row
// names it. Each row is converted to a target in m_tmp, and a separate Java process then checks
// that file.
class TestEpubcheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanAndWarningFree_data();
    void cleanAndWarningFree();

private:
    QTemporaryDir m_tmp;
};

void TestEpubcheck::initTestCase()
{
    // A QSKIP here skips the test functions of the class as well, so a machine without Java or the
    // jar reports a skip instead of failures.
    if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty() || !QFile::exists(epubcheckJar))
        QSKIP("epubcheck is not installed (Debian package epubcheck)");
    settings().resetSettingsToDefaults();
    settings().epub_tmp_dir = m_tmp.path();
    // A chapter of about 2 MB, which must be split.
    QFile big(m_tmp.filePath(QStringLiteral("long.fb2")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write(generatedBook(14000));
}

void TestEpubcheck::cleanAndWarningFree_data()
{
    QTest::addColumn<QString>("source");
    for (const char *name : {"elements.fb2", "notes.fb2", "notes.fb2.zip", "nested9.fb2",
             "cyrillic_cp1251.fb2", "cyrillic_utf16.fb2"})
        QTest::newRow(name) << convertFixture(QString::fromLatin1(name));
    for (const char *name : {"koi8r.fb2", "calibre_ru.fb2", "python.fb2.zip", "fault_bare_ampersand.fb2",
             "fault_stray_pi.fb2", "fault_swapped_end_tags.fb2", "fault_in_book_title.fb2", "fault_cp1251.fb2"})
        QTest::newRow(name) << booksFixture(QString::fromLatin1(name));
    QTest::newRow("2 MB chapter") << m_tmp.filePath(QStringLiteral("long.fb2"));
}

void TestEpubcheck::cleanAndWarningFree()
{
    QFETCH(QString, source);
    // The row's tag names the target, so rows don't overwrite one another: "notes.fb2" becomes
    // "notes.fb2.epub".
    const QString target
        = m_tmp.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".epub"));
    RecordingLogSink log;
    QVERIFY2(convertFb2ToEpub(source, target, log), qPrintable(log.all()));

    QProcess check;
    // Without merging, readAll would return standard output alone and miss messages written to
    // standard error.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral("java"), {QStringLiteral("-XX:TieredStopAtLevel=1"), QStringLiteral("-jar"), epubcheckJar, QStringLiteral("-q"), target});
    // The limit is in milliseconds, so five minutes; the default of 30 seconds could cut off a
    // slow check.
    QVERIFY(check.waitForFinished(300000));
    const QString output = QString::fromUtf8(check.readAll());
    // The text is tested before the exit code so that a failure prints the checker's own report.
    QVERIFY2(!output.contains(QLatin1String("ERROR")) && !output.contains(QLatin1String("WARNING")),
        qPrintable(output));
    QCOMPARE(check.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestEpubcheck)
#include "tst_epubcheck.moc"
