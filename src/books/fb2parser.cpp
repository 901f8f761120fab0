#include "books/fb2parser.h"
#include "books/bookinfo.h"
#include "books/fb2archive.h"
#include "books/fb2tolerant.h"
#include "books/getbookinfo.h"
#include "books/xmlbytecheck.h"
#include "core/logging.h"
#include "core/xmlattributelimit.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

void FB2Parser::startDocument()
{
    m_authors.clear();
    m_authorsLength = 0;
    m_parts = Fb2AuthorParts();
    m_title.clear();
    m_series.clear();
    m_seriesNumber.clear();
    m_language.clear();
    m_bookDate.clear();
    m_dateValue.clear();
    m_stack.clear();
    m_text.clear();
    m_titleInfoDepth = 0;
    m_descriptionRead = false;
}

namespace {

// Names are matched as the converter matches them: prefixes dropped, since
// real books use undeclared ones.
QStringView localName(QStringView qualifiedName)
{
    return qualifiedName.mid(qualifiedName.lastIndexOf(QLatin1Char(':')) + 1);
}

} // namespace

bool FB2Parser::stackIs(std::initializer_list<const char *> path) const
{
    if (m_stack.size() != int(path.size()))
        return false;
    // The root counts whatever its name: books come with "FictionBook" in
    // and out of its namespace, and with "fictionbook" too.
    int i = 0;
    for (const char *name : path) {
        if (i > 0 && m_stack.at(i) != QLatin1String(name))
            return false;
        ++i;
    }
    return true;
}

bool FB2Parser::startElement(QStringView qualifiedName, const QXmlStreamReader &reader)
{
    const QStringView qName = localName(qualifiedName);
    m_stack.append(qName.toString());
    m_text.clear();
    if (m_titleInfoDepth == 0 && m_stack.size() == 3 && stackIs({"FictionBook", "description", "title-info"}))
        m_titleInfoDepth = 3;
    if (m_titleInfoDepth == 0 || m_stack.size() < 4)
        return true;
    if (qName == QLatin1String("sequence") && m_series.isEmpty()) {
        // A sequence directly in title-info, or nested in such sequences.
        bool inSequences = true;
        for (qsizetype i = 3; i + 1 < m_stack.size() && inSequences; ++i)
            inSequences = m_stack.at(i) == QLatin1String("sequence");
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString().simplified();
        if (inSequences && !name.isEmpty()) {
            m_series = name.left(maxFieldLength);
            m_seriesNumber = attributes.value(QLatin1String("number")).toString().simplified().left(maxFieldLength);
        }
    } else if (qName == QLatin1String("date") && m_stack.size() == 4) {
        m_dateValue = reader.attributes().value(QLatin1String("value")).toString().simplified().left(maxFieldLength);
    }
    return true;
}

void FB2Parser::characters(QStringView text)
{
    if (m_titleInfoDepth > 0)
        appendCapped(m_text, text);
}

bool FB2Parser::endElement(QStringView qualifiedName)
{
    const QStringView qName = localName(qualifiedName);
    if (m_stack.isEmpty() || m_stack.last() != qName) {
        m_errorString
            = QStringLiteral("Closing element %1 while %2 is open")
                  .arg(qName.toString(), m_stack.isEmpty() ? QStringLiteral("nothing") : m_stack.last());
        return false;
    }
    if (m_titleInfoDepth > 0) {
        if (m_stack.size() == 5 && m_stack.at(3) == QLatin1String("author")) {
            const QString &part = m_stack.last();
            if (part == QLatin1String("first-name"))
                m_parts.first = m_text;
            else if (part == QLatin1String("middle-name"))
                m_parts.middle = m_text;
            else if (part == QLatin1String("last-name"))
                m_parts.last = m_text;
            else if (part == QLatin1String("nickname"))
                m_parts.nickname = m_text;
        } else if (stackIs({"FictionBook", "description", "title-info", "author"})) {
            if (m_authorsLength < maxFieldLength) {
                m_authors.append(fb2AuthorName(m_parts));
                m_authorsLength += m_authors.last().size();
            }
            m_parts = Fb2AuthorParts();
        } else if (stackIs({"FictionBook", "description", "title-info", "book-title"})) {
            m_title = m_text;
        } else if (stackIs({"FictionBook", "description", "title-info", "lang"})) {
            m_language = m_text.simplified();
        } else if (stackIs({"FictionBook", "description", "title-info", "date"})) {
            const QString text = m_text.simplified();
            m_bookDate = text.isEmpty() ? m_dateValue : text;
        }
        if (m_stack.size() == m_titleInfoDepth)
            m_titleInfoDepth = 0;
    }
    if (m_stack.size() == 2 && m_stack.last() == QLatin1String("description"))
        m_descriptionRead = true;
    m_stack.removeLast();
    return true;
}

