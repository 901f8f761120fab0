/*
 * Shows one strip that either offers a drive or only tells something. m_drive holds which: offer()
 * fills it, tell() and dismiss() clear it, and forgetMessage(), open() and the Enter key act by
 * whether it is empty. Opening is left to whoever is connected to openRequested().
 */
#include "app/devicebar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

DeviceBar::DeviceBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("deviceBar"));
    setFrameShape(QFrame::StyledPanel);
    // Without this a child widget would not paint the Window colour set below. Text and background
    // are set together, so a dark theme cannot put light text on the pale strip.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xff, 0xf6, 0xcc));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("deviceBarText"));
    // Keeps a "<" in a drive name or message from being taken for markup.
    m_text->setTextFormat(Qt::PlainText);
    m_open = new QPushButton(tr("&Open in the left panel"), this);
    m_open->setObjectName(QStringLiteral("deviceBarOpen"));
    m_close = new QPushButton(tr("&Dismiss"), this);
    m_close->setObjectName(QStringLiteral("deviceBarClose"));
    // A button with the focus would take it from the panels, and the F-key
    // buttons go grey whenever no panel has it.
    m_open->setFocusPolicy(Qt::NoFocus);
    m_close->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::ClickFocus);
    row->addWidget(m_text, 1);
    row->addWidget(m_open);
    row->addWidget(m_close);
    connect(m_open, &QPushButton::clicked, this, &DeviceBar::open);
    connect(m_close, &QPushButton::clicked, this, &DeviceBar::dismiss);
    // An explicit hide also keeps the strip hidden when its parent is shown.
    hide();
}

void DeviceBar::offer(const QString &drive)
{
    m_drive = drive;
    m_text->setText(tr("An eBook storage was plugged in: %1").arg(drive));
    // An earlier tell() may have hidden the button.
    m_open->show();
    show();
}

void DeviceBar::tell(const QString &text)
{
    m_drive.clear();
    m_text->setText(text);
    m_open->hide();
    show();
}

void DeviceBar::forgetMessage()
{
    if (m_drive.isEmpty())
        hide();
}

void DeviceBar::dismiss()
{
    m_drive.clear();
    hide();
}

void DeviceBar::open()
{
    // dismiss() clears m_drive, hence the copy. The signal goes out last, so a slot that calls
    // offer() or tell() does not have its new text hidden again.
    const QString drive = m_drive;
    dismiss();
    if (!drive.isEmpty())
        emit openRequested(drive);
}

void DeviceBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_drive.isEmpty()) {
            open();
            return;
        }
        break;
    case Qt::Key_Escape:
        dismiss();
        return;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}
