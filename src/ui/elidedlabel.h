#pragma once
// A one-line label that never widens its window: a plain text longer than
// the room it has is drawn shortened in the middle ("/media/…/books"), and
// the whole text is then its tool tip. text() stays the whole text.

#include <QLabel>

class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    void setFullText(const QString &text) { setText(text); }
    QString fullText() const { return text(); }
    // What is drawn: the text, or the text shortened to the label's width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
