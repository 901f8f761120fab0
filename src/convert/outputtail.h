#pragma once
// The end of what a child process prints, decoded in the locale's encoding
// (a character split between two reads is kept whole) and bounded, so a tool
// that floods its output cannot fill the memory.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

class OutputTail
{
public:
    explicit OutputTail(qsizetype limit = defaultLimit);

    static constexpr qsizetype defaultLimit = 256 * 1024;

    void add(const QByteArray &bytes);
    // The kept text; a mark in front when its beginning was dropped.
    QString text() const;
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    QStringDecoder m_decoder;
    QString m_text;
    qsizetype m_limit;
    bool m_cut = false;
};

// Decodes child-process output as the locale's encoding, keeping a partial
// character for the next read.
QStringDecoder outputDecoder();
