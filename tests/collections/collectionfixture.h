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

inline QList<QDomElement> elementsNamed(const QDomDocument &doc, const QString &name)
{
    QList<QDomElement> out;
    const QDomNodeList nodes = doc.elementsByTagName(name);
    for (int i = 0; i < nodes.count(); ++i)
        out.append(nodes.item(i).toElement());
    return out;
}

// Collection title -> "path" of each entry's book, in entry order.
inline QMap<QString, QStringList> collectionsOf(const QDomDocument &doc, const ReaderTree &tree)
{
    QHash<QString, QString> pathById;
    for (const QDomElement &b : elementsNamed(doc, tree.bookElement()))
        pathById.insert(b.attribute(QStringLiteral("id")), b.attribute(QStringLiteral("path")));
    QMap<QString, QStringList> out;
    for (const QDomElement &c : elementsNamed(doc, tree.collectionElement())) {
        QStringList paths;
        for (QDomElement e = c.firstChildElement(tree.entryElement()); !e.isNull();
             e = e.nextSiblingElement(tree.entryElement()))
            paths.append(pathById.value(e.attribute(QStringLiteral("id")), QStringLiteral("?")));
        out.insert(c.attribute(QStringLiteral("title")), paths);
    }
    return out;
}

// "path" -> the book element, for attribute checks.
inline QMap<QString, QDomElement> booksByPath(const QDomDocument &doc, const ReaderTree &tree)
{
    QMap<QString, QDomElement> out;
    for (const QDomElement &b : elementsNamed(doc, tree.bookElement()))
        out.insert(b.attribute(QStringLiteral("path")), b);
    return out;
}

inline void resetSettings()
{
    settings().resetSettingsToDefaults();
    settings().compileRules();
}
