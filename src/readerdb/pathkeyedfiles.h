#pragma once
// What the x50 readers (PRS-350/650/950) keep about a book beside their
// database, keyed by its path: its entry in cacheExt.xml, its cover
// thumbnails folder, its EPUB notes (.annot). The update plans for each
// moved book what follows it; the save carries that out.

#include "readerdb/cacheext.h"
#include "readerdb/updateplan.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Where the files are on one storage, relative to its root.
struct PathKeyedLayout
{
    QString cacheExt;
    QString thumbnails; // folder holding one folder per book, named by its path
    QString annotations; // folder holding PATH.annot

    static PathKeyedLayout forStorage(bool sdCard);
};

// What the save does, decided by the update: nothing else is touched.
struct PathKeyedChanges
{
    QString storageRoot;
    PathKeyedLayout layout;
    QString cacheExtFile; // full path; empty when no entry changes
    QByteArray cacheExtBytes; // as the plan read them: the save writes only over these
    QList<QPair<QString, QString>> entryPaths; // "path" of entries: old -> new
    QList<QPair<QString, QString>> moves; // relative to storageRoot: folder or file, old -> new

    bool isEmpty() const { return entryPaths.isEmpty() && moves.isEmpty(); }
    // The layout's folder that holds `relative` (empty when none does).
    QString baseOf(const QString &relative) const;
};

// Decides, one moved book after another, what follows it. Looks at the
// storage only for moved books: cacheExt.xml is read at the first of them.
class PathKeyedPlanner
{
public:
    PathKeyedPlanner(const QString &storageRoot, bool sdCard);

    // What follows the book moved from `from` to `to` (database "path"s).
    QList<UpdatePlan::Follower> follow(const QString &from, const QString &to);
    // Why cacheExt.xml is left alone, once it was found not to load.
    QString cacheExtProblem() const { return m_cacheExtProblem; }
    const PathKeyedChanges &changes() const { return m_changes; }

private:
    bool loadCacheExt();

    QString m_root;
    PathKeyedLayout m_layout;
    PathKeyedChanges m_changes;
    std::optional<CacheExt> m_cacheExt; // read at the first move
    bool m_cacheExtTried = false;
    QString m_cacheExtProblem;
    QSet<QString> m_entryPaths; // the entries' paths once the planned changes are made
    QSet<QString> m_targets; // places already taken by an earlier move of this update
};

// Carries out `changes`; returns one line per thing left where it was
// (with the reason), empty when everything followed. cacheExt.xml is
// written only when its bytes are still those the plan was made from,
// after a ".bak" copy, through a temporary file.
QStringList applyPathKeyedChanges(const PathKeyedChanges &changes);
