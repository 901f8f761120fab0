#pragma once
// The strip under the function keys that tells about readers plugged in or pulled
// out while the program runs. Neither it nor its buttons are on the Tab
// chain, so Tab keeps going from panel to panel: "Open" is one click or
// Alt+O, "Dismiss" Alt+D, and Enter or Escape work once the strip is clicked.

#include <QFrame>

class QLabel;
class QPushButton;

class DeviceBar : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceBar(QWidget *parent = nullptr);

    // Offers to open the reader at `drive` in the left panel.
    void offer(const QString &drive);
    // A message without an offer.
    void tell(const QString &text);
    // Hides a message told, leaving an offer in place: what it said is
    // over once another reader is opened.
    void forgetMessage();
    // The drive on offer; empty when the strip only tells or is hidden.
    QString offeredDrive() const { return m_drive; }
    void dismiss();

Q_SIGNALS:
    void openRequested(const QString &drive);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open();

    QLabel *m_text; // children
    QPushButton *m_open;
    QPushButton *m_close;
    QString m_drive;
};
