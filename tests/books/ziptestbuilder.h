#pragma once
// Builds small ZIP archives byte by byte for tests, independent of our own
// writer: members stored or deflated, or with raw data and declared sizes
// the test chooses (for archives that lie).

#include <QByteArray>
#include <QList>
#include <QString>

class ZipTestBuilder
{
public:
    void addStored(const QString &name, const QByteArray &data);
    void addDeflated(const QString &name, const QByteArray &data);
    // Raw deflate bytes as they stand, with the sizes and CRC given.
    void addRaw(const QString &name, const QByteArray &deflated, quint32 declaredSize, quint32 crc);
    QByteArray archive() const;

    // A raw deflate stream that inflates to `size` zero bytes, built from one
    // repeated flushed block so that even gigabytes take little memory.
    static QByteArray zeroBomb(qint64 size);

private:
    struct Member
    {
        QString name;
        quint16 method;
        QByteArray data;
        quint32 size;
        quint32 crc;
    };
    QList<Member> m_members;
};
