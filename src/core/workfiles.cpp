/*
 * Builds names for work files and folders, and reads the host and process id back out of such
 * names. filePath() numbers its names within the process, while templatePath() ends in six X's to
 * be filled in later. owner() takes both forms apart, so its patterns must change together with
 * the two builders.
 */
#include "core/workfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSysInfo>

#include <atomic>

namespace WorkFiles {

QString hostTag()
{
    static const QString tag = [] {
        QString h = QSysInfo::machineHostName();
        for (QChar &c : h) {
            // A dash in the host becomes '_' ("my-pc" gives "my_pc"), or owner() could not tell
            // where the host ends.
            const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
            if (!kept)
                c = QLatin1Char('_');
        }
        // owner() wants at least one host character.
        return h.isEmpty() ? QStringLiteral("_") : h;
    }();
    return tag;
}

static QString ownTag()
{
    return hostTag() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
}

QString filePath(const QString &dir, const QString &suffix)
{
    static std::atomic<unsigned> counter {0};
    return QDir(dir).filePath(QStringLiteral(".shelfwise-") + ownTag() + QLatin1Char('-')
        + QString::number(counter++) + suffix);
}

QString templatePath(const QString &dir, const QString &kind, bool hidden)
{
    return QDir(dir).filePath((hidden ? QStringLiteral(".shelfwise-") : QStringLiteral("shelfwise-")) + kind
        + QLatin1Char('-') + ownTag() + QStringLiteral("-XXXXXX"));
}

Owner owner(const QString &name)
{
    // A work file keeps the suffix of what it becomes; a work folder ends in
    // the six characters QTemporaryDir fills in.
    static const QRegularExpression file(
        QStringLiteral("^\\.shelfwise-([A-Za-z0-9._]+)-([0-9]{1,10})-[0-9]+(\\.[^/]*)?$"));
    // A new kind passed to templatePath() must be added here, or owner() will not recognise its
    // folders.
    static const QRegularExpression folder(QStringLiteral(
        "^\\.?shelfwise-(?:convert|epub|lrf|probe)-([A-Za-z0-9._]+)-([0-9]{1,10})-[A-Za-z0-9]{6}$"));
    Owner out;
    QRegularExpressionMatch m = file.match(name);
    if (!m.hasMatch())
        m = folder.match(name);
    if (!m.hasMatch())
        return out;
    out.host = m.captured(1);
    out.pid = m.captured(2).toLongLong();
    // Process id 0 fits the patterns but leaves the owner invalid.
    out.valid = out.pid > 0;
    return out;
}

} // namespace WorkFiles
