#pragma once
// Type-to-find in a list: printable keys typed into it move the cursor to the
// first entry whose name (or second text, such as a book's title) starts
// with them, until a pause of a second or Escape ends the search.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QKeyEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;

class TypeToFind : public QObject
{
    Q_OBJECT

public:
    // A second text an entry can be found by; empty when it has none.
    using SecondText = std::function<QString(const QListWidgetItem *)>;

    // Works on `list`, which owns the search and the label showing it.
    explicit TypeToFind(QListWidget *list);

    void setSecondText(SecondText secondText) { m_secondText = std::move(secondText); }

    // Offers a key pressed in the list; true when the search took it. A
    // closed search opens on a printable character other than "+" and "-"
    // (those mark entries); an open one takes every printable character,
    // Backspace and Escape, and closes on any other key without taking it.
    bool keyPress(const QKeyEvent *event);
    // True when the key would be taken, for the list's shortcut override:
    // while a search is open, "+" must not reach the window's Select.
    bool wouldTake(const QKeyEvent *event) const;

    bool isOpen() const { return m_open; }
    QString text() const { return m_text; }
    void close();

    // The pause that ends a search.
    static constexpr int PauseMs = 1000;

private:
    // The first row from the top whose name or second text starts with
    // `text`, ignoring case; -1 when none does.
    int findRow(const QString &text) const;
    void show();

    QListWidget *m_list; // parent
    QLabel *m_label; // child of the list
    QTimer m_pause;
    SecondText m_secondText;
    QString m_text;
    bool m_open = false;
};
