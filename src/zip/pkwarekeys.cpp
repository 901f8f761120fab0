/*
 * Mixes the password into three fixed starting keys, byte by byte, with the same step that
 * decryption applies to each plain byte, so bytes must come in order.
 */
#include "zip/pkwarekeys.h"

#include <zlib.h>

PkwareKeys::PkwareKeys(const QByteArray &password)
    : m_keys {0x12345678, 0x23456789, 0x34567890}
    , m_crcTable(reinterpret_cast<const quint32 *>(get_crc_table()))
{
    for (char c : password)
        update(quint8(c));
}

void PkwareKeys::update(quint8 c)
{
    auto crcByte = [this](quint32 crc, quint8 b) { return m_crcTable[(crc ^ b) & 0xff] ^ (crc >> 8); };
    m_keys[0] = crcByte(m_keys[0], c);
    // Each key uses the one just updated, so the order matters; the product wraps at 32 bits.
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813 + 1;
    m_keys[2] = crcByte(m_keys[2], quint8(m_keys[1] >> 24));
}
