#include "ui/logwidget.h"

#include "core/settings.h"
#include "ui/windowplace.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTimer>

namespace {
const QString kGroup = QStringLiteral("LogWidget");

// Where a text inserted with insertText ends a line: a paragraph break for
// the first three and the last, a line break inside one paragraph for U+2028.
int lastLineEnd(const QString &text)
{
    for (int i = int(text.size()) - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
            || c == QChar::LineSeparator)
            return i;
    }
    return -1;
}

// An HTML line ends in <br>, a line break inside the paragraph, so that an
// HTML report would be one paragraph of all its lines, laid out anew in full
// whenever a line is added. A closing line break becomes a paragraph break
// instead, which shows the same; what follows keeps the break's look.
void endParagraphAtLineBreak(QTextDocument *doc)
{
    const int end = doc->characterCount() - 1;
    if (end < 1 || doc->characterAt(end - 1) != QChar::LineSeparator)
        return;
    QTextCursor cursor(doc);
    cursor.setPosition(end);
    const QTextCharFormat look = cursor.charFormat();
    cursor.setPosition(end - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertBlock(cursor.blockFormat(), look);
}
} // namespace

LogWidget::LogWidget(QWidget *parent)
    : QMainWindow(parent)
{
    setupUi();
    // Nothing else may start while an operation reports here.
    setWindowModality(Qt::ApplicationModal);

    QPushButton *ok = okButton();
    ok->setEnabled(false);
    ok->setDefault(true);
    connect(cancelButton(), &QPushButton::pressed, this, &LogWidget::cancelReq);
    connect(ok, &QPushButton::pressed, this, [this] {
        close();
        deleteLater();
    });

    // A main window has no default button of its own: Enter presses OK once
    // it is offered, Escape presses Cancel (or OK when Cancel is over).
    const auto press = [](QPushButton *b) {
        if (b->isEnabled()) {
            b->click();
            return true;
        }
        return false;
    };
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this, press] { press(okButton()); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
        [this, press] { press(cancelButton()) || press(okButton()); });

    // Also shows what came after the engine's last pump once it has returned
    // to the event loop, without waiting for finish().
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    m_showTimer->setInterval(showIntervalMs);
    connect(m_showTimer, &QTimer::timeout, this, [this] { showPending(); });

    // A long report is laid out bit by bit after it was inserted: the view
    // keeps to the end while it grows, unless the user scrolled away.
    QScrollBar *bar = m_txt->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_followEnd = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (m_followEnd)
            bar->setValue(max);
    });
}

LogWidget::~LogWidget()
{
    storeWindowPlace(this, kGroup);
}

void LogWidget::setupUi()
{
    setObjectName(QStringLiteral("LogWindow"));
    resize(503, 416);
    setWindowTitle(QCoreApplication::translate("LogWindow", "Shelfwise: log"));

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    m_grid = new QGridLayout(central);
    m_grid->setObjectName(QStringLiteral("gridLayout"));

    // Plain-text layout: only the lines in view are laid out, so a report
    // of a hundred thousand lines costs little to add to and to scroll. The
    // HTML fragments keep their colours and weights; paragraph margins,
    // which the reports do not rely on, are not drawn.
    m_txt = new QPlainTextEdit(central);
    m_txt->setObjectName(QStringLiteral("txt"));
    QFont font(QStringLiteral("Courier 10 Pitch"));
    // Where that family is missing a monospaced face must stand in.
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    m_txt->setFont(font);
    // Clicked into, the text takes the keys; the OK button keeps Enter otherwise.
    m_txt->setFocusPolicy(Qt::ClickFocus);
    m_txt->setReadOnly(true);
    m_txt->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_txt->setUndoRedoEnabled(false);
    m_txt->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_grid->addWidget(m_txt, 0, 0);
    addCopyActions();

    m_bbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, central);
    m_bbox->setObjectName(QStringLiteral("bbox"));
    m_grid->addWidget(m_bbox, 1, 0);
    setCentralWidget(central);

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menubar"));
    setMenuBar(menu);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(status);
}

// A report is often pasted into a mail or a bug report: the usual keys work
// wherever the focus is in the window, and the context menu copies it whole.
void LogWidget::addCopyActions()
{
    auto *copy = new QAction(QCoreApplication::translate("LogWindow", "&Copy"), m_txt);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, m_txt, &QPlainTextEdit::copy);
    auto *selectAll = new QAction(QCoreApplication::translate("LogWindow", "Select &all"), m_txt);
    selectAll->setObjectName(QStringLiteral("selectAll"));
    selectAll->setShortcut(QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, this, [this] { textView()->selectAll(); });
    auto *copyAll = new QAction(QCoreApplication::translate("LogWindow", "Copy a&ll"), m_txt);
    copyAll->setObjectName(QStringLiteral("copyAll"));
    connect(copyAll, &QAction::triggered, this,
        [this] { QGuiApplication::clipboard()->setText(textView()->toPlainText()); });
    for (QAction *action : {copy, selectAll, copyAll})
        action->setShortcutContext(Qt::WindowShortcut);
    m_txt->addActions({copy, selectAll, copyAll});
    m_txt->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void LogWidget::show()
{
    showSavedOrLarge(this, kGroup);
}

QPushButton *LogWidget::okButton() const
{
    return m_bbox->button(QDialogButtonBox::Ok);
}

QPushButton *LogWidget::cancelButton() const
{
    return m_bbox->button(QDialogButtonBox::Cancel);
}

