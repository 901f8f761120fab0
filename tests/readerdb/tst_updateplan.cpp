// The text form of an update's plan (`collections --plan`): one change per
// line, whatever characters the names of files and collections hold.

#include "readerdb/updateplan.h"

#include <QTest>

class TestUpdatePlan : public QObject
{
    Q_OBJECT
private slots:
    void namesStayOnOneLine_data();
    void namesStayOnOneLine();
};

void TestUpdatePlan::namesStayOnOneLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line feed") << QStringLiteral("a\nb.txt") << QStringLiteral("a\\x0Ab.txt");
    QTest::newRow("carriage return and line feed") << QStringLiteral("a\r\nb.txt") << QStringLiteral("a\\x0D\\x0Ab.txt");
    QTest::newRow("next line") << QStringLiteral("a\u0085b.txt") << QStringLiteral("a\\x85b.txt");
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029c.txt") << QStringLiteral("a\\u2028b\\u2029c.txt");
    QTest::newRow("a character XML forbids") << QStringLiteral("a\u0001b.txt") << QStringLiteral("a\\x01b.txt");
    // A tab does not end a line, so it passes through unchanged.
    QTest::newRow("tab and non-Latin letters stay")
        << QStringLiteral("Толстой\tМир.fb2") << QStringLiteral("Толстой\tМир.fb2");
}

// Puts the same awkward name into each kind of change, behind a folder prefix where it is a path,
// and expects it escaped everywhere.
void TestUpdatePlan::namesStayOnOneLine()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    UpdatePlan plan;
    plan.added.append({7, QStringLiteral("books/") + name});
    plan.moved.append({8, QStringLiteral("old/") + name, QStringLiteral("new/") + name, false, false, {}});
    plan.removed.append({9, QStringLiteral("gone/") + name});
    plan.unreadable.append(QStringLiteral("/r/") + name);
    plan.collectionsMade.append({name, 1, {7}, {}, false, false});
    plan.collectionsRemoved.append({name, 2, {}, {}, false, true});

    // A line feed left unescaped in a name would add a line here and shift all those after it.
    const QStringList lines = plan.toText().split(QLatin1Char('\n'));
    const QStringList expected {
        QStringLiteral("book added        7 books/") + shown,
        QStringLiteral("book moved        8 old/%1 -> new/%1").arg(shown),
        QStringLiteral("book removed      9 gone/") + shown,
        QStringLiteral("book unreadable   /r/") + shown,
        QStringLiteral("collection made    %1 (books: 1)").arg(shown),
        QStringLiteral("collection removed %1 (books: 2, made on the reader)").arg(shown),
    };
    // Only the first six lines are compared, one for each change; the summary follows them.
    QCOMPARE(lines.mid(0, expected.size()), expected);
    // The summary names the removed collection the same way.
    QVERIFY2(lines.contains(QStringLiteral("    removed collection - %1 (2 books, made on the reader)").arg(shown)),
        qPrintable(lines.join(QLatin1Char('|'))));
}

QTEST_GUILESS_MAIN(TestUpdatePlan)
#include "tst_updateplan.moc"
