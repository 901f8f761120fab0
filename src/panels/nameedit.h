#pragma once
// The collection-name editor below each panel: an ordinary line editor where
// Ctrl+S saves the panel's order and name instead of being typed.

#include <QLineEdit>

class NameEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit NameEdit(QWidget *parent = nullptr);

signals:
    void saveName();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
