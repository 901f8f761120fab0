// Time of listing a large directory in a file panel:
//   bench_panels [FILES]     (default 10000)
// Builds FILES files, FILES/100 directories and an "index.order" naming every
// tenth file in a temporary directory, then times the first cd and repeated
// refreshes. Prints the best and median time of each, and those of the
// toolkit's plain sorted listing of the same directory for comparison.

#include "core/settings.h"
#include "panels/fpanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTextStream out(stdout);

    QTemporaryDir tmp;
    const QString dir = tmp.path();
    QByteArray order;
    for (int i = 0; i < files; ++i) {
        const QString name
            = QStringLiteral("book %1 - some author - a title.fb2").arg(i, 5, 10, QLatin1Char('0'));
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly)) {
            out << "cannot create " << f.fileName() << "\n";
            return 1;
        }
        if (i % 10 == 0)
            order += name.toUtf8() + '\n';
    }
    for (int i = 0; i < files / 100; ++i)
        QDir(dir).mkdir(QStringLiteral("shelf %1").arg(i));
    QFile orderFile(dir + QStringLiteral("/index.order"));
    if (!orderFile.open(QIODevice::WriteOnly) || orderFile.write(order) != order.size())
        return 1;
    orderFile.close();

    settings().resetSettingsToDefaults();
    const int rounds = 15;
    QList<double> firstCd, refresh, reference;
    for (int r = 0; r < rounds; ++r) {
        FPanel panel;
        panel.resize(400, 600);
        QElapsedTimer t;
        t.start();
        panel.cd(dir);
        firstCd << t.nsecsElapsed() / 1e6;
        if (panel.count() != files + files / 100 + 1) {
            out << "unexpected listing: " << panel.count() << " rows\n";
            return 1;
        }
        t.restart();
        panel.refresh();
        refresh << t.nsecsElapsed() / 1e6;
        // Reference: the toolkit's own sorted listing of the same directory,
        // which is less than a panel does.
        t.restart();
        const QFileInfoList plain = QDir(dir).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name | QDir::DirsFirst);
        reference << t.nsecsElapsed() / 1e6;
        if (plain.size() != files + files / 100 + 3)
            return 1;
    }
    out << "entries: " << files << " files, " << files / 100 << " directories, " << files / 10
        << " named in index.order\n";
    out << QStringLiteral("cd (first listing): best %1 ms, median %2 ms\n")
               .arg(*std::min_element(firstCd.cbegin(), firstCd.cend()), 0, 'f', 1)
               .arg(median(firstCd), 0, 'f', 1);
    out << QStringLiteral("refresh:            best %1 ms, median %2 ms (goal < 100 ms)\n")
               .arg(*std::min_element(refresh.cbegin(), refresh.cend()), 0, 'f', 1)
               .arg(median(refresh), 0, 'f', 1);
    out << QStringLiteral("QDir::entryInfoList alone (reference): best %1 ms, median %2 ms\n")
               .arg(*std::min_element(reference.cbegin(), reference.cend()), 0, 'f', 1)
               .arg(median(reference), 0, 'f', 1);
    return 0;
}
