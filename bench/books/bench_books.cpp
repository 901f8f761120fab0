// Reading the metadata of a folder of 1,000 FB2 books of about 300 KB each,
// side by side with `xmllint --noout --stream` over the same files.
// Usage: bench_books [COUNT [KBYTES [doctype]]]
// With "doctype" every book declares an entity in a DOCTYPE, which the quick
// read leaves to the full QXmlStreamReader parse: the figure for such books.

#include "books/getbookinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// CPU seconds (user + system) of this process or of its waited-for children:
// less disturbed than wall time on a busy machine. 0 where unknown.
double cpuSeconds(bool children)
{
#ifdef Q_OS_UNIX
    rusage u {};
    getrusage(children ? RUSAGE_CHILDREN : RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
#else
    Q_UNUSED(children);
    return 0;
#endif
}

struct Timing
{
    double wall = 1e9;
    double cpu = 1e9;
    void keepBest(double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

// A book much like a real one: a description, then sections of paragraphs
// with some inline markup, in Cyrillic and Latin text.
QByteArray makeBook(int index, int targetBytes, bool doctype)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        + QByteArray(doctype ? "<!DOCTYPE FictionBook [<!ENTITY nbsp \"&#160;\">]>\n" : "")
        + "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
          "xmlns:l=\"http://www.w3.org/1999/xlink\">\n<description><title-info><genre>prose</genre>"
          "<author><first-name>Иван</first-name><middle-name>Петрович</middle-name>"
          "<last-name>Автор"
        + QByteArray::number(index) + "</last-name></author><book-title>Книга номер "
        + QByteArray::number(index)
        + "</book-title><lang>ru</lang></title-info><document-info><author><nickname>bench</nickname></"
          "author>"
          "<id>"
        + QByteArray::number(index) + "</id><version>1.0</version></document-info></description>\n<body>\n";
    const QByteArray paragraph
        = "<p>Однажды весною, в час небывало жаркого заката, в Москве, на Патриарших прудах, появились "
          "два гражданина. <emphasis>Первый из них</emphasis> was dressed in a summer suit, "
          "and <strong>the second</strong> wore a cap &amp; a checked jacket.</p>\n";
    int section = 0;
    while (out.size() < targetBytes) {
        out += "<section><title><p>Глава " + QByteArray::number(++section) + "</p></title>\n";
        for (int i = 0; i < 20; ++i)
            out += paragraph;
        out += "</section>\n";
    }
    return out + "</body>\n</FictionBook>\n";
}

void timeOurs(const QStringList &files, int *read, Timing *timing)
{
    const double cpuStart = cpuSeconds(false);
    QElapsedTimer timer;
    timer.start();
    BookInfoCache cache;
    *read = 0;
    for (const QString &f : files) {
        BookInfo info;
        if (getBookInfo(info, cache, f, Fb2))
            ++*read;
    }
    timing->keepBest(timer.nsecsElapsed() / 1e9, cpuSeconds(false) - cpuStart);
}

void timeXmllint(const QString &xmllint, const QStringList &files, int *exitCode, Timing *timing)
{
    const double cpuStart = cpuSeconds(true);
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(xmllint, QStringList {QStringLiteral("--noout"), QStringLiteral("--stream")} + files);
    p.waitForFinished(-1);
    *exitCode = p.exitCode();
    timing->keepBest(timer.nsecsElapsed() / 1e9, cpuSeconds(true) - cpuStart);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 1000;
    const int kbytes = args.size() > 2 ? args[2].toInt() : 300;
    const bool doctype = args.size() > 3 && args[3] == QLatin1String("doctype");

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QStringList files;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("book%1.fb2").arg(i, 4, 10, QLatin1Char('0')));
        const QByteArray book = makeBook(i, kbytes * 1024, doctype);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(book) != book.size())
            return 1;
        total += book.size();
        files << path;
    }
    std::printf("%d FB2 books%s, %.1f MB in all\n", count, doctype ? " with a DOCTYPE" : "", total / 1e6);

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // Three rounds each, best taken: the files are in the page cache after the first.
    Timing ours, theirs;
    int read = 0, rc = 0;
    for (int round = 0; round < 3; ++round) {
        timeOurs(files, &read, &ours);
        if (!xmllint.isEmpty())
            timeXmllint(xmllint, files, &rc, &theirs);
    }
    std::printf("getBookInfo:              %.3f s wall, %.3f s CPU (%d of %d read)\n", ours.wall, ours.cpu,
        read, count);
    if (xmllint.isEmpty()) {
        std::printf("xmllint not found (apt-get install libxml2-utils); no ratio\n");
        return 0;
    }
    std::printf(
        "xmllint --noout --stream: %.3f s wall, %.3f s CPU (exit code %d)\n", theirs.wall, theirs.cpu, rc);
    std::printf("ratio ours / xmllint:     %.2f wall, %.2f CPU (goal <= 1.5)\n", ours.wall / theirs.wall,
        ours.cpu / theirs.cpu);
    return 0;
}
