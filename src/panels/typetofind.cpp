#include "panels/typetofind.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

namespace {

// Ctrl, Alt and Meta chords are commands, whatever text they carry.
bool isTyped(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return text.size() == 1 && text.at(0).isPrint();
}

} // namespace

TypeToFind::TypeToFind(QListWidget *list)
    : QObject(list)
    , m_list(list)
    , m_label(new QLabel(list))
{
    m_label->setObjectName(QStringLiteral("typeToFind"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFrameShape(QFrame::Box);
    m_label->setAutoFillBackground(true);
    QPalette p = m_label->palette();
    p.setColor(QPalette::Window, QColor(0xff, 0xf6, 0xcc));
    p.setColor(QPalette::WindowText, Qt::black);
    m_label->setPalette(p);
    m_label->hide();
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &TypeToFind::close);
}

bool TypeToFind::wouldTake(const QKeyEvent *event) const
{
    if (m_open)
        return isTyped(event) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape;
    return isTyped(event) && event->text() != QLatin1String("+") && event->text() != QLatin1String("-");
}

bool TypeToFind::keyPress(const QKeyEvent *event)
{
    if (!wouldTake(event)) {
        close();
        return false;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    m_open = true;
    m_pause.start();
    if (event->key() == Qt::Key_Backspace) {
        m_text.chop(1);
    } else {
        // A character that would leave nothing to find is not taken into
        // the search: the cursor stays on the last entry found.
        const QString longer = m_text + event->text();
        const int row = findRow(longer);
        if (row >= 0) {
            m_text = longer;
            m_list->setCurrentRow(row);
        }
    }
    show();
    return true;
}

void TypeToFind::close()
{
    m_pause.stop();
    m_open = false;
    m_text.clear();
    m_label->hide();
}

int TypeToFind::findRow(const QString &text) const
{
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *it = m_list->item(row);
        if (it->text().startsWith(text, Qt::CaseInsensitive))
            return row;
        if (m_secondText && m_secondText(it).startsWith(text, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

void TypeToFind::show()
{
    // In the list's bottom left corner, over the entries rather than beside
    // them, so that nothing in the window moves while typing.
    m_label->setText(tr("Find: %1").arg(m_text));
    m_label->adjustSize();
    const QRect area = m_list->viewport()->geometry();
    m_label->move(area.left() + 2, area.bottom() - m_label->height() - 1);
    m_label->show();
    m_label->raise();
}
