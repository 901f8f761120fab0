/*
 * Decoded output collects in one string that is trimmed from the front after each read.
 */
#include "convert/outputtail.h"

QStringDecoder outputDecoder()
{
    return QStringDecoder(QStringDecoder::System);
}

OutputTail::OutputTail(qsizetype limit)
    : m_decoder(outputDecoder())
    , m_limit(limit)
{
}

void OutputTail::add(const QByteArray &bytes)
{
    m_text += m_decoder.decode(bytes);
    if (m_text.size() > m_limit) {
        // Counted in UTF-16 units, not bytes: with a limit of 10, a text of 13 loses its first 3.
        m_text.remove(0, m_text.size() - m_limit);
        m_cut = true;
    }
}

QString OutputTail::text() const
{
    return m_cut ? QStringLiteral("[...]\n") + m_text : m_text;
}
