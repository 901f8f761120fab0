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
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {
const QString kGroup = QStringLiteral("LogWidget");
}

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

    m_txt = new QTextEdit(central);
    m_txt->setObjectName(QStringLiteral("txt"));
    QFont font(QStringLiteral("Courier 10 Pitch"));
    // Where that family is missing a monospaced face must stand in.
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    m_txt->setFont(font);
    m_txt->setFocusPolicy(Qt::NoFocus);
    m_txt->setReadOnly(true);
    m_txt->setUndoRedoEnabled(false);
    m_txt->setLineWrapMode(QTextEdit::NoWrap);
    m_grid->addWidget(m_txt, 0, 0);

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

void LogWidget::appendHtml(const QString &fragment)
{
    QTextCursor cursor(m_txt->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(fragment);
}

void LogWidget::appendText(const QString &text)
{
    QTextCursor cursor(m_txt->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void LogWidget::replaceCurrentLine(const QString &text)
{
    QTextCursor cursor(m_txt->document());
    cursor.movePosition(QTextCursor::End);
    // HTML lines end in <br>, a line separator inside one block that may hold
    // the whole report: only what follows the last line break goes.
    const QTextBlock block = cursor.block();
    const int lineStart = int(block.text().lastIndexOf(QChar::LineSeparator)) + 1;
    cursor.setPosition(block.position() + lineStart, QTextCursor::KeepAnchor);
    cursor.insertText(text);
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
    QCoreApplication::processEvents();
    QScrollBar *bar = m_txt->verticalScrollBar();
    bar->setValue(bar->maximum());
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
    if (!m_progressBar) {
        m_progressText = new QLabel(statusBar());
        m_progressText->setObjectName(QStringLiteral("progressText"));
        m_progressBar = new QProgressBar(statusBar());
        m_progressBar->setObjectName(QStringLiteral("progressBar"));
        m_progressBar->setRange(0, 1000);
        m_progressBar->setTextVisible(true);
        statusBar()->addWidget(m_progressText, 1);
        statusBar()->addPermanentWidget(m_progressBar, 1);
    }
    // Per mille of the bytes: a byte count of gigabytes does not fit an int.
    const int value = p.bytesTotal > 0 ? int(qMin<qint64>(1000, p.bytesDone * 1000 / p.bytesTotal)) : 0;
    m_progressBar->setValue(value);
    const QLocale locale;
    m_progressText->setText(
        QCoreApplication::translate("LogWindow", "%1 of %2, %3 of %4 files")
            .arg(locale.formattedDataSize(p.bytesDone), locale.formattedDataSize(p.bytesTotal))
            .arg(p.filesDone)
            .arg(p.filesTotal));
}
