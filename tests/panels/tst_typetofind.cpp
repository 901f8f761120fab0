// Type-to-find in a panel: keys typed into the list move the cursor, and
// neither "+", "-" nor Backspace act while a search is open.

#include "core/settings.h"
#include "panels/fpanel.h"
#include "panels/typetofind.h"
#include "scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Listed as: .., Alpha.fb2, alpine.txt, b-c.fb2, beta, c+d.txt, Zeta.
const char *const kNames[] = {"Alpha.fb2", "Zeta", "alpine.txt", "b-c.fb2", "beta", "c+d.txt"};

// Any text, letter by letter (QTest::keyClicks takes Latin-1 only).
void type(QWidget *w, const QString &text)
{
    // Each UTF-16 unit goes out as its own click with Qt::Key_unknown, so the panel can tell
    // letters only by the event's text, not by the key code. This is what lets the Cyrillic text
    // in readerFindsTitles be typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// "<BS>", "<ESC>", "<DOWN>" stand for those keys; anything else is typed.
void press(QWidget *w, const QStringList &keys)
{
    // A marker counts only when it is the whole list element: "al" followed by "<BS>" is two
    // letters and a Backspace, while "al<BS>" in one element would be typed out as text.
    for (const QString &k : keys) {
        if (k == QLatin1String("<BS>"))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (k == QLatin1String("<ESC>"))
            QTest::keyClick(w, Qt::Key_Escape);
        else if (k == QLatin1String("<DOWN>"))
            QTest::keyClick(w, Qt::Key_Down);
        else
            type(w, k);
    }
}

} // namespace

