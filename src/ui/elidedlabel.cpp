/*
 * Shortens the label's text at paint time, so a resize needs no bookkeeping: shownText() works
 * from the current width, and paintEvent() draws its result and updates the tool tip.
 */
#include "ui/elidedlabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget *parent)
    : ElidedLabel(QString(), parent)
{
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::shownText() const
{
    // contentsRect() already leaves out the frame, but not the margin on either side; a very
    // narrow label can make this negative.
    const int room = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, qMax(room, 0));
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for a short name whole, or for the start and end of a long one.
    const int whole = fontMetrics().horizontalAdvance(text()) + 2 * margin() + 2 * frameWidth();
    // With an average character of 7 pixels the cap is 84, while a text 50 wide asks for just 50.
    return QSize(qMin(whole, fontMetrics().averageCharWidth() * 12), QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shown,
        foregroundRole());
}
