#include "panels/pathcombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QScreen>
#include <QScrollBar>

namespace {

// The combo's line edit: as any while typing, and otherwise a long path drawn
// shortened in the middle, where a line edit would show only its end.
class PathLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    QString shownText() const
    {
        if (hasFocus())
            return text();
        return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QString shown = shownText();
        setToolTip(shown == text() ? QString() : text());
        if (shown == text()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOptionFrame option;
        initStyleOption(&option);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    QRect textRect() const
    {
        QStyleOptionFrame option;
        initStyleOption(&option);
        // The margins a line edit keeps around its text.
        return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(2, 0, -2, 0);
    }
};

} // namespace

PathCombo::PathCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setLineEdit(new PathLineEdit(this));
    setInsertPolicy(QComboBox::NoInsert);
    // A click or Ctrl+L, never Tab: Tab goes from one panel to the other.
    setFocusPolicy(Qt::ClickFocus);
}

QString PathCombo::shownText() const
{
    return static_cast<const PathLineEdit *>(lineEdit())->shownText();
}

void PathCombo::startTyping()
{
    setFocus(Qt::ShortcutFocusReason);
    if (QLineEdit *edit = lineEdit())
        edit->selectAll();
}

void PathCombo::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT pathEntered(currentText());
        event->accept();
        return;
    case Qt::Key_Escape:
        Q_EMIT escaped();
        event->accept();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void PathCombo::showPopup()
{
    // Paths are long; one cut in the middle is no help in choosing it. A
    // path wider than the screen keeps its end, the folder's own name.
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(itemText(i)));
    const int margins = 2 * view()->frameWidth() + view()->verticalScrollBar()->sizeHint().width()
        + 4 * metrics.averageCharWidth();
    int wanted = qMax(width(), widest + margins);
    if (const QScreen *s = screen())
        wanted = qMin(wanted, s->availableGeometry().width());
    view()->setTextElideMode(Qt::ElideLeft);
    view()->setMinimumWidth(wanted);
    QComboBox::showPopup();
}
