// The windowed prompt shows the toolkit's boxes with the buttons and default
// asked for, and maps the pressed button back.

#include "ui/messageboxprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// Drives real modal boxes from inside the test. A prompt call blocks until its box is closed, so
// each test first sets a zero timer; the box's own event loop runs it, and the timer's code notes
// what is shown and presses a button. The blocked call then returns, and the test compares its
// answer and the notes with what was asked for. The timer has to be set before the prompt is
// called, or nothing would ever answer the box. The declaration here lets the button type be a
// column of a test table.
Q_DECLARE_METATYPE(UserPrompt::Button)

namespace {

// Copies of what a box showed, taken while it was up, because the tests compare them only after
// the prompt has returned. The parent is kept for comparison by address alone.
struct SeenBox
{
    QString title, text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget *parent = nullptr;
};

// Once the box is up: note what it shows, then press `press` (or Escape).
void answerNextBox(SeenBox *seen, QMessageBox::StandardButton press)
{
    // Returns at once; the work is done later, from the event loop. What seen points to must
    // therefore live until the prompt call has returned. If no message box is up when the timer
    // fires, the function sets itself again and tries on the next round.
    QTimer::singleShot(0, qApp, [seen, press] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextBox(seen, press);
            return;
        }
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->buttons = box->standardButtons();
        seen->defaultButton = box->standardButton(box->defaultButton());
        seen->parent = box->parentWidget();
        if (press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else if (press == QMessageBox::Close)
            box->close();
        else
            box->button(press)->click();
        // A box that ignored Escape or closing would wait for ever: end it
        // with an answer the test does not expect.
        QTimer::singleShot(0, qApp, [box = QPointer<QMessageBox>(box)] {
            // The pointer turns null if the box has been deleted in the meantime. Yes is a usable
            // way out because the rows that press Escape or close the window expect No or Cancel,
            // so a box that ignored them fails the comparison instead of hanging the run.
            if (box && box->isVisible())
                box->button(QMessageBox::Yes)->click();
        });
    });
}

} // namespace