void LogWidget::cancelReq()
{
    m_cancelled = true;
}

QPlainTextEdit *LogWidget::textView() const
{
    showPending();
    return m_txt;
}

void LogWidget::queue(Pending::Kind kind, const QString &text)
{
    // Plain texts join; nothing in them depends on where one call ended.
    if (kind == Pending::Text && !m_pending.isEmpty() && m_pending.last().kind == Pending::Text)
        m_pending.last().text += text;
    else
        m_pending.append({kind, text});
    if (!m_showTimer->isActive())
        m_showTimer->start();
}

void LogWidget::appendHtml(const QString &fragment)
{
    queue(Pending::Html, fragment);
}

void LogWidget::appendText(const QString &text)
{
    queue(Pending::Text, text);
}

void LogWidget::replaceCurrentLine(const QString &text)
{
    // A progress line rewritten many times between two showings is inserted
    // once: what is still pending on its line is simply dropped.
    while (!m_pending.isEmpty()) {
        Pending &last = m_pending.last();
        if (last.kind == Pending::ReplaceLine) {
            last.text = text;
            return;
        }
        if (last.kind != Pending::Text)
            break;
        const int end = lastLineEnd(last.text);
        if (end >= 0) {
            last.text.truncate(end + 1);
            last.text += text;
            return;
        }
        m_pending.removeLast();
    }
    queue(Pending::ReplaceLine, text);
}

void LogWidget::showPending() const
{
    m_showTimer->stop();
    if (m_pendingProgress) {
        applyProgress(*m_pendingProgress);
        m_pendingProgress.reset();
    }
    if (m_pending.isEmpty())
        return;
    QElapsedTimer cost;
    cost.start();
    QTextDocument *doc = m_txt->document();
    // One edit block: the view lays the new lines out once, not per line.
    QTextCursor block(doc);
    block.beginEditBlock();
    for (const Pending &p : qAsConst(m_pending)) {
        QTextCursor cursor(doc);
        cursor.movePosition(QTextCursor::End);
        switch (p.kind) {
        case Pending::Text:
            cursor.insertText(p.text);
            break;
        case Pending::Html:
            cursor.insertHtml(p.text);
            endParagraphAtLineBreak(doc);
            break;
        case Pending::ReplaceLine: {
            // HTML lines end in <br>, a line separator inside one block that
            // may hold the whole report: only what follows the last line
            // break goes.
            const QTextBlock last = cursor.block();
            const int lineStart = int(last.text().lastIndexOf(QChar::LineSeparator)) + 1;
            cursor.setPosition(last.position() + lineStart, QTextCursor::KeepAnchor);
            cursor.insertText(p.text);
            break;
        }
        }
    }
    block.endEditBlock();
    m_pending.clear();
    QScrollBar *bar = m_txt->verticalScrollBar();
    bar->setValue(bar->maximum());
    m_followEnd = true;
    // A huge report (one HTML paragraph of thousands of lines) costs more to
    // lay out each time: show it less often rather than slow the engine.
    m_showTimer->setInterval(qMax<qint64>(showIntervalMs, 4 * cost.elapsed()));
}

void LogWidget::report(const QString &htmlForm, const QString &textForm)
{
    if (settings().html_report)
        appendHtml(htmlForm);
    else
        appendText(textForm);
}

void LogWidget::pump()
{
    // The first call always runs: the window gets painted at once.
    if (m_sincePump.isValid() && m_sincePump.elapsed() < pumpIntervalMs)
        return;
    // Due lines are shown by the timer inside, before the window repaints.
    QCoreApplication::processEvents();
    m_sincePump.start();
}

bool LogWidget::isCancelled() const
{
    return m_cancelled;
}

void LogWidget::finish(bool closeNow)
{
    if (closeNow) {
        delete this;
        return;
    }
    showPending();
    cancelButton()->setEnabled(false);
    QPushButton *ok = okButton();
    ok->setEnabled(true);
    ok->setDefault(true);
    // Enter dismisses the finished report, as its default button promises.
    activateWindow();
    ok->setFocus(Qt::OtherFocusReason);
}

void LogWidget::progress(const LogProgress &p)
{
    // Shown with the lines: a bar repainted for each of many small files
    // would cost more than copying them.
    m_pendingProgress = p;
    if (!m_showTimer->isActive())
        m_showTimer->start();
}

void LogWidget::applyProgress(const LogProgress &p) const
{
    if (!m_progressBar) {
        QStatusBar *status = statusBar();
        m_progressText = new QLabel(status);
        m_progressText->setObjectName(QStringLiteral("progressText"));
        m_progressBar = new QProgressBar(status);
        m_progressBar->setObjectName(QStringLiteral("progressBar"));
        m_progressBar->setRange(0, 1000);
        m_progressBar->setTextVisible(true);
        status->addWidget(m_progressText, 1);
        status->addPermanentWidget(m_progressBar, 1);
    }
    // Per mille of the bytes: a byte count of gigabytes does not fit an int.
    const int value = p.bytesTotal > 0 ? int(qMin<qint64>(1000, p.bytesDone * 1000 / p.bytesTotal)) : 0;
    m_progressBar->setValue(value);
    const QLocale locale;
    m_progressText->setText(
        QCoreApplication::translate("LogWindow", "%1 of %2, %3 of %n file(s)", nullptr, int(p.filesTotal))
            .arg(locale.formattedDataSize(p.bytesDone), locale.formattedDataSize(p.bytesTotal))
            .arg(p.filesDone));
}
