#pragma once
// The XML preview of an updated reader database: shows the text line by
// line (Stop ends the filling), lets the user edit it (Edit / Revert) and
// hand the edited text over for saving (Save), or drop it (Cancel).

#include <QMainWindow>
#include <QPointer>

class Media;
class QPlainTextEdit;
class QPushButton;

class PreviewXml : public QMainWindow
{
    Q_OBJECT

public:
    // A top-level window owned by `owner` (the log window). The text and
    // its edited flag live in `media`, which must outlive the window or be
    // deleted with it.
    PreviewXml(QWidget *owner, Media *media);
    ~PreviewXml() override;

    // Appends `text` line by line, keeping the window alive, until the end
    // or until Stop; then takes the shown text over and offers Save.
    void fill(const QString &text);

    QPlainTextEdit *textArea() const { return m_text; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isStopped() const { return m_stopped; }
    bool isFilling() const { return m_filling; }

    // Stops a filling under way and lets go of the Media: the log window's
    // OK or Cancel is about to act on it, and nothing shown here counts.
    void abandon();

public slots:
    void stopReq();
    void textChanged();
    void saveReq();
    void editReq();
    void revertReq();

private:
    // Children of the window.
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_stopped = false;
    // Set while the program itself puts text into the area: only the user's
    // own typing is an edit.
    bool m_filling = false;
    QPointer<Media> m_media; // holds the target text and the edited flag
};

// Serializes the database and shows it in a new preview owned by `owner`.
// Returns the window (it deletes itself on Save or Cancel).
PreviewXml *previewXml(Media &media, QWidget *owner);