bool readFb2Quickly(const QByteArray &xml, FB2Parser &parser)
{
    // QXmlStreamReader reads up to the first description end tag, by which
    // point the parser must have closed the root's description; the byte
    // check vouches for the whole document and for there being no second
    // description, whose title-info the full parse would read too. So the
    // parser has seen every token that can change what it reports.
    static const QByteArray endTag = QByteArrayLiteral("</description");
    const qsizetype at = xml.indexOf(endTag);
    if (at < 0)
        return false;
    qsizetype cut = at + endTag.size();
    while (cut < xml.size()
        && (xml.at(cut) == ' ' || xml.at(cut) == '\n' || xml.at(cut) == '\r' || xml.at(cut) == '\t'))
        ++cut;
    if (cut == xml.size() || xml.at(cut) != '>')
        return false;

    // A crowded tag in the head would cost the reader quadratic time; the
    // full parse refuses it with a message.
    const QByteArray head = QByteArray::fromRawData(xml.constData(), cut + 1);
    if (findAttributeExcess(head))
        return false;
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    reader.addData(head);
    if (reader.readNext() != QXmlStreamReader::StartDocument)
        return false;
    if (!reader.documentVersion().isEmpty() && reader.documentVersion() != QLatin1String("1.0"))
        return false;
    std::optional<XmlByteCheck> check = XmlByteCheck::forEncoding(reader.documentEncoding());
    if (!check)
        return false;
    parser.startDocument();
    feedXml(reader, parser);
    if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || parser.depth() != 1
        || !parser.descriptionRead())
        return false;
    check->setSingleRootChild(QByteArrayLiteral("description"));
    return check->check(xml) == XmlByteCheck::WellFormed;
}

QString fb2TooLargeText()
{
    return QCoreApplication::translate("FB2Parser", "the book is larger than %1 MB")
        .arg(maxFb2Bytes / (1024 * 1024));
}

bool readFb2Xml(
    const QByteArray &xml, const QString &fileName, BookInfo &info, Fb2Repairs *repairs, QString *reason)
{
    FB2Parser parser;
    FB2ErrorHandler errors(fileName);
    Fb2Repairs mended;
    Fb2Fault fault;
    const bool read = readFb2Tolerant(
        xml,
        [&](const QByteArray &document) {
            return readFb2Quickly(document, parser) || parseXml(document, parser, errors);
        },
        mended, {}, &fault);
    if (repairs)
        *repairs = mended;
    if (!read) {
        // The fault that kept the recovery from the book, or else the first
        // error of the book as it is (a later one would be in mended text).
        if (reason)
            *reason = !fault.message.isEmpty() ? describeXmlProblem(fault.line, fault.column, fault.message)
                                               : errors.firstProblem();
        return false;
    }
    if (mended.faults > 0)
        qCDebug(lcBooks) << "Read" << fileName << "after repairing" << mended.faults << "faults";
    info.author = parser.author();
    info.title = parser.title();
    fillMissingNames(info, fileName);
    info.series = parser.series();
    info.seriesNumber = parser.seriesNumber();
    info.language = parser.language();
    info.bookDate = parser.bookDate();
    return true;
}

bool readFb2Data(
    const QByteArray &content, const QString &fileName, BookInfo &info, Fb2Repairs *repairs, QString *reason)
{
    if (!Fb2Archive::looksZipped(content))
        return readFb2Xml(content, fileName, info, repairs, reason);
    // The first book of the archive stands for it.
    Fb2Archive archive;
    Fb2Archive::Result result = archive.open(content);
    QByteArray xml;
    if (result == Fb2Archive::Result::Ok)
        result = archive.unpack(archive.books().first(), maxFb2Bytes, xml);
    if (result != Fb2Archive::Result::Ok) {
        qCDebug(lcBooks) << "No readable FB2 book in the ZIP" << fileName;
        if (reason)
            *reason = archive.describe(result, archive.books().value(0));
        return false;
    }
    return readFb2Xml(xml, fileName, info, repairs, reason);
}

bool readFb2Info(const QString &path, BookInfo &info, BookReadError *error, QString *reason)
{
    BookReadError ignored;
    BookReadError &why = error ? *error : ignored;
    why = BookReadError::CannotRead;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    if (file.size() > maxFb2Bytes) {
        qCDebug(lcBooks) << "FB2 file too large:" << path;
        why = BookReadError::Unreadable;
        if (reason)
            *reason = fb2TooLargeText();
        return false;
    }
    // Read what the file holds: asking for the cap itself reserves 64 MB
    // (kept as capacity) for every book, even a 20 KB one.
    const QByteArray content = file.read(file.size());
    if (file.error() != QFileDevice::NoError || content.size() != file.size()) {
        qCDebug(lcBooks) << "FB2 file not read whole:" << path << file.errorString();
        if (reason)
            *reason = file.errorString();
        return false;
    }
    why = BookReadError::Unreadable;
    if (!readFb2Data(content, path, info, nullptr, reason))
        return false;
    why = BookReadError::None;
    return true;
}
