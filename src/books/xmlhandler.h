#pragma once
// Callback interfaces for the streaming book-metadata parsers, and the driver
// that feeds a QXmlStreamReader's tokens to them.

#include <QString>
#include <QStringView>

class QByteArray;
class QXmlStreamReader;

// Long enough for any real author or title; handlers drop text past it.
constexpr int maxFieldLength = 64 * 1024;

// Appends `text` to a collected field, up to maxFieldLength characters.
inline void appendCapped(QString &field, QStringView text)
{
    if (field.size() < maxFieldLength)
        field += text.left(maxFieldLength - field.size());
}

// Receives the document as it streams by. A handler that wants the parse to
// stop returns false and leaves its reason in errorString().
class XmlContentHandler
{
public:
    virtual ~XmlContentHandler() = default;
    virtual void startDocument() { }
    // `reader` is positioned on the start tag, for handlers that need attributes.
    virtual bool startElement(QStringView qName, const QXmlStreamReader &reader) = 0;
    virtual bool endElement(QStringView qName) = 0;
    virtual void characters(QStringView text) = 0;
    QString errorString() const { return m_errorString; }

protected:
    QString m_errorString;
};

// Parse problems are developer diagnostics: they go to the books log
// category, naming the file so that a bad book can be found.
class XmlErrorHandler
{
public:
    explicit XmlErrorHandler(const QString &fileName = QString())
        : m_fileName(fileName)
    {
    }
    virtual ~XmlErrorHandler() = default;
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    void warning(qint64 line, qint64 column, const QString &message) const;
    void error(qint64 line, qint64 column, const QString &message) const;
    void fatalError(qint64 line, qint64 column, const QString &message) const;
    QString errorString() const { return QString(); }
    // The first problem reported, "line L, column C: message"; empty when none.
    QString firstProblem() const { return m_firstProblem; }

private:
    void report(qint64 line, qint64 column, const QString &message) const;
    QString m_fileName;
    mutable QString m_firstProblem;
};

// "line L, column C: message", or the message alone when it has no place.
QString describeXmlProblem(qint64 line, qint64 column, const QString &message);

// Parses the whole of `data` (encoding from its byte order mark or XML
// declaration). True when the document was well formed and no handler
// callback stopped it. An element with more than maxXmlAttributes
// attributes counts as not well formed (see refuseCrowdedXml).
bool parseXml(const QByteArray &data, XmlContentHandler &handler, const XmlErrorHandler &errors);
// True, after reporting it to `errors`, when `data` holds an element with
// too many attributes for QXmlStreamReader to check in reasonable time.
bool refuseCrowdedXml(const QByteArray &data, const XmlErrorHandler &errors);
// The token loop of parseXml, for a reader the caller has set up (namespace
// processing off) and whose handler's startDocument() it has called. Stops at
// the end of the document, at an error, or where data given in parts runs out
// (QXmlStreamReader::PrematureEndOfDocumentError).
void feedXml(QXmlStreamReader &reader, XmlContentHandler &handler);
