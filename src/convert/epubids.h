#pragma once
// Ids for the XHTML of a converted book: every FB2 id turned into a unique
// valid XML name, plus fresh ids for anchors the converter adds itself.

#include "convert/uniquenames.h"

#include <QHash>
#include <QString>

class EpubIds
{
public:
    // Any text as a valid NCName made of ASCII letters, digits, '-', '_' and '.'.
    static QString ncName(const QString &raw);

    // Gives the element `node` its own id from its FB2 id; the first element
    // with a given FB2 id is the one links to that id lead to.
    void assign(int node, const QString &fb2Id);
    // The id of an element, empty when it had none.
    QString forNode(int node) const { return m_byNode.value(node); }
    // The id a link "#fb2Id" leads to, empty when no element has that FB2 id.
    QString forTarget(const QString &fb2Id) const { return m_byTarget.value(fb2Id); }
    // A fresh id not used by anything else, made from `base`.
    QString generate(const QString &base);

private:
    QHash<int, QString> m_byNode;
    QHash<QString, QString> m_byTarget;
    UniqueNames m_names;
};
