#include "panels/pathcombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>

PathCombo::PathCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // A click or Ctrl+L, never Tab: Tab goes from one panel to the other.
    setFocusPolicy(Qt::ClickFocus);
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