class TestTypeToFind : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void initTestCase()
    {
        // The canonical form keeps a symbolic link in the temporary path from making later
        // comparisons with currentPath fail over spelling alone.
        m_path = QDir(m_dir.path()).canonicalPath();
        QVERIFY(QDir(m_path).mkdir(QStringLiteral("sub")));
        for (const char *name : kNames) {
            QFile f(QDir(m_path + QStringLiteral("/sub")).filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // From here on m_path is the listed folder itself. Its parent lies inside the temporary
        // directory, which gives Backspace somewhere to go up to.
        m_path += QStringLiteral("/sub");
    }

    // Runs before each test function and before each data row, so no row depends on settings
    // changed by an earlier one.
    void init() { settings().resetSettingsToDefaults(); }

    void typing_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("search"); // empty: closed

        QTest::newRow("first from the top, case ignored") << QStringList {"al"} << "Alpha.fb2" << "al";
        // "a", "al" and "alp" all fit Alpha.fb2 first; only the "i" rules it out and moves the
        // cursor to alpine.txt.
        QTest::newRow("longer text moves on") << QStringList {"alpi"} << "alpine.txt" << "alpi";
        QTest::newRow("upper case typed") << QStringList {"Z"} << "Zeta" << "Z";
        QTest::newRow("dot finds ..") << QStringList {"."} << ".." << ".";
        QTest::newRow("minus inside a search is text") << QStringList {"b-"} << "b-c.fb2" << "b-";
        QTest::newRow("plus inside a search is text") << QStringList {"c+"} << "c+d.txt" << "c+";
        // "al" rests on Alpha.fb2 and no name begins with "alx", so the "x" is not added and the
        // search text stays "al".
        QTest::newRow("a key finding nothing is dropped") << QStringList {"alx"} << "Alpha.fb2" << "al";
        QTest::newRow("nothing at all") << QStringList {"q"} << ".." << "";
        // Alpha.fb2 also begins with "alp" and is listed earlier, so a cursor still on alpine.txt
        // shows that Backspace shortens the text without searching again.
        QTest::newRow("backspace edits, cursor stays") << QStringList {"alpi", "<BS>"} << "alpine.txt" << "alp";
        // Two Backspaces empty "b-"; the third must neither move the cursor nor leave the folder,
        // which typing() checks through currentPath.
        QTest::newRow("backspace to empty stays here")
            << QStringList {"b-", "<BS>", "<BS>", "<BS>"} << "b-c.fb2" << "";
        // Without the Escape, "z" would extend the text to "alz", find nothing and leave the
        // cursor on Alpha.fb2.
        QTest::newRow("escape ends it, next key starts anew") << QStringList {"al", "<ESC>", "z"} << "Zeta" << "z";
        QTest::newRow("an arrow ends it and moves") << QStringList {"al", "<DOWN>"} << "alpine.txt" << "";
        QTest::newRow("after an arrow, a new search") << QStringList {"al", "<DOWN>", "be"} << "beta" << "be";
    }

    void typing()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, current);
        QFETCH(QString, search);
        ScriptedPrompt prompt;
        FPanel panel;
        panel.setPrompt(&prompt);
        QVERIFY(panel.cd(m_path));
        const QString start = panel.currentPath;

        press(&panel, keys);

        QCOMPARE(panel.currentItem()->text(), current);
        // The search object is looked up by type among the panel's children, so it has to stay a
        // QObject descendant of the panel.
        auto *find = panel.findChild<TypeToFind *>();
        QVERIFY(find);
        QCOMPARE(find->text(), search);
        // Nothing typed ever acted: no dialog, no mark, no change of folder.
        QVERIFY(prompt.boxes.isEmpty());
        QVERIFY(panel.markedNames.isEmpty());
        QCOMPARE(panel.currentPath, start);
    }

    // "+" and "-" typed first still mark; Backspace with no search goes up.
    void keysOutsideASearch()
    {
        ScriptedPrompt prompt;
        FPanel panel;
        panel.setPrompt(&prompt);
        QVERIFY(panel.cd(m_path));
        // The answer is queued before the key is sent because keyClick delivers the event at once,
        // and the prompt is asked while it is being handled.
        prompt.answers.enqueue(QStringLiteral("*.FB2"));
        QTest::keyClick(&panel, Qt::Key_Plus);
        QCOMPARE(prompt.kinds(), QStringList {QStringLiteral("input")});
        // Alpha.fb2 and b-c.fb2 match "*.FB2", so the mask ignores case.
        QCOMPARE(panel.markedNames.size(), 2);
        QTest::keyClick(&panel, Qt::Key_Minus);
        QCOMPARE(prompt.boxes.size(), 2);
        QTest::keyClick(&panel, Qt::Key_Backspace);
        // Cutting "/sub" off m_path gives the expected parent folder.
        QCOMPARE(panel.currentPath, QFileInfo(m_path).path());
    }

    void pauseEndsTheSearch()
    {
        FPanel panel;
        QVERIFY(panel.cd(m_path));
        auto *find = panel.findChild<TypeToFind *>();
        QTest::keyClicks(&panel, QStringLiteral("al"));
        QVERIFY(find->isOpen());
        // The macro keeps the event loop running so the pause timer can fire, and goes on as soon
        // as the search closes; five pauses are only the upper limit for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!find->isOpen(), 5 * TypeToFind::PauseMs);
        // A search still open would turn this into "alz", which matches nothing, so reaching Zeta
        // proves that a new search began.
        QTest::keyClicks(&panel, QStringLiteral("z"));
        QCOMPARE(panel.currentItem()->text(), QStringLiteral("Zeta"));
    }

    // On the reader a book is found by its title too; in a local panel not.
    void readerFindsTitles()
    {
        FPanel panel;
        QVERIFY(panel.cd(m_path));
        BookInfo quiet;
        quiet.title = QStringLiteral("Тихий Дон");
        // The cache is keyed by the full path of the file. Filling it by hand gives beta a title
        // although the file itself is empty.
        panel.bookInfoCache.insert(m_path + QStringLiteral("/beta"), quiet);
        type(&panel, QStringLiteral("тих"));
        QCOMPARE(panel.currentItem()->text(), QStringLiteral(".."));

        // Only the mode changes, while the panel and its cached title stay the same, so the
        // different result below comes from the mode alone. The Escape drops whatever search the
        // first attempt may have left.
        panel.mode = InternalMemory;
        QTest::keyClick(&panel, Qt::Key_Escape);
        type(&panel, QStringLiteral("тих"));
        QCOMPARE(panel.currentItem()->text(), QStringLiteral("beta"));
        // The name still counts first.
        QTest::keyClick(&panel, Qt::Key_Escape);
        QTest::keyClicks(&panel, QStringLiteral("b"));
        // The cursor was on beta, which also begins with "b", yet b-c.fb2 is expected: the current
        // item gets no preference in a new search.
        QCOMPARE(panel.currentItem()->text(), QStringLiteral("b-c.fb2"));
    }
};

QTEST_MAIN(TestTypeToFind)
#include "tst_typetofind.moc"
