#pragma once
// The strip under the function keys that tells about readers plugged in or pulled
// out while the program runs. It never takes the keyboard focus by itself, so
// it cannot interrupt typing: "Open" is one click, Alt+O, or Enter once the
// strip has the focus.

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
