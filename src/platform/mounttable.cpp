#include "platform/mounttable.h"

namespace {

// The kernel writes space, tab, newline and backslash in paths as \ooo.
QString unescapeMountPath(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

} // namespace

namespace Platform {

QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the
    // first field is the mount id, the fifth the mount point.
    QList<MountEntry> out;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5 || fields.at(0).isEmpty() || !fields.at(4).startsWith('/'))
            continue;
        bool ok = false;
        fields.at(0).toULongLong(&ok);
        if (!ok)
            continue;
        out.append({QString::fromLatin1(fields.at(0)), unescapeMountPath(fields.at(4))});
    }
    return out;
}

} // namespace Platform
