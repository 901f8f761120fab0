/*
 * Works out which per-book entries of a kept cacheExt.xml can be added to today's file, and builds
 * the resulting bytes without writing them to disk. Both files are parsed, the paths that already
 * have an entry today are collected, and each missing entry is cloned into today's tree under its
 * present path. Existing entries stay as they are.
 */
#include "readerdb/history/statecacheext.h"

#include "readerdb/history/historycopy.h"
#include "readerdb/history/readerstate.h"
#include "readerdb/xmltext.h"
#include "readerdb/xmltree.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

namespace {

bool parse(const QString &file, XmlTree &doc, QString &error)
{
    QFile f(file);
    // A notes file of more than this is not the reader's.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64LL * 1024 * 1024) {
        error = QCoreApplication::translate("StateTransfer", "cannot read %1").arg(file);
        return false;
    }
    QString message;
    if (!doc.setContent(QString::fromUtf8(f.readAll()), &message)) {
        error = QCoreApplication::translate("StateTransfer", "%1 does not parse: %2").arg(file, message);
        return false;
    }
    return true;
}

bool isEntry(const XmlElement &e)
{
    const QString name = e.tagName();
    // Matches "text" with or without a namespace prefix, and needs a path, since entries are
    // matched by it.
    return (name == QLatin1String("text") || name.endsWith(QLatin1String(":text"))) && e.hasAttribute(QStringLiteral("path"));
}

} // namespace

namespace StateCacheExt {

bool plan(const HistoryCopy &copy, const QString &todayFile, const QHash<QString, QString> &todayPathByCopyPath,
    QStringList &paths, QByteArray &bytes, QString &error)
{
    paths.clear();
    bytes.clear();
    QString kept;
    for (const HistoryCopy::File &f : copy.files) {
        if (f.name == QLatin1String("cacheExt.xml"))
            kept = copy.dir + QLatin1Char('/') + f.name;
    }
    // No kept file is a success with empty results, so the caller tells by `paths` whether there
    // is something to write.
    if (kept.isEmpty())
        return true;
    XmlTree from;
    if (!parse(kept, from, error))
        return false;
    XmlTree today;
    const bool hasToday = QFile::exists(todayFile);
    // A missing file is fine, but one that exists and does not parse stops the plan; going on
    // would replace it with a file lacking its entries.
    if (hasToday && !parse(todayFile, today, error))
        return false;
    if (!hasToday) {
        // The file as the copy has it, with no entry yet.
        const XmlElement root = from.documentElement();
        XmlElement made = today.createElement(root.tagName());
        for (const auto &a : root.attributes())
            made.setAttribute(a.first, a.second);
        today.document().appendChild(made);
    }
    QSet<QString> present;
    for (XmlElement e = today.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (isEntry(e))
            present.insert(e.attribute(QStringLiteral("path")));
    }
    for (XmlElement e = from.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!isEntry(e))
            continue;
        // A book without a match gives an empty path and is skipped. If "old/a.epub" maps to
        // "new/a.epub", it is the new path that is looked up and written.
        const QString path = todayPathByCopyPath.value(e.attribute(QStringLiteral("path")));
        if (path.isEmpty() || present.contains(path))
            continue;
        XmlElement entry = ReaderState::cloneInto(today, e).toElement();
        entry.setAttribute(QStringLiteral("path"), path);
        today.documentElement().appendChild(entry);
        // Added at once, so a second kept entry leading to the same path is not inserted again.
        present.insert(path);
        paths.append(path);
    }
    if (!paths.isEmpty())
        bytes = XmlText::toBytes(today);
    return true;
}

} // namespace StateCacheExt
