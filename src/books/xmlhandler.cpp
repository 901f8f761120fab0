#include "books/xmlhandler.h"
#include "core/logging.h"
#include "core/xmlattributelimit.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QXmlStreamReader>

void XmlErrorHandler::report(qint64 line, qint64 column, const QString &message) const
{
    if (m_firstProblem.isEmpty())
        m_firstProblem = describeXmlProblem(line, column, message);
    qCDebug(lcBooks, "\nParse error in file \"%s\"; Line:%lld Column:%lld\n%s",
        m_fileName.toLocal8Bit().constData(), static_cast<long long>(line), static_cast<long long>(column),
        message.toLocal8Bit().constData());
}

QString describeXmlProblem(qint64 line, qint64 column, const QString &message)
{
    if (line <= 0)
        return message;
    return QCoreApplication::translate("XmlErrorHandler", "line %1, column %2: %3")
        .arg(line)
        .arg(column)
        .arg(message);
}

void XmlErrorHandler::warning(qint64 line, qint64 column, const QString &message) const
{
    report(line, column, message);
}

void XmlErrorHandler::error(qint64 line, qint64 column, const QString &message) const
{
    report(line, column, message);
}

void XmlErrorHandler::fatalError(qint64 line, qint64 column, const QString &message) const
{
    report(line, column, message);
}

namespace {

// QXmlStreamReader limits what one entity may expand to, but not how often it
// is referenced: a 4,000-character entity used 200,000 times becomes one
// Characters token of 800 million characters. Book metadata never needs more
// than short replacements (named characters such as &nbsp;), so anything
// longer, or an entity built from other entities, refuses the document.
constexpr int maxEntityValueLength = 8;

bool entitiesAreHarmless(const QXmlStreamEntityDeclarations &declarations)
{
    for (const QXmlStreamEntityDeclaration &entity : declarations) {
        const QStringView value = entity.value();
        if (value.size() > maxEntityValueLength)
            return false;
        for (qsizetype i = value.indexOf(QLatin1Char('&')); i >= 0;
             i = value.indexOf(QLatin1Char('&'), i + 1)) {
            if (value.mid(i + 1, 1) != QLatin1String("#"))
                return false;
        }
    }
    return true;
}

} // namespace

bool refuseCrowdedXml(const QByteArray &data, const XmlErrorHandler &errors)
{
    const auto excess = findAttributeExcess(data);
    if (excess)
        errors.fatalError(excess->line, excess->column, excess->message());
    return bool(excess);
}

bool parseXml(const QByteArray &data, XmlContentHandler &handler, const XmlErrorHandler &errors)
{
    if (refuseCrowdedXml(data, errors))
        return false;
    // The reader pulls a device in small chunks, which is faster than
    // handing it a large buffer at once.
    QByteArray shared = data;
    QBuffer buffer(&shared);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    // Handlers work with qualified names as written; an undeclared prefix,
    // common in hand-made FB2 files, is no reason to reject a book.
    reader.setNamespaceProcessing(false);
    handler.startDocument();
    feedXml(reader, handler);
    if (reader.hasError()) {
        errors.fatalError(reader.lineNumber(), reader.columnNumber(), reader.errorString());
        return false;
    }
    return true;
}

void feedXml(QXmlStreamReader &reader, XmlContentHandler &handler)
{
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!handler.startElement(reader.qualifiedName(), reader))
                reader.raiseError(handler.errorString());
            break;
        case QXmlStreamReader::EndElement:
            if (!handler.endElement(reader.qualifiedName()))
                reader.raiseError(handler.errorString());
            break;
        case QXmlStreamReader::DTD:
            if (!entitiesAreHarmless(reader.entityDeclarations()))
                reader.raiseError(
                    QStringLiteral("Entity declarations that expand to long texts are not accepted"));
            break;
        case QXmlStreamReader::Characters:
            handler.characters(reader.text());
            break;
        case QXmlStreamReader::Invalid:
            // An error, or the end of data given in parts.
            return;
        default:
            break;
        }
    }
}
