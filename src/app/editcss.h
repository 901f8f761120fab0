#pragma once
// The editor of the style sheet written into every EPUB the program makes.
// "Save" puts the text into Settings; the configuration dialog's OK stores it.

#include <QMainWindow>

class QPlainTextEdit;
class QPushButton;

class EditCSS : public QMainWindow
{
    Q_OBJECT

public:
    // Deletes itself when closed.
    explicit EditCSS(QWidget *parent);
    ~EditCSS() override;

    QPlainTextEdit *editor() const { return m_editor; }

private Q_SLOTS:
    void textChanged();
    void saveReq();
    void revertCReq();
    void revertDReq();

private:
    void setModified(bool modified);

    // Children of the window.
    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_revertCurrent = nullptr;
    bool m_modified = false;
};
