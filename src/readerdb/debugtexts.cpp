/*
 * Produces the two descriptive texts of the debug archive. general() puts the panel's state in
 * front of a dump of the settings, with valueText() making values readable that QVariant cannot
 * turn into a string itself. fullList() starts a recursive walk in which listDirectory() appends
 * to one shared list of lines and keeps one shared set of visited directories, so that links
 * cannot make it run in circles.
 */
#include "readerdb/debugtexts.h"

#include "core/settings.h"
#include "readerdb/collectionupdate.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>

namespace {

// Deeper than any reader's tree, as the collection scan's limit.
constexpr int kMaxDepth = 256;

// `canonical` is built name by name and resolved only for a link: resolving
// every directory would walk the whole path again at each level.
void listDirectory(const QString &dir, const QString &canonical, int depth, const QString &indent,
    QStringList &lines, QSet<QString> &visited)
{
    // Entered before the children are looked at, so a link to this very directory is caught too.
    // The set covers the whole walk, not just the way down to here: two links to one directory
    // list it once.
    visited.insert(canonical);
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
    // Sizes are 64-bit: a file past 2 GB shows its real size.
    qint64 largest = 0;
    // A first pass only for the column width: with sizes 7 and 12345 the width is 5, and the 7
    // gets four spaces in front. With no files it is 1.
    for (const QFileInfo &e : entries) {
        if (!e.isDir())
            largest = std::max(largest, e.size());
    }
    const int width = int(QString::number(largest).size());
    for (const QFileInfo &e : entries) {
        // isDir() follows links, so a link to a directory goes on below, while a dangling link is
        // listed as a file.
        if (!e.isDir()) {
            lines.append(QStringLiteral("%1%2 %3\n").arg(indent).arg(e.size(), width).arg(e.fileName()));
            continue;
        }
        const QString path = dir + QLatin1Char('/') + e.fileName();
        lines.append(QStringLiteral("\n%1%2\n").arg(indent, path));
        const QString childCanonical
            = e.isSymLink() ? e.canonicalFilePath() : canonical + QLatin1Char('/') + e.fileName();
        // A link back up the tree is named but not listed again.
        if (childCanonical.isEmpty() || visited.contains(childCanonical))
            continue;
        // The root has depth 0, so directories up to 256 levels below it are listed and deeper
        // ones get only this note. This bounds the recursion.
        if (depth + 1 > kMaxDepth) {
            lines.append(QStringLiteral("%1  (nested deeper than %2 directories, not listed)\n")
                             .arg(indent)
                             .arg(kMaxDepth));
            continue;
        }
        listDirectory(path, childCanonical, depth + 1, indent + QLatin1String("  "), lines, visited);
    }
}

} // namespace

namespace DebugTexts {

QString modeText(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("Internal memory");
    case 1:
        return QStringLiteral("SD");
    case 2:
        return QStringLiteral("Filesystem");
    default:
        return QStringLiteral("???");
    }
}

// A stored value as text: toString() gives "" for window places and sizes.
static QString valueText(const QVariant &v)
{
    // A point gives "10,20", a size "800x600" and a rectangle "10,20 800x600". Byte arrays are
    // shown as hex, since they may hold binary data that would garble the text.
    switch (v.metaType().id()) {
    case QMetaType::QPoint:
        return QStringLiteral("%1,%2").arg(v.toPoint().x()).arg(v.toPoint().y());
    case QMetaType::QSize:
        return QStringLiteral("%1x%2").arg(v.toSize().width()).arg(v.toSize().height());
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QStringList:
        return v.toStringList().join(QStringLiteral(", "));
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::QColor:
        return v.value<QColor>().name();
    default:
        return v.toString();
    }
}

QString general(const DebugContext &context)
{
    QString text;
    text += QStringLiteral("Version:   %1\n").arg(CollectionUpdate::programVersion());
    text += QStringLiteral("Date:      %1\n").arg(CollectionUpdate::stampDate());
    text += QStringLiteral("Mode:      %1\n").arg(modeText(context.mode));
    text += QStringLiteral("Parent:    %1\n").arg(context.panelName);
    text += QStringLiteral("  root:    %1\n").arg(context.deviceRoot);
    text += QStringLiteral("  pwd:     %1\n").arg(context.currentPath);
    text += QStringLiteral("\nSettings:\n");
    SettingsStore store;
    for (const QString &key : store.allKeys())
        text += QStringLiteral("    \"%1\" = \"%2\"\n").arg(key, valueText(store.value(key)));
    return text;
}

QStringList fullList(const QString &root)
{
    QStringList lines {root + QLatin1Char('\n')};
    QSet<QString> visited;
    // When the root does not exist the walk finds no entries, and the result is the root's line
    // alone.
    listDirectory(root, QFileInfo(root).canonicalFilePath(), 0, QStringLiteral("  "), lines, visited);
    return lines;
}

} // namespace DebugTexts
