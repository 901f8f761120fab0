#pragma once
// Writes the XHTML documents of an EPUB book from an FB2 tree: each body in
// files of its own, its sections gathered into files up to a size (parted at
// top-level sections first, then deeper, then at a paragraph), notes bodies
// as notes linked both ways, and the table of contents.

#include "convert/epubbook.h"
#include "convert/epubids.h"
#include "convert/fb2tree.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>

class EpubChapters
{
public:
    // `images` maps FB2 binary ids to indexes into book.images. `stopped`,
    // looked at between blocks, breaks the build off.
    EpubChapters(const Fb2Tree &tree, EpubBook &book, const QHash<QString, int> &images,
        std::function<bool()> stopped = {});
    ~EpubChapters();

    // Appends the cover page, the annotation page and the chapters of every
    // body to book.documents and fills book.toc. False when broken off: the
    // book is then incomplete.
    bool build();

private:
    // Documents
    void openFile(const QString &fileName, const QString &manifestId);
    void closeFile();
    void chapterBoundary();
    void afterBlock();
    void writeCoverPage();
    void writeAnnotationPage();
    void resolveLinks();

    // Structure
    void assignIds(int node);
    void walkBody(int body);
    void walkSection(int section, QList<EpubTocEntry> *toc);
    qsizetype measure(int node);
    void writeNote(int section);
    void writeBackLink(const QString &backLink);
    QString tocLabel(int title) const;
    void appendLabelText(int node, QString &to) const;
    bool isNoteCall(int link) const;
    void collectNoteIds(int node);

    // Blocks and inline content
    void writeBlock(int node, const char *paragraphClass = "p");
    void writeBlockChildren(int node, const char *paragraphClass = "p");
    void writeParagraph(int node, const char *cssClass);
    void writeTitle(int title, const QString &anchor, const QString &backLink);
    void writeDiv(int node, const char *cssClass);
    void writeTable(int table);
    int imageIndex(int image) const; // into book.images, -1 when the book lacks it
    void writeBlockImage(int image);
    void writeInline(int node);
    void writeInlineChildren(int node);
    void writeLink(int node);
    void writeImageElement(int image);
    void writeText(int textNode);
    void writeIdOf(int node);
    void writeId(const QString &id);
    void flushPendingAnchors();
    bool containsBlock(int node) const;
    bool stopRequested();

    const Fb2Tree &m_tree;
    EpubBook &m_book;
    const QHash<QString, int> &m_images;
    std::function<bool()> m_stopped;
    bool m_stop = false; // once asked, the walks only unwind
    EpubIds m_ids;
    QHash<QString, QString> m_fileOfId; // id -> document file it was written to
    QHash<QString, QString> m_firstCall; // note id -> id of the first link to it
    QSet<QString> m_noteIds; // FB2 ids inside the notes bodies: what a note call points at
    QStringList m_pendingAnchors; // ids of untitled sections, written before their first block
    QHash<int, qsizetype> m_sectionBytes; // section -> about the XHTML bytes it makes

    QByteArray m_buffer; // the document being written
    std::unique_ptr<QXmlStreamWriter> m_writer;
    QString m_fileName;
    int m_chapterCount = 0;
    int m_blockDepth = 0; // 0: writing directly into the body element
    int m_sectionDepth = 0; // sections open around what is written; the body counts as one
    bool m_inNote = false;
    bool m_hasContent = false;
    bool m_inLink = false;
    // A heading, an epigraph or a picture was the last block: the paragraph
    // after it starts flush, as printed books set it.
    bool m_flushNext = false;
};
