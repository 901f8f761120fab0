#pragma once
// The path box above a panel: the folders visited, and a place to type one.
// Enter goes to the typed path, Escape gives the keys back to the list, and
// the drop-down is as wide as its longest path.

#include <QComboBox>

class PathCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit PathCombo(QWidget *parent = nullptr);

    // Takes the keyboard focus with the whole path selected, so that typing
    // replaces it (Ctrl+L).
    void startTyping();
    void showPopup() override;
    // What the box shows while the user is not typing in it: the path, or,
    // when it does not fit, the path shortened in the middle (its start and
    // the folder's own name stay).
    QString shownText() const;

Q_SIGNALS:
    void pathEntered(const QString &path);
    void escaped();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
