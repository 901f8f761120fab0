/*
 * Turns exactly Ctrl+S into saveName; Ctrl+Shift+S and other keys go on to the line editor.
 */
#include "panels/nameedit.h"

#include <QKeyEvent>

NameEdit::NameEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void NameEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_S && event->modifiers() == Qt::ControlModifier) {
        emit saveName();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
