#pragma once
// The modal list shown before copy, move, convert and delete: three caption
// lines and the items, OK to go ahead. The caller fills it and runs it.

#include <QDialog>

class QLabel;
class QTextEdit;

class Confirm : public QDialog
{
    Q_OBJECT

public:
    explicit Confirm(QWidget *parent = nullptr);

    QLabel *t1() const { return m_t1; }
    QLabel *t2() const { return m_t2; }
    QLabel *t3() const { return m_t3; }
    QTextEdit *flist() const { return m_flist; }

public slots:
    // Both store the place, whichever button ends the dialog.
    void accept() override;
    void reject() override;

protected:
    // The list opens at its top, at the first of the items.
    void showEvent(QShowEvent *event) override;

private:
    // Owned by the dialog through Qt parenting.
    QLabel *m_t1 = nullptr;
    QLabel *m_t2 = nullptr;
    QLabel *m_t3 = nullptr;
    QTextEdit *m_flist = nullptr;
};
