#pragma once
// The window's keys, as one table (F1, Help > Keys): what the README lists,
// in the user's language.

#include <QDialog>

class KeysHelp : public QDialog
{
    Q_OBJECT

public:
    explicit KeysHelp(QWidget *parent = nullptr);

    // The table as rich text.
    static QString text();
};
