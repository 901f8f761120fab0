#pragma once
// The report window of a long operation: one line per step, a cancel flag the
// operation polls, and OK to dismiss it once the operation has finished.
// Lines are kept aside and shown a few times a second, so that an engine
// writing thousands of lines a second is not slowed down by the window.

#include "core/logsink.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <optional>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class LogWidget : public QMainWindow, public LogSink
{
    Q_OBJECT

public:
    explicit LogWidget(QWidget *parent = nullptr);
    ~LogWidget() override;

    // Restores the place from group "LogWidget", then shows the window.
    void show();

    void appendHtml(const QString &fragment) override;
    void appendText(const QString &text) override;
    void report(const QString &htmlForm, const QString &textForm) override;
    void replaceCurrentLine(const QString &text) override;
    // Lets pending events run only when the last time was a while ago: an
    // engine calls it after every line, and running the event loop for each
    // one would cost more than the engine's own work.
    void pump() override;
    bool isCancelled() const override;
    // closeNow deletes the window at once: the caller must drop its pointer.
    void finish(bool closeNow) override;
    // A bar and a line in the status bar, shown from the first report on.
    void progress(const LogProgress &p) override;

    // For operations that add their own row of buttons below the report and
    // restyle or reconnect OK and Cancel.
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;
    QDialogButtonBox *buttonBox() const { return m_bbox; }
    QGridLayout *gridLayout() const { return m_grid; }
    // Brings the view up to date first: whoever looks sees every line.
    QPlainTextEdit *textView() const;

    // How long the lines and the events may wait.
    static constexpr int showIntervalMs = 50;
    static constexpr int pumpIntervalMs = 20;

public slots:
    void cancelReq();

private:
    // What an engine wrote and the view has not shown yet, in order. HTML
    // fragments stay apart: each is inserted on its own, as it would have
    // been at once, so that one fragment's markup never reaches the next.
    struct Pending
    {
        enum Kind { Text, Html, ReplaceLine } kind;
        QString text;
    };

    void setupUi();
    void addCopyActions();
    void queue(Pending::Kind kind, const QString &text);
    // Inserts the pending lines and the latest progress, then shows the end.
    void showPending() const;
    void applyProgress(const LogProgress &p) const;

    // All owned by the window through Qt parenting.
    QGridLayout *m_grid = nullptr;
    QPlainTextEdit *m_txt = nullptr;
    QDialogButtonBox *m_bbox = nullptr;
    mutable QProgressBar *m_progressBar = nullptr; // made on the first progress report
    mutable QLabel *m_progressText = nullptr;
    QTimer *m_showTimer = nullptr; // shows pending lines; also after the engine returned
    bool m_cancelled = false;
    // The view is a cache of what was written, brought up to date on demand,
    // even through a const look at it.
    mutable QList<Pending> m_pending;
    mutable std::optional<LogProgress> m_pendingProgress;
    mutable bool m_followEnd = true; // the view sits on the last line
    QElapsedTimer m_sincePump;
};
