#pragma once
// Reader storages coming and going while the program runs: compares each new
// state of the mount table with the last one and says which new mount holds
// a reader database and which mount went away.

#include "platform/mounttable.h"

#include <QObject>

class ReaderWatch : public QObject
{
    Q_OBJECT
public:
    // `table` is watched from now on; its present mounts are not announced.
    explicit ReaderWatch(MountTable *table, QObject *parent = nullptr);

    // True when `path` lies on the mount at `mountPoint` (or is it).
    static bool isOn(const QString &path, const QString &mountPoint);

Q_SIGNALS:
    // A new mount whose root holds a reader database (as the device search
    // sees one). `drive` is its canonical path, as the search names it.
    void readerMounted(const QString &drive);
    // A mount went away (a remount at the same place counts as gone and new).
    void mountRemoved(const QString &mountPoint);

private:
    void compare();

    MountTable *m_table; // not owned
    QList<MountEntry> m_last;
};
