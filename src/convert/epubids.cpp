#include "convert/epubids.h"

#include <algorithm>

QString EpubIds::ncName(const QString &raw)
{
    QString name;
    name.reserve(raw.size() + 3);
    for (QChar c : raw) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
            || u == '_' || u == '.';
        name.append(ok ? c : QLatin1Char('_'));
    }
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_')))
        name.prepend(QLatin1String("id_"));
    return name;
}

QString EpubIds::unique(const QString &base)
{
    QString id = base;
    if (m_used.contains(id)) {
        // Each base goes on from the number it reached: a book repeating one
        // id (or a thousand untitled sections) would otherwise try every
        // number again for each, at a cost growing with the square.
        int &next = m_nextNumber[base];
        next = std::max(next, 2);
        do
            id = base + QLatin1Char('_') + QString::number(next++);
        while (m_used.contains(id));
    }
    m_used.insert(id);
    return id;
}

void EpubIds::assign(int node, const QString &fb2Id)
{
    const QString trimmed = fb2Id.trimmed();
    if (trimmed.isEmpty() || m_byNode.contains(node))
        return;
    const QString id = unique(ncName(trimmed));
    m_byNode.insert(node, id);
    if (!m_byTarget.contains(trimmed))
        m_byTarget.insert(trimmed, id);
}

QString EpubIds::generate(const QString &base)
{
    return unique(ncName(base));
}
