#pragma once
// The framed panel under the file panels that shows the current entry's
// directory, name and, for a book, its author and title.

#include "books/bookinfo.h"

#include <QFrame>
#include <QMap>
#include <QPair>

class QLabel;

class Info : public QFrame
{
    Q_OBJECT
public:
    // Builds its form ("formLayout") with the caption / value label pairs
    // "path_l"/"path", "name_l"/"name", "author_l"/"author", "title_l"/"title".
    explicit Info(QWidget *parent = nullptr);

    // Caption first, value second; keyed "path", "name", "author", "title".
    // The labels are this frame's children.
    using LabelPair = QPair<QLabel *, QLabel *>;
    const QMap<QString, LabelPair> &labels() const { return m_labels; }

public slots:
    // Disables every label and empties every value.
    void reset();
    // Shows entry `fname` of `dirname`; book data comes from getBookInfo
    // through `cache`, the cache of the panel that asked.
    void infoReq(BookInfoCache *cache, const QString &dirname, const QString &fname);

private:
    // Values are plain text unless `format` says otherwise: names, paths
    // and book data may hold '<' and '&'.
    void show(const QString &key, const QString &text, Qt::TextFormat format = Qt::PlainText);

    QMap<QString, LabelPair> m_labels;
};
