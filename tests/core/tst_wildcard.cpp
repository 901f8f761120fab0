// File-name wildcards as book types, hidden files and marking use them:
// what matches, with and without regard to case, and what is invalid.

#include "core/wildcard.h"

#include <QTest>

// Each test function is paired with the slot of the same name ending in _data. Qt Test runs it
// once for every row, and QFETCH finds the columns by name and type, so both have to agree with
// addColumn.
class TestWildcard : public QObject
{
    Q_OBJECT

private slots:
    void single_data();
    void single();
    void invalid_data();
    void invalid();
    void lists_data();
    void lists();
};

void TestWildcard::single_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    QTest::newRow("suffix") << "*.fb2" << false << "a.fb2" << true;
    // Case is up to the caller and not fixed by the class, so this pattern and name appear twice
    // with opposite results.
    QTest::newRow("suffix, case counts") << "*.fb2" << false << "B.FB2" << false;
    QTest::newRow("suffix, case ignored") << "*.fb2" << true << "B.FB2" << true;
    // A pattern covers the whole name: with nothing after "fb2" in the pattern, ".zip" is left
    // over and the match fails.
    QTest::newRow("suffix is the whole end") << "*.fb2" << false << "a.fb2.zip" << false;
    QTest::newRow("prefix") << ".*" << true << ".hidden" << true;
    // The dot stands for itself, unlike in a regular expression, where ".*" would match "a.hidden"
    // and any other name.
    QTest::newRow("prefix needs its text first") << ".*" << true << "a.hidden" << false;
    QTest::newRow("inside") << "*draft*" << false << "my-draft-2.txt" << true;
    QTest::newRow("exact") << "notes" << false << "notes" << true;
    QTest::newRow("exact is whole") << "notes" << false << "notes.txt" << false;
    QTest::newRow("exact, case ignored") << "Notes" << true << "NOTES" << true;
    QTest::newRow("star alone") << "*" << false << "anything.at all" << true;
    QTest::newRow("question mark: one character") << "?.txt" << false << "a.txt" << true;
    QTest::newRow("question mark: not two") << "?.txt" << false << "ab.txt" << false;
    QTest::newRow("question mark: not none") << "?.txt" << false << ".txt" << false;
    QTest::newRow("set") << "[ab].*" << false << "b.fb2" << true;
    QTest::newRow("set, outside it") << "[ab].*" << false << "c.fb2" << false;
    QTest::newRow("set, case counts") << "[ab].*" << false << "A.fb2" << false;
    QTest::newRow("set, case ignored") << "[ab].*" << true << "A.fb2" << true;
    // Negation is written with "!", as in a shell, and the set still takes exactly one character.
    QTest::newRow("negated set") << "[!a]*" << false << "b" << true;
    QTest::newRow("negated set, inside it") << "[!a]*" << false << "a" << false;
    QTest::newRow("range") << "ch[0-9]*" << false << "ch7.txt" << true;
    QTest::newRow("star in the middle") << "a*z.txt" << false << "a-to-z.txt" << true;
    QTest::newRow("dot is literal") << "a.b" << false << "axb" << false;
    // Brackets, plus and dollar mean something in a regular expression, so they have to reach the
    // matcher as plain characters.
    QTest::newRow("regex characters are literal") << "(1)+$.txt" << false << "(1)+$.txt" << true;
    // Ignoring case has to work for letters beyond ASCII too: "ФБ2" matches "фб2".
    QTest::newRow("non-ASCII, case ignored") << "*.ФБ2" << true << "книга.фб2" << true;
}

void TestWildcard::single()
{
    QFETCH(QString, pattern);
    QFETCH(bool, ignoreCase);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    const Wildcard wildcard(pattern, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // Validity is checked before the match, because an invalid wildcard matches nothing and would
    // pass the rows that expect false for the wrong reason.
    QVERIFY(wildcard.isValid());
    QVERIFY(wildcard.errorString().isEmpty());
    QCOMPARE(wildcard.matches(name), matches);
}

void TestWildcard::invalid_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("unclosed set") << "[a";
    QTest::newRow("unclosed negated set") << "[!a";
    QTest::newRow("bracket alone") << "[";
    QTest::newRow("bracket after a star") << "*.[";
    // A "]" straight after the "[" counts as a member of the set and does not close it, so this
    // pattern is unclosed like the others and gives the same message.
    QTest::newRow("empty set") << "[]";
}

void TestWildcard::invalid()
{
    QFETCH(QString, pattern);
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        const Wildcard wildcard(pattern, cs);
        QVERIFY(!wildcard.isValid());
        QCOMPARE(wildcard.errorString(), QStringLiteral("missing terminating ] for character class"));
        // An invalid pattern does not fall back to a literal comparison, so it does not even match
        // a name equal to its own text.
        QVERIFY(!wildcard.matches(pattern));
        QVERIFY(!wildcard.matches(QStringLiteral("a")));
    }
}

void TestWildcard::lists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    QTest::newRow("first piece") << "*.fb2,*.fb2.zip"
                                 << "X.FB2" << true;
    QTest::newRow("second piece") << "*.fb2,*.fb2.zip"
                                  << "x.fb2.zip" << true;
    QTest::newRow("no piece") << "*.fb2,*.fb2.zip"
                              << "x.epub" << false;
    QTest::newRow("empty pieces are dropped") << ",,*.txt,,"
                                              << "a.txt" << true;
    // An empty list has no pieces, so it does not match even the empty name.
    QTest::newRow("empty list") << ""
                                << "" << false;
    QTest::newRow("blank after a comma") << "*.fb2, *.tmp"
                                         << "a.tmp" << true;
    // Tabs are trimmed as well as spaces, at both ends of every piece.
    QTest::newRow("blanks around every piece") << "  *.fb2 ,\t*.tmp  "
                                               << "a.fb2" << true;
    QTest::newRow("blanks inside a piece stay") << "my book*"
                                                << "mybook.fb2" << false;
    // The blank piece is dropped after trimming. Otherwise it could match a name made of a single
    // space.
    QTest::newRow("a piece of blanks only is empty") << "*.fb2,  ,"
                                                     << " " << false;
    // This row and the next share one list: the unclosed set matches nothing, while the valid
    // piece after it goes on working.
    QTest::newRow("an invalid piece never matches") << "[a,*.tmp"
                                                    << "[a" << false;
    QTest::newRow("the others still do") << "[a,*.tmp"
                                         << "x.tmp" << true;
}

void TestWildcard::lists()
{
    QFETCH(QString, list);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    // Lists are tried without regard to case, which is why "X.FB2" is found by "*.fb2" in the
    // first row.
    QCOMPARE(WildcardList(list, Qt::CaseInsensitive).matches(name), matches);
}

QTEST_GUILESS_MAIN(TestWildcard)
#include "tst_wildcard.moc"
