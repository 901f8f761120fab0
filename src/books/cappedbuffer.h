#pragma once
// A write-only in-memory device that refuses to grow past a cap, so a ZIP
// member that claims little but inflates to gigabytes fails instead of
// exhausting memory.

#include <QByteArray>
#include <QIODevice>

class UnZip;

class CappedBuffer : public QIODevice
{
public:
    explicit CappedBuffer(qint64 cap)
        : m_cap(cap)
    {
    }
    // Opens for writing, unbuffered so the cap applies to every write.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    QByteArray data() const { return m_data; }
    // Set once a write was refused for exceeding the cap.
    bool overflowed() const { return m_overflowed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    QByteArray m_data;
    qint64 m_cap;
    bool m_overflowed = false;
};

// Extracts the member `name` of `archive` whole into `to`; false (with a
// diagnostic in the books category) when it is missing, damaged or would
// inflate past `cap` bytes.
bool extractCapped(UnZip &archive, const QString &name, qint64 cap, QByteArray &to);
