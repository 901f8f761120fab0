/*
 * Cleans raw ids into XML names and takes each of them, assigned or generated, from one pool of
 * names, so the two kinds cannot collide.
 */
#include "convert/epubids.h"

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
    // An XML name may not start with a digit, '-' or '.': "12" becomes "id_12", and empty text
    // becomes "id_".
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_')))
        name.prepend(QLatin1String("id_"));
    return name;
}

void EpubIds::assign(int node, const QString &fb2Id)
{
    const QString trimmed = fb2Id.trimmed();
    if (trimmed.isEmpty() || m_byNode.contains(node))
        return;
    const QString id = m_names.take(ncName(trimmed));
    m_byNode.insert(node, id);
    if (!m_byTarget.contains(trimmed))
        m_byTarget.insert(trimmed, id);
}

QString EpubIds::generate(const QString &base)
{
    return m_names.take(ncName(base));
}
