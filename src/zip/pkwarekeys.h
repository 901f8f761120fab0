#pragma once
// The three rolling keys of traditional PKWARE encryption, started from a
// password; decrypts a member's bytes one at a time.

#include <QByteArray>
#include <QtGlobal>

class PkwareKeys
{
public:
    explicit PkwareKeys(const QByteArray &password);

    char decrypt(char c)
    {
        const quint8 plain = quint8(c) ^ streamByte();
        update(plain);
        return char(plain);
    }

    void decrypt(char *data, qint64 length)
    {
        for (qint64 i = 0; i < length; ++i)
            data[i] = decrypt(data[i]);
    }

private:
    quint8 streamByte() const
    {
        const quint32 t = (m_keys[2] | 2) & 0xffff;
        return quint8((t * (t ^ 1)) >> 8);
    }
    void update(quint8 c);

    quint32 m_keys[3];
    const quint32 *m_crcTable; // zlib's table, lives as long as the process
};
