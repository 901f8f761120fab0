#include "readerdb/xmlwellformed.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <memory>

namespace {

// The message of the error that made the text malformed: the first fatal
// one (the parse stops there), else the first error.
struct FirstError
{
    bool fatal = false;
    bool seen = false;
    XmlMalformation error;
};

// Elements are only checked, not built: the parse stays a single pass with
// no tree, fast enough for the largest database on every load. A SAX1
// element callback keeps libxml2 from processing namespaces.
void ignoreStartElement(void *, const xmlChar *, const xmlChar **) { }
void ignoreEndElement(void *, const xmlChar *) { }

#if LIBXML_VERSION >= 21200
void noteError(void *context, const xmlError *e)
#else
void noteError(void *context, xmlErrorPtr e)
#endif
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(context);
    auto *first = static_cast<FirstError *>(ctxt->_private);
    if (!e || e->level < XML_ERR_ERROR || first->fatal || (first->seen && e->level != XML_ERR_FATAL))
        return;
    first->seen = true;
    first->fatal = e->level == XML_ERR_FATAL;
    first->error.line = e->line;
    first->error.column = e->int2;
    first->error.message = QString::fromUtf8(e->message ? e->message : "not well-formed").trimmed();
}

struct ContextDeleter
{
    void operator()(xmlParserCtxtPtr ctxt) const
    {
        if (ctxt->myDoc)
            xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
        xmlFreeParserCtxt(ctxt);
    }
};

} // namespace

std::optional<XmlMalformation> findMalformation(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > INT_MAX)
        return XmlMalformation {0, 0, QStringLiteral("too large")};
    std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(
        xmlCreateMemoryParserCtxt(utf8.constData(), int(utf8.size())));
    if (!ctxt)
        return XmlMalformation {0, 0, QStringLiteral("out of memory")};
    // The text is already decoded: the declaration's encoding no longer
    // applies. No external subset or entity is fetched; big files and deep
    // ones are left to the program's own limits.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
    // Document, document type and entity handlers stay: references to
    // entities the internal subset declares must resolve.
    xmlSAXHandlerPtr sax = ctxt->sax;
    sax->startElementNs = nullptr;
    sax->endElementNs = nullptr;
    sax->startElement = ignoreStartElement;
    sax->endElement = ignoreEndElement;
    sax->characters = nullptr;
    sax->ignorableWhitespace = nullptr;
    sax->cdataBlock = nullptr;
    sax->comment = nullptr;
    sax->processingInstruction = nullptr;
    sax->reference = nullptr;
    sax->warning = nullptr;
    sax->error = nullptr;
    sax->fatalError = nullptr;
    sax->serror = noteError;
    FirstError first;
    ctxt->_private = &first;
    ctxt->sax2 = 0;
    xmlParseDocument(ctxt.get());
    // Only what breaks well-formedness counts: xmllint too accepts a
    // reference to an entity an external subset may declare.
    if (ctxt->wellFormed)
        return std::nullopt;
    if (!first.seen)
        first.error.message = QStringLiteral("not well-formed");
    return first.error;
}
