#include "books/rtfinfo.h"

#include "books/bookinfo.h"
#include "books/xmlhandler.h"

#include <QFile>
#include <QList>
#include <QStringDecoder>

namespace {

enum class Destination { None, Info, Title, Author, Skipped };

struct Group
{
    Destination destination = Destination::None;
    int unicodeSkip = 1; // \ucN: fallback characters after each \uN
};

// Unlisted numbers become windows-N, so 1251 gives windows-1251. A name the decoder does not know
// is no error: flushBytes then reads the bytes as Latin-1.
QString codePageName(int codePage)
{
    switch (codePage) {
    case 10000:
        return QStringLiteral("macintosh");
    case 437:
    case 850:
    case 866:
        return QStringLiteral("IBM%1").arg(codePage);
    case 932:
        return QStringLiteral("Shift_JIS");
    case 936:
        return QStringLiteral("GBK");
    case 949:
        return QStringLiteral("EUC-KR");
    case 950:
        return QStringLiteral("Big5");
    default:
        return QStringLiteral("windows-%1").arg(codePage);
    }
}

class RtfReader
{
public:
    explicit RtfReader(const QByteArray &rtf)
        : m_data(rtf)
    {
    }

    RtfInfo read()
    {
        // This outermost group is not in the file. It keeps m_groups from being empty, so last()
        // has a group to return even after a surplus closing brace.
        m_groups.append(Group());
        while (m_pos < m_data.size() && !m_done) {
            const char c = m_data.at(m_pos++);
            if (c == '{') {
                flushBytes();
                Group inner = m_groups.last();
                if (inner.destination == Destination::Title || inner.destination == Destination::Author)
                    inner.destination = Destination::Skipped; // a nested group in a field: footnotes and such
                m_groups.append(inner);
                m_groupStart = true;
            } else if (c == '}') {
                closeGroup();
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                continue;
            } else {
                text(c);
            }
        }
        flushBytes();
        return {m_info.title.simplified(), m_info.author.simplified()};
    }

private:
    Destination destination() const { return m_groups.last().destination; }

    QString *field()
    {
        switch (destination()) {
        case Destination::Title:
            return &m_info.title;
        case Destination::Author:
            return &m_info.author;
        default:
            return nullptr;
        }
    }

    void text(char c)
    {
        m_groupStart = false;
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }
        if (field())
            m_bytes.append(c);
    }

    // Bytes are decoded together, since in code pages such as Shift_JIS one character may take two
    // bytes, written as two escapes. This must run before the group stack changes, because field()
    // looks at the top group.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        QString *to = field();
        if (to) {
            QStringDecoder decoder(codePageName(m_codePage).toLatin1().constData());
            appendCapped(*to, decoder.isValid() ? decoder.decode(m_bytes) : QString::fromLatin1(m_bytes));
        }
        m_bytes.clear();
    }

    void closeGroup()
    {
        flushBytes();
        // The closed group is compared with its parent: a plain group inside info inherits Info
        // and must not end the reading, while the info group itself has a parent of another kind.
        const Destination closing = destination();
        if (m_groups.size() > 1)
            m_groups.removeLast();
        // The info group is over: nothing after it names the document.
        if (closing == Destination::Info && destination() != Destination::Info)
            m_done = true;
        m_groupStart = false;
        m_skipFallback = 0;
    }

    void controlWord()
    {
        if (m_pos >= m_data.size())
            return;
        const char first = m_data.at(m_pos);
        if (!isalpha(static_cast<unsigned char>(first))) {
            ++m_pos;
            controlSymbol(first);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && isalpha(static_cast<unsigned char>(m_data.at(m_pos))))
            ++m_pos;
        const QByteArray word = m_data.mid(start, m_pos - start);
        bool hasNumber = false;
        long long number = 0;
        bool negative = false;
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_data.size() && isdigit(static_cast<unsigned char>(m_data.at(m_pos)))) {
            // Digits past the tenth are passed over but not added, so the value stays at most
            // 9999999999 and cannot overflow.
            if (digits++ < 10)
                number = number * 10 + (m_data.at(m_pos) - '0');
            hasNumber = true;
            ++m_pos;
        }
        if (negative)
            number = -number;
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos; // the delimiter belongs to the word
        // A group's destination is named before any of its text.
        keyword(word, hasNumber, number, m_groupStart);
    }

    void controlSymbol(char symbol)
    {
        const bool atGroupStart = m_groupStart;
        if (symbol == '\'') {
            if (m_pos + 2 > m_data.size())
                return;
            bool ok = false;
            const int byte = m_data.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok)
                text(char(byte));
        } else if (symbol == '*') {
            if (atGroupStart) // an optional destination: nothing of the title
                m_groups.last().destination = Destination::Skipped;
        } else if (symbol == '\\' || symbol == '{' || symbol == '}') {
            text(symbol);
        } else if (symbol == '~') {
            text(' ');
        }
    }

    void keyword(const QByteArray &word, bool hasNumber, long long number, bool atGroupStart)
    {
        // At this depth the stack holds the outermost group and the rtf group, so a code page
        // named deeper in the file changes nothing.
        if (word == "ansicpg" && hasNumber && m_groups.size() <= 2) {
            m_codePage = int(number);
        } else if (word == "mac" && m_groups.size() <= 2) {
            m_codePage = 10000;
        } else if (word == "pc" && m_groups.size() <= 2) {
            m_codePage = 437;
        } else if (word == "pca" && m_groups.size() <= 2) {
            m_codePage = 850;
        } else if (word == "uc" && hasNumber) {
            m_groups.last().unicodeSkip = int(qBound(0LL, number, 8LL));
        } else if (word == "u" && hasNumber) {
            m_groupStart = false;
            flushBytes();
            if (QString *to = field())
                appendCapped(*to, QString(QChar(ushort(number < 0 ? number + 65536 : number))));
            m_skipFallback = m_groups.last().unicodeSkip;
        } else if (atGroupStart && word == "info" && destination() == Destination::None) {
            m_groups.last().destination = Destination::Info;
        } else if (atGroupStart && destination() == Destination::Info && (word == "title" || word == "author")) {
            m_groups.last().destination = word == "title" ? Destination::Title : Destination::Author;
        } else if (atGroupStart && destination() == Destination::Info) {
            m_groups.last().destination = Destination::Skipped; // subject, operator, dates...
        } else if (word == "par" || word == "line" || word == "tab") {
            text(' ');
        }
    }

    // A reference, not a copy: the caller's bytes must outlive the reader.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    QList<Group> m_groups;
    QByteArray m_bytes; // undecoded bytes of the field being read
    RtfInfo m_info;
    int m_codePage = 1252;
    int m_skipFallback = 0;
    bool m_groupStart = false;
    bool m_done = false;
};

} // namespace

RtfInfo parseRtfInfo(const QByteArray &rtf)
{
    if (!rtf.startsWith("{\\rtf"))
        return {};
    return RtfReader(rtf).read();
}

bool readRtfInfo(const QString &path, BookInfo &info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A longer file is cut at this length, which the reader takes as the end of its data, still
    // returning what it has gathered. An info group beyond the cut is not found.
    const RtfInfo found = parseRtfInfo(file.read(maxRtfHeaderBytes));
    if (found.title.isEmpty() && found.author.isEmpty())
        return false;
    if (!found.title.isEmpty())
        info.title = found.title;
    if (!found.author.isEmpty())
        info.author = found.author;
    return true;
}
