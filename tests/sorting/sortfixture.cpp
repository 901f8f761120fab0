/*
 * Writes small book trees from one-line descriptions and reads back the order files that sorting
 * leaves in them. The number of fields in a line decides what is written: an FB2 book with or
 * without a series, an unreadable one, or plain text. Modification times count in minutes from a
 * fixed UTC moment, so date order does not depend on the clock or time zone.
 */
#include "sortfixture.h"

#include "readertree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

void makeSortEntries(const QString &dir, const QStringList &lines)
{
    const QDateTime base(QDate(2010, 12, 4), QTime(14, 0), Qt::UTC);
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('|'));
        const QString path = QDir(dir).filePath(f.at(0));
        if (f.at(0).endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
            continue;
        }
        // Parent folders are not made for a file, so a line such as "a/" has to come before
        // "a/x.fb2". An existing file is overwritten.
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        if (f.size() == 2 && f.at(1) == QLatin1String("!"))
            file.write("not a book: no markup at all"); // unreadable even when repaired
        else if (f.size() >= 5)
            file.write(ReaderTree::fb2(f.at(1), f.at(2))
                           .replace("</book-title>",
                               QStringLiteral("</book-title><sequence name=\"%1\" number=\"%2\"/>")
                                   .arg(f.at(4).toHtmlEscaped(), f.value(5).toHtmlEscaped())
                                   .toUtf8()));
        else if (f.size() >= 3)
            file.write(ReaderTree::fb2(f.at(1), f.at(2)));
        else
            file.write("text");
        const int minute = f.size() >= 4 ? f.at(3).toInt() : 0;
        QVERIFY(file.flush()); // a later flush would move the time again
        QVERIFY(file.setFileTime(base.addSecs(60 * minute), QFileDevice::FileModificationTime));
    }
}

QStringList orderLines(const QString &dir)
{
    QFile file(QDir(dir).filePath(QStringLiteral("index.order")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The file's final newline would otherwise show up as an empty last name.
    if (!out.isEmpty() && out.constLast().isEmpty())
        out.removeLast();
    return out;
}
