#include "app/cli_names.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cerrno>

#include <unistd.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // byte 0x80..0xFF -> U+DC80..U+DCFF

bool isEscape(const QString &text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    // A low surrogate after a high one is half of a real character (U+1F480
    // is D83D DC80), never an escaped byte.
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

bool validUtf8(const QByteArray &bytes, QString *text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8.decode(bytes);
    return !utf8.hasError();
}

// Length of the UTF-8 sequence that the lead byte `b` announces; 0 for a byte
// that cannot lead one.
int sequenceLength(uchar b)
{
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// The links made for this process; removed (the links, never what they
// point at) when it ends.
class Links
{
public:
    ~Links()
    {
        for (const QByteArray &link : std::as_const(m_links))
            ::unlink(link.constData());
        for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
            ::rmdir(it->constData());
    }

    // A link named `name` to `target`, in a folder of its own; empty when it
    // could not be made.
    QString make(const QByteArray &target, const QString &name, const QString &shown)
    {
        if (m_root.isEmpty()) {
            QTemporaryDir root(QDir::temp().filePath(QStringLiteral("shelfwise-names-XXXXXX")));
            if (!root.isValid())
                return QString();
            root.setAutoRemove(false);
            m_root = root.path();
            m_folders.append(QFile::encodeName(m_root));
        }
        const QString folder = m_root + QLatin1Char('/') + QString::number(m_folders.size());
        if (!QDir().mkdir(folder))
            return QString();
        m_folders.append(QFile::encodeName(folder));
        const QString link = folder + QLatin1Char('/') + name;
        if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0)
            return QString();
        m_links.append(QFile::encodeName(link));
        m_shown.append({link, shown});
        return link;
    }

    QString shown(QString text) const
    {
        for (const auto &[link, shown] : m_shown)
            text.replace(link, shown);
        return text;
    }

private:
    QString m_root;
    QList<QByteArray> m_folders; // the root first
    QList<QByteArray> m_links;
    QList<QPair<QString, QString>> m_shown; // link, the path it stands for as shown
};

Links &links()
{
    static Links instance;
    return instance;
}

QString replaceEscapes(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscape(text, i))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QByteArray absoluteBytes(const QString &path)
{
    const QByteArray bytes = argumentBytes(path);
    if (bytes.startsWith('/'))
        return bytes;
    QByteArray cwd(4096, '\0');
    while (!::getcwd(cwd.data(), size_t(cwd.size()))) {
        if (errno != ERANGE)
            return bytes;
        cwd.resize(cwd.size() * 2);
    }
    return QByteArray(cwd.constData()) + '/' + bytes;
}

} // namespace

QString decodeArgument(const QByteArray &bytes)
{
    QString text;
    if (validUtf8(bytes, &text))
        return text;
    text.clear();
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequenceLength(uchar(bytes.at(i)));
        QString one;
        if (length > 0 && i + length <= bytes.size() && validUtf8(bytes.mid(i, length), &one)) {
            text += one;
            i += length;
        } else {
            text += QChar(char16_t(kEscapeBase + uchar(bytes.at(i))));
            ++i;
        }
    }
    return text;
}

QByteArray argumentBytes(const QString &argument)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (!isEscape(argument, i))
            continue;
        bytes += argument.mid(runStart, i - runStart).toUtf8();
        bytes += char(argument.at(i).unicode() - kEscapeBase);
        runStart = i + 1;
    }
    bytes += argument.mid(runStart).toUtf8();
    return bytes;
}

bool hasEscapedBytes(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscape(text, i))
            return true;
    }
    return false;
}

QString openablePath(const QString &path)
{
    if (!hasEscapedBytes(path))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString dir = path.left(slash + 1); // with its "/", empty for a bare name
    const QString name = path.mid(slash + 1);
    if (hasEscapedBytes(name)) {
        const QString link = links().make(absoluteBytes(path), replaceEscapes(name), replaceEscapes(path));
        return link.isEmpty() ? path : link;
    }
    const QString link
        = links().make(absoluteBytes(dir), QStringLiteral("dir"), replaceEscapes(dir.chopped(1)));
    return link.isEmpty() ? path : link + QLatin1Char('/') + name;
}

QString shownText(const QString &text)
{
    return replaceEscapes(links().shown(text));
}
