/*
 * Builds the window in which the selection tests run, and gives them small helpers to set up a
 * folder and read back rows, marks and files. The constructor creates both panels before wiring
 * either, since each needs a pointer to the other, then shows the window and puts the focus in the
 * left panel. The helpers return sorted names and marks, so tests can compare them without
 * depending on disk or hash order.
 */
#include "panelpair.h"

#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

PanelPair::PanelPair()
    : window(std::make_unique<QWidget>())
{
    auto *layout = new QHBoxLayout(window.get());
    // Assigns through references to the members. The widgets are children of the window and die
    // with it, so the members are not to be deleted.
    const auto column = [&](QLabel *&title, FPanel *&panel, NameEdit *&name) {
        auto *box = new QVBoxLayout;
        title = new QLabel(window.get());
        panel = new FPanel(window.get());
        name = new NameEdit(window.get());
        box->addWidget(title);
        box->addWidget(panel);
        box->addWidget(name);
        layout->addLayout(box);
    };
    column(leftTitle, left, leftName);
    column(rightTitle, right, rightName);

    PanelControls rc;
    rc.titleLabel = rightTitle;
    rc.nameEdit = rightName;
    rc.otherPanel = left;
    rc.keyToOther = Qt::Key_Left;
    rc.keyFromOther = Qt::Key_Right;
    right->wire(rc);

    PanelControls lc;
    lc.titleLabel = leftTitle;
    lc.nameEdit = leftName;
    lc.otherPanel = right;
    lc.keyToOther = Qt::Key_Right;
    lc.keyFromOther = Qt::Key_Left;
    left->wire(lc);

    left->setPrompt(&prompt);
    right->setPrompt(&prompt);

    window->resize(900, 700);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("panel window did not become active; focus checks will fail");
    left->setFocus();
}

void makeEntries(const QString &dir, const QStringList &names)
{
    QDir d(dir);
    for (const QString &name : names) {
        // The slash is cut off before mkpath, which also creates missing parents. Files get no
        // such help, so list a folder before the files in it.
        if (name.endsWith(QLatin1Char('/'))) {
            d.mkpath(name.chopped(1));
            continue;
        }
        QFile f(d.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(name.toUtf8());
    }
}

QStringList rowTexts(const FPanel *panel)
{
    QStringList out;
    for (int row = 0; row < panel->count(); ++row)
        out << panel->item(row)->text();
    return out;
}

QStringList sortedMarks(const FPanel *panel)
{
    QStringList out(panel->markedNames.cbegin(), panel->markedNames.cend());
    out.sort();
    return out;
}

QStringList namesOnDisk(const QString &dir)
{
    QStringList out
        = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    out.sort();
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // The marker tells an unreadable file from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}