class TestMessageBoxPrompt : public QObject
{
    Q_OBJECT

private slots:
    // The list of a question is the box's detailed text, open from the start.
    void questionWithListShowsItOpen()
    {
        MessageBoxPrompt prompt;
        QString details;
        bool detailsVisible = false;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QTimer::singleShot(0, qApp, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            details = box->detailedText();
            defaultButton = box->standardButton(box->defaultButton());
            // The box shows its details in a text edit among its children. It has to be visible as
            // well as hold the text, since details that are folded away would also be found here.
            for (auto *edit : box->findChildren<QTextEdit *>())
                detailsVisible = detailsVisible || (edit->isVisible() && edit->toPlainText() == details);
            // Return presses the default button, so the No expected below also proves that the
            // default asked for is the one in effect.
            QTest::keyClick(box, Qt::Key_Return);
        });
        const QStringList list = {QStringLiteral("a.fb2  ->  1-a.fb2"), QStringLiteral("b.fb2  ->  2-b.fb2")};
        QCOMPARE(prompt.questionWithList(QStringLiteral("Unenumerate"), QStringLiteral("Rename?"), list,
                     UserPrompt::Yes | UserPrompt::No, UserPrompt::No),
            UserPrompt::No);
        QCOMPARE(details, list.join(QLatin1Char('\n')));
        QVERIFY(detailsVisible);
        QCOMPARE(defaultButton, QMessageBox::No);
    }

    // The buttons column holds UserPrompt flags and the shown column the QMessageBox flags they
    // must turn into, so each row checks the mapping in both directions: the buttons going in and
    // the answer coming out.
    void question_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<UserPrompt::Button>("defaultButton");
        QTest::addColumn<int>("press"); // a StandardButton; NoButton = Escape, Close = close the window
        QTest::addColumn<int>("shown");
        QTest::addColumn<UserPrompt::Button>("answer");

        const int yesNo = QMessageBox::Yes | QMessageBox::No;
        const int all = yesNo | QMessageBox::YesToAll | QMessageBox::NoToAll;
        QTest::newRow("yes") << int(UserPrompt::Yes | UserPrompt::No) << UserPrompt::No
                             << int(QMessageBox::Yes) << yesNo << UserPrompt::Yes;
        QTest::newRow("yes to all") << int(UserPrompt::Yes | UserPrompt::No | UserPrompt::YesToAll
            | UserPrompt::NoToAll) << UserPrompt::Yes
                                    << int(QMessageBox::YesToAll) << all << UserPrompt::YesToAll;
        QTest::newRow("no to all") << int(UserPrompt::Yes | UserPrompt::No | UserPrompt::YesToAll
            | UserPrompt::NoToAll) << UserPrompt::No
                                   << int(QMessageBox::NoToAll) << all << UserPrompt::NoToAll;
        // The default is Yes here, so that the answer No can only come from Escape and not from
        // the default button.
        QTest::newRow("escape is no") << int(UserPrompt::Yes | UserPrompt::No) << UserPrompt::Yes
                                      << int(QMessageBox::NoButton) << yesNo << UserPrompt::No;
        const int four = UserPrompt::Yes | UserPrompt::No | UserPrompt::YesToAll | UserPrompt::NoToAll;
        // Qt picks an Escape button by itself only if a single one has the reject or the no role.
        // With No and No to All both present there is no such button, and Escape and closing work
        // only if the prompt names one.
        QTest::newRow("escape is no, among four")
            << four << UserPrompt::No << int(QMessageBox::NoButton) << all << UserPrompt::No;
        QTest::newRow("closing is no, among four")
            << four << UserPrompt::No << int(QMessageBox::Close) << all << UserPrompt::No;
        // No is offered as well, so the row shows that Cancel goes before it.
        QTest::newRow("escape is cancel where offered")
            << int(UserPrompt::Yes | UserPrompt::No | UserPrompt::Cancel) << UserPrompt::Yes
            << int(QMessageBox::NoButton) << (yesNo | QMessageBox::Cancel) << UserPrompt::Cancel;
    }

    void question()
    {
        QFETCH(int, buttons);
        QFETCH(UserPrompt::Button, defaultButton);
        QFETCH(int, press);
        QFETCH(int, shown);
        QFETCH(UserPrompt::Button, answer);

        MessageBoxPrompt prompt;
        SeenBox seen;
        answerNextBox(&seen, QMessageBox::StandardButton(press));
        const UserPrompt::Button got = prompt.question(QStringLiteral("Exit confirmation"),
            QStringLiteral("Do you <b>really</b> want to exit?"), buttons, defaultButton);

        QCOMPARE(got, answer);
        QCOMPARE(seen.title, QStringLiteral("Exit confirmation"));
        QCOMPARE(seen.text, QStringLiteral("Do you <b>really</b> want to exit?"));
        // Compares the whole set: an extra button fails as well as a missing one.
        QCOMPARE(int(seen.buttons), shown);
        // The rows use only Yes and No as default; a row with another default needs a further case
        // here.
        const QMessageBox::StandardButton expectedDefault
            = defaultButton == UserPrompt::Yes ? QMessageBox::Yes : QMessageBox::No;
        QCOMPARE(seen.defaultButton, expectedDefault);
        // The prompt was made without a parent, and the box must not pick one by itself.
        QCOMPARE(seen.parent, nullptr);
    }

    void messagesHaveTheParentGiven()
    {
        QWidget panel;
        panel.show();
        // Declared after the panel, so the prompt is gone before the widget it points to.
        MessageBoxPrompt prompt(&panel);
        SeenBox seen;
        answerNextBox(&seen, QMessageBox::Ok);
        prompt.warning(QStringLiteral("Selection error"), QStringLiteral("Expression: <b>[a</b>"));
        QCOMPARE(seen.title, QStringLiteral("Selection error"));
        QCOMPARE(seen.text, QStringLiteral("Expression: <b>[a</b>"));
        QCOMPARE(seen.parent, &panel);
        QCOMPARE(int(seen.buttons), int(QMessageBox::Ok));
    }

    void textInput_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void textInput()
    {
        QFETCH(bool, accept);
        MessageBoxPrompt prompt;
        QString label, initial;
        QTimer::singleShot(0, qApp, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            label = dialog->labelText();
            initial = dialog->textValue();
            // Typed in both rows: with Cancel, the new text must be dropped and not returned.
            dialog->setTextValue(QStringLiteral("*.fb2"));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        const std::optional<QString> got = prompt.textInput(
            QStringLiteral("Select"), QStringLiteral("Add selection: "), QStringLiteral("*.epub"));
        QCOMPARE(label, QStringLiteral("Add selection: "));
        QCOMPARE(initial, QStringLiteral("*.epub"));
        // Cancel gives an empty optional, which a caller can tell from an empty text confirmed
        // with OK. The value is read only in the accepted case, since an empty optional has none.
        QCOMPARE(got.has_value(), accept);
        if (accept)
            QCOMPARE(*got, QStringLiteral("*.fb2"));
    }
};

// Creates the QApplication that the boxes, qApp and activeModalWidget() depend on.
QTEST_MAIN(TestMessageBoxPrompt)
#include "tst_messageboxprompt.moc"
