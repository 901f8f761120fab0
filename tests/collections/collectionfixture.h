#pragma once
// What the collection tests share: a storage in a temporary directory, its
// Media, and reading collections back out of a document.

#include "readertree.h"

#include "core/settings.h"
#include "readerdb/media.h"

#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct Storage
{
    QTemporaryDir dir;
    ReaderTree tree;
    BookInfoCache cache;
    QList<BookInfo> records;
    std::unique_ptr<Media> media;

    explicit Storage(bool sdCard)
        : tree(dir.path(), sdCard)
    {
    }

    bool load()
    {
        media = std::make_unique<Media>(cache, records);
        QString error;
        const bool ok = tree.sdCard()
            ? media->loadCacheXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error)
            : media->loadMediaXml(tree.root(), tree.booksRoot(), tree.databaseFile(), error);
        if (!ok)
            qWarning("load failed: %s", qPrintable(error));
        return ok;
    }

    QByteArray fileBytes() const
    {
        QFile f(tree.databaseFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Written files are read back with Qt's DOM, a parser of its own; the
// document in memory is the program's tree. Both read alike here.
inline QList<QDomElement> elementsNamed(const QDomDocument &doc, const QString &name)
{
    QList<QDomElement> out;
    const QDomNodeList nodes = doc.elementsByTagName(name);
    for (int i = 0; i < nodes.count(); ++i)
        out.append(nodes.item(i).toElement());
    return out;
}

inline QList<XmlElement> elementsNamed(const XmlTree &doc, const QString &name)
{
    return doc.elementsByTagName(name);
}

// Collection title -> "path" of each entry's book, in entry order.
template <class Document>
QMap<QString, QStringList> collectionsOf(const Document &doc, const ReaderTree &tree)
{
    QHash<QString, QString> pathById;
    for (const auto &b : elementsNamed(doc, tree.bookElement()))
        pathById.insert(b.attribute(QStringLiteral("id")), b.attribute(QStringLiteral("path")));
    QMap<QString, QStringList> out;
    for (const auto &c : elementsNamed(doc, tree.collectionElement())) {
        QStringList paths;
        for (auto e = c.firstChildElement(tree.entryElement()); !e.isNull();
             e = e.nextSiblingElement(tree.entryElement()))
            paths.append(pathById.value(e.attribute(QStringLiteral("id")), QStringLiteral("?")));
        out.insert(c.attribute(QStringLiteral("title")), paths);
    }
    return out;
}

// "path" -> the book element, for attribute checks.
template <class Document> auto booksByPath(const Document &doc, const ReaderTree &tree)
{
    using Element = typename decltype(elementsNamed(doc, QString()))::value_type;
    QMap<QString, Element> out;
    for (const Element &b : elementsNamed(doc, tree.bookElement()))
        out.insert(b.attribute(QStringLiteral("path")), b);
    return out;
}

// Name -> value of every attribute of an element.
inline QMap<QString, QString> attributesOf(const XmlElement &e)
{
    QMap<QString, QString> out;
    for (const auto &a : e.attributes())
        out.insert(a.first, a.second);
    return out;
}

inline void resetSettings()
{
    settings().resetSettingsToDefaults();
    settings().compileRules();
}
