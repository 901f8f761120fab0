#pragma once
// The framed panel under the file panels that shows the current entry's
// directory, name and, for a book, its author, title and cover. Covers are
// read and decoded on a worker thread and PDF titles asked of the PDF probe
// without waiting, so the cursor never waits for either.

#include "books/bookinfo.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QThreadPool>

#include <optional>

class CoverCache;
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
    // Where the cover shows ("cover"); empty when the entry has none.
    QLabel *coverLabel() const { return m_cover; }
    // The box a cover is fitted into.
    static QSize coverBox() { return QSize(84, 112); }
    ~Info() override;

public slots:
    // Disables every label and empties every value.
    void reset();
    // Shows entry `fname` of `dirname`; book data comes from getBookInfo
    // through `cache`, the cache of the panel that asked.
    void infoReq(BookInfoCache *cache, const QString &dirname, const QString &fname);
    // The same with the book's cover, from `covers` (the panel's) or read.
    void infoReq(BookInfoCache *cache, CoverCache *covers, const QString &dirname, const QString &fname);

Q_SIGNALS:
    // A cover finished loading and is shown (or there is none); for tests
    // and the bench, which wait on it.
    void coverShown(const QString &path);

private:
    // Values are plain text unless `format` says otherwise: names, paths
    // and book data may hold '<' and '&'.
    void show(const QString &key, const QString &text, Qt::TextFormat format = Qt::PlainText);

    struct CoverRequest
    {
        QPointer<CoverCache> cache;
        QString key; // CoverCache::keyFor
        QString path;
        BookType type = NotBook;
    };
    void showBook(BookInfoCache &cache, const QString &path, BookType type);
    void requestCover(CoverRequest request);
    void startLoading(const CoverRequest &request);
    void coverLoaded();
    void showCover(const QImage &image, const QString &path);

    QMap<QString, LabelPair> m_labels;
    QLabel *m_cover = nullptr; // child
    // One cover loads at a time; while it does, only the latest entry the
    // cursor stopped on waits, and entries passed over are never read.
    QThreadPool m_pool;
    QFutureWatcher<QImage> m_watcher;
    std::optional<CoverRequest> m_loading;
    std::optional<CoverRequest> m_wanted; // the entry shown now, its cover not yet known
    // The PDF probe's pending answer for the entry shown; the serial changes
    // with every entry, so that a late answer for another one is dropped.
    quint64 m_infoTicket = 0;
    quint64 m_infoSerial = 0;
};
