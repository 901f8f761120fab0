/*
 * Reads a converted book back into memory and reduces source and result to word lists, so that a
 * test can tell whether text was lost. readEpub fills an EpubFiles, whose spine() parses the
 * package document held in memory without going back to the archive. fb2BodyWords and xhtmlWords
 * share one scanner, which keeps their lists comparable, and firstMissingWord compares two such
 * lists. generatedBook supplies FB2 input of a chosen length.
 */
#include "epubtesthelpers.h"

#include "zip/unzip.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

QString convertFixture(const QString &name)
{
    // The literals are joined at compile time, so SHELFWISE_TEST_DATA must itself be a string
    // literal.
    return QStringLiteral(SHELFWISE_TEST_DATA "/convert/") + name;
}

QString booksFixture(const QString &name)
{
    return QStringLiteral(SHELFWISE_TEST_DATA "/books/") + name;
}

// Failure shows in what stays empty: an unreadable file leaves everything empty, while a file that
// is no archive still has its bytes in raw.
EpubFiles readEpub(const QString &path)
{
    EpubFiles files;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return files;
    files.raw = file.readAll();
    UnZip unzip;
    if (unzip.open(path) != UnZipResult::Ok)
        return files;
    files.order = unzip.entryNames();
    for (const QString &name : std::as_const(files.order)) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        unzip.extractEntry(name, &out);
        files.members.insert(name, out.data());
    }
    return files;
}

QStringList EpubFiles::spine() const
{
    QXmlStreamReader opf(member(QStringLiteral("OEBPS/content.opf")));
    QMap<QString, QString> hrefs;
    QStringList order;
    // readNextStartElement() also returns false at an end element, so atEnd() decides whether to
    // go on. A parse error ends the loop too.
    while (opf.readNextStartElement() || !opf.atEnd()) {
        if (!opf.isStartElement())
            continue;
        // An idref is looked up as soon as it is read, so the manifest items must come before the
        // spine; an unknown id yields an empty entry.
        if (opf.name() == QLatin1String("item"))
            hrefs.insert(opf.attributes().value(QLatin1String("id")).toString(),
                opf.attributes().value(QLatin1String("href")).toString());
        else if (opf.name() == QLatin1String("itemref"))
            order << hrefs.value(opf.attributes().value(QLatin1String("idref")).toString());
    }
    return order;
}

namespace {

// Elements inside which text runs on without a break between words.
bool isInline(QStringView name)
{
    static const QSet<QString> inlineNames = {QStringLiteral("strong"), QStringLiteral("emphasis"),
        QStringLiteral("strikethrough"), QStringLiteral("sub"), QStringLiteral("sup"), QStringLiteral("code"),
        QStringLiteral("style"), QStringLiteral("a"), QStringLiteral("em"), QStringLiteral("del"),
        QStringLiteral("span"), QStringLiteral("image"), QStringLiteral("img")};
    return inlineNames.contains(name.toString());
}

QStringList wordsBelow(const QByteArray &xml, const QString &container)
{
    QXmlStreamReader reader(xml);
    // Undeclared prefixes are then no parse error, but names keep their prefix, which is cut off
    // below: "l:a" becomes "a".
    reader.setNamespaceProcessing(false);
    QString text;
    // A depth rather than a flag, so a nested container does not end the outer one early.
    int inside = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        QStringView name = reader.qualifiedName();
        if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0)
            name = name.mid(colon + 1);
        if (reader.isStartElement()) {
            if (name == container)
                ++inside;
            // "<p>one</p><p>two</p>" gives two words, while "<p>o<em>n</em>e</p>" stays one.
            if (!isInline(name))
                text += QLatin1Char(' ');
        } else if (reader.isEndElement()) {
            if (name == container)
                --inside;
            if (!isInline(name))
                text += QLatin1Char(' ');
        } else if (reader.isCharacters() && inside > 0) {
            text += reader.text();
        }
    }
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

QStringList fb2BodyWords(const QByteArray &fb2)
{
    return wordsBelow(fb2, QStringLiteral("body"));
}

QStringList xhtmlWords(const QByteArray &xhtml)
{
    return wordsBelow(xhtml, QStringLiteral("body"));
}

QString firstMissingWord(const QStringList &expected, const QStringList &actual)
{
    // Moves forward only: expected "a b" against actual "b a" matches "a" at index 1 and then
    // reports "b". Extra words in actual are skipped.
    qsizetype at = 0;
    for (const QString &word : expected) {
        while (at < actual.size() && actual.at(at) != word)
            ++at;
        if (at == actual.size())
            return word;
        ++at;
    }
    return QString();
}

QByteArray generatedBook(int paragraphs)
{
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                      "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                      "<book-title>Long Chapter</book-title><lang>en</lang></title-info></description>"
                      "<body><section><title><p>The Only Chapter</p></title>\n"
                      "<p>Go to <a l:href=\"#last\">the last paragraph</a>.</p>\n";
    for (int i = 1; i <= paragraphs; ++i) {
        book += (i == paragraphs ? "<p id=\"last\">" : "<p>") + QByteArray::number(i)
            + " It was a <emphasis>dark</emphasis> and stormy night; the rain fell in torrents, except at "
              "occasional intervals, when it was checked by a violent gust of wind.</p>\n";
    }
    book += "</section></body></FictionBook>\n";
    return book;
}
