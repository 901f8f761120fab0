#pragma once
// The report window of a long operation: one line per step, a cancel flag the
// operation polls, and OK to dismiss it once the operation has finished.

#include "core/logsink.h"

#include <QMainWindow>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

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
    QTextEdit *textView() const { return m_txt; }

public slots:
    void cancelReq();

private:
    void setupUi();

    // All owned by the window through Qt parenting.
    QGridLayout *m_grid = nullptr;
    QTextEdit *m_txt = nullptr;
    QDialogButtonBox *m_bbox = nullptr;
    QProgressBar *m_progressBar = nullptr; // made on the first progress report
    QLabel *m_progressText = nullptr;
    bool m_cancelled = false;
};
